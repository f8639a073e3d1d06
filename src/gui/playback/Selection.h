#pragma once
// Choosing what plays and how it plays: presses on the track rows and on the
// single file's row, starting and stopping with the disc image, the AUTO and
// repeat modes on the cmdAUTO buttons, and the 200 ms tmrDISK that notices
// the end of playback, steps AUTO on to the next track and turns the disc.
//
// The play state (gui/shell/PlayState.h) and tmrDISK go together: the timer
// runs from the player's first Timer event (Playing) until the tick reads
// position 0 with no held ticks left and returns to Idle; while AUTO steps
// to the next track it runs on through Starting.

#include <Qt>

namespace mivola {

class Program;

// A press on row index (0 the single file, 1 to 10 the disk's tracks by
// order number). The left button selects the row's track and hands it to the
// player; the other button on the active row edits its title and artist.
// The reordering of tracks and the AUTO step select through here too.
void on_lblDSKt_pressed(Program& p, int index, Qt::MouseButton button);
// Selects the single file while a disk track is active.
void on_lblADD_clicked(Program& p);
// Left: play or stop. Other buttons: the control panel.
void on_imgMIV_pressed(Program& p, Qt::MouseButton button);
// Left: AUTO on (0), AUTO off (1), repeat off (2). Other buttons: ask to
// turn repeat on, or turn it off.
void on_cmdAUTO_pressed(Program& p, int index, Qt::MouseButton button);
// Repeat on, as the answer OK to the question above turns it on; nothing
// without a file in the player.
void turnRepeatOn(Program& p);
// One tick of tmrDISK.
void on_tmrDISK_timeout(Program& p);

// Playback has ended or will not start: back to Idle, the disc stops, the
// open button (and a disk track's commands) come back.
void endPlayback(Program& p);

// Connects the handlers above to the main window.
void installSelection(Program& program);

}  // namespace mivola
