#pragma once
// Text typed into a field whose text a disk or a tag keeps in CP932: a
// character that CP932 cannot hold is refused where it is typed, as a full
// field refuses a key, instead of being stored as "?" behind the user's back.

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

#include "core/text/Cp932.h"

namespace mivola {

// What a key press would put into a line edit: its character, or the
// clipboard's text for a paste.
inline QString textOfKey(const QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) return QGuiApplication::clipboard()->text();
    return e->text();
}

// Every character of the text has a CP932 form.
inline bool fitsCp932(const QString& s) { return text::fitsCp932(s.toStdString()); }

}  // namespace mivola
