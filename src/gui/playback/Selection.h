#pragma once
// Choosing what plays and how it plays: the program's verbs for the track
// rows and the single file's row, starting and stopping, the AUTO and repeat
// modes, and the 200 ms tmrDISK that notices the end of playback, steps AUTO
// on to the next track and turns the disc.
//
// Each verb carries the refusals the window shows (no change of track while
// one plays, …); the window's presses, the media keys and the tests all call
// the verbs.
//
// The play state (gui/shell/PlayState.h) and tmrDISK go together: the timer
// runs from the player's first Timer event (Playing) until the tick reads
// position 0 with no held ticks left and returns to Idle; while AUTO steps
// to the next track it runs on through Starting.

namespace mivola {

class Program;

// Selects the track on row `row` (1 to 10) and hands it to the player;
// row 0 selects the single file. Refused while a track plays.
void selectRow(Program& p, int row);
// A selection is handing its file to the player and letting pending events
// run: what would change the rows under it waits.
bool selectionUnderWay();
// Selects the single file while a disk track is active.
void selectSingleFile(Program& p);
// The other button on a row: on the active row, edits its title and artist.
void editRowTexts(Program& p, int row);

// The disc's left press: plays the file in the player, or stops it.
void playOrStop(Program& p);
void startPlaying(Program& p);
void stopPlaying(Program& p);

// AUTO on or off.
void setAutoPlay(Program& p, bool on);
// Repeat on (a file standing at its start begins at once) or off, without a
// question; on needs a file in the player.
void setRepeat(Program& p, bool on);
// The other button on the AUTO buttons: asks before repeat goes on, says so
// when it goes off.
void askRepeat(Program& p);

// Playback has ended or will not start: back to Idle, the disc stops, the
// open button (and a disk track's commands) come back.
void endPlayback(Program& p);

// Connects the main window's presses and tmrDISK to the verbs above.
void installSelection(Program& p);

}  // namespace mivola
