#pragma once
// Paths and file removal as every part of the program needs them: a QString
// path turned into the bytes the file system takes, and deleting a file the
// way the play file is deleted.

#include <QString>
#include <optional>
#include <string>

namespace mivola::platform {

// A run-time failure as the messages show it: its number and description.
struct RunError {
    int number = 0;
    QString description;
};

// The path as the file system takes it.
std::string fsPath(const QString& path);

// Deletes the file at path (a symbolic link itself, never what it points
// to). Returns the failure; a missing file is no failure.
std::optional<RunError> deleteFile(const QString& path);

}  // namespace mivola::platform
