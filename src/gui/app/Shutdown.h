#pragma once
// Ending the program without losing anything.
//
// The main window is closed by the quit button, by its close box, by the
// desktop session ending or by SIGTERM/SIGINT/SIGHUP. Every road stops playback,
// writes a pending directory back, deletes the play file and then unloads
// the windows. The normal road shows the closing window, whose cancel button
// keeps the program running during the first two seconds (playback is then
// already stopped and the directory already written), and rolls the window
// up. Closing the minimised window from its close box or the taskbar takes a
// short road of about one second without any window or animation.

#include "gui/shell/Program.h"

namespace mivola {

// The main window is asked to close (Program::QueryUnload): runs the road
// the reason and the window's state choose. True cancels the close.
bool queryUnload(Program& p, UnloadMode mode);

// The closing sequence with its two-second chance to cancel; afterwards
// UpdateCancelled tells whether the user cancelled. Failed steps are passed
// over and the first one is reported once at the end.
void runClosingSequence(Program& p);

// The short road of a minimised window: caption "強制終了！", playback and
// play file released, the directory written, about one second in all.
void runForcedClose(Program& p);

// A request to end from outside the windows (a signal): it takes the close
// box's road as soon as the program can take it, that is once no rewrite
// holds the main window disabled; an open question is answered with Cancel
// first. Nobody is assumed to be there: no message box waits for an answer,
// and pending changes that cannot be written go to the recovery file.
void requestCloseFromOutside(Program& p);

// Closes the main window once no rewrite, question or opening holds it.
void closeWhenFree(Program& p);

// The program is ending with no windows left to show (its display is
// gone): pending changes are written, or kept in the recovery file, and
// the play file is deleted. No window is touched.
void endWithoutWindows(Program& p);

void installShutdown(Program& program);

}  // namespace mivola
