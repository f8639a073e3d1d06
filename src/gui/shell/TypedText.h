#pragma once
// Text typed into a field whose text a disk or a tag keeps in CP932: a
// character that CP932 cannot hold is refused where it is typed, as a full
// field refuses a key, instead of being stored as "?" behind the user's back.

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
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

// Refuses the text an input method commits, as a refused key is refused,
// while the rest of its event still reaches the field: the composition the
// input method has ended must leave the field with it. Swallowing the whole
// event would leave the old pre-edit drawn in the field for good.
inline void refuseCommit(QInputMethodEvent* e) { e->setCommitString(QString()); }

}  // namespace mivola
