#pragma once
// Opening files: the open button and its dialog, the file named on the
// command line, and closing the single file.
//
// One entry point serves both kinds of file: an audio file (recognised by its
// content, whatever its extension says) becomes the single file and goes to
// the player, whose open completion finishes the opening; a disk file is
// opened as the disk, or on request merged into the open one.

#include <QString>
#include <optional>

namespace mivola {

class Program;

// The open dialog's filter, "description|patterns" as the dialog seam takes it.
QString openFilter();

// The open button: refused while playing, else the open dialog.
void openCommand(Program& p);

// The open dialog and the opening of the chosen file.
void runOpenDialog(Program& p);

// Probes an audio file and hands it to the player, whose open completion
// finishes the opening as the single file; a file the probe does not
// recognise ends here (its messages shown, the pointer normal).
void openAudioFile(Program& p, const QString& path);
// Opens a disk file as the disk (the extension already set by the caller,
// which has also left the disk open before).
void openDiskFile(Program& p, const QString& path);

// Opens the file named on the command line (it exists; nothing is open yet).
void openCommandLine(Program& p, const QString& path);

// Probes the single file's probe path into its entry, tag and kind,
// showing the probe's messages.
void probeSingleFile(Program& p);

// Closes the single file. Failures of single steps are passed over.
void closeSingleFile(Program& p);

// The other button on the single file's picture: asks, closes the single
// file and loads the open disk's first track again.
void closeSingleFileAsked(Program& p);

void installFileOpening(Program& program);

}  // namespace mivola
