#pragma once
// Driving the input dialog from a test: its opening goes through the scripted
// modal seam, whose window script receives the shown dialog and types into it
// key by key, as the window system delivers keys to the focused field.

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <functional>

#include "Harness.h"
#include "gui/dialogs/InputDialog.h"

namespace mivola::test {

inline void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(w, &up);
}

// Types every character of s, one key each.
inline void type(QWidget* w, const QString& s) {
    for (const QChar c : s) {
        const int k = c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        key(w, k, Qt::NoModifier, QString(c));
    }
}

// What an input method sends while the user composes: the pre-edit text,
// underlined as IBus and fcitx5 draw it, with the caret at its end. An empty
// one ends the composition without a commit (Escape in the input method).
inline void preedit(QWidget* w, const QString& s) {
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    QList<QInputMethodEvent::Attribute> attributes;
    if (!s.isEmpty())
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, s.size(), underlined);
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, s.size(), 1, QVariant());
    QInputMethodEvent e(s, attributes);
    QCoreApplication::sendEvent(w, &e);
}

// What it sends when the user accepts the composition: the committed text,
// the pre-edit gone.
inline void commit(QWidget* w, const QString& s) {
    QInputMethodEvent e;
    e.setCommitString(s);
    QCoreApplication::sendEvent(w, &e);
}

// What a widget shows. A pre-edit is drawn but is no part of the text a
// line edit hands out, not even to an input method's queries.
inline QImage picture(QWidget* w) { return w->grab().toImage(); }

// A caret that does not blink while it lives, so that two pictures of one
// field differ only in what the field shows.
class SteadyCaret {
public:
    SteadyCaret() : flash_(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~SteadyCaret() { QApplication::setCursorFlashTime(flash_); }
    SteadyCaret(const SteadyCaret&) = delete;
    SteadyCaret& operator=(const SteadyCaret&) = delete;

private:
    int flash_;
};

// The focused widget of the dialog's window.
inline QWidget* focused(QDialog& d) { return d.focusWidget(); }

// Makes the dialog the active window, so focus moves raise their events.
inline void activate(QDialog& d) {
    d.activateWindow();
    waitUntil([&] { return d.isActiveWindow(); }, 2000);
    QCoreApplication::processEvents();
}

// The input dialog's controls, found by their names as a screen reader finds
// them.
inline QLineEdit* txtADD(const InputDialog& f) { return control<QLineEdit>(f, QStringLiteral("txtADD")); }
inline QLineEdit* txtADD_2(const InputDialog& f) { return control<QLineEdit>(f, QStringLiteral("txtADD_2")); }
inline QPushButton* cmdRENEW(const InputDialog& f) { return button(f, "cmdRENEW"); }
inline QPushButton* cmdCANCEL(const InputDialog& f) { return button(f, "cmdCANCEL"); }
inline platform::Label* Label1(const InputDialog& f) { return label(f, "Label1"); }
inline platform::Label* Label2(const InputDialog& f) { return label(f, "Label2"); }
inline platform::Label* lblHELP(const InputDialog& f) { return label(f, "lblHELP"); }
inline platform::Label* lblT(const InputDialog& f) { return label(f, "lblT"); }
inline platform::Label* lblA(const InputDialog& f) { return label(f, "lblA"); }

class InputDialogTest : public ShellTest {
protected:
    // Opens the dialog in `mode` (offering `kept`, which the opening uses
    // up); `script` acts on it while it is shown, and the dialog's messages
    // are answered OK (`messages` of them are expected). The dialog closes as
    // by its close box if the script leaves it open. What it handed back is
    // in `answer`.
    void open(const std::function<void(InputDialog&)>& script) { open(0, script); }
    void open(int messages, const std::function<void(InputDialog&)>& script) {
        modal->handle([script](QDialog& w) {
            auto& f = static_cast<InputDialog&>(w);
            activate(f);
            script(f);
        });
        for (int i = 0; i < messages; ++i) modal->answer(platform::Answer::Ok);
        answer = showInputDialog(*prog, mode, kept);
        kept.reset();
    }

    InputMode mode = InputMode::AddTrack;
    std::optional<KeptInput> kept;
    std::optional<InputAnswer> answer;
};

}  // namespace mivola::test
