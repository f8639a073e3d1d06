#pragma once
// The one seam for everything that stops the program to ask the user: message
// boxes, the open and save dialogs, modal windows and pop-up menus. The
// program talks only to a Modal; the real one shows Qt's dialogs, and tests
// install a ScriptedModal that answers each prompt from a script and records
// what was asked, so a test can assert exact texts, titles, icons, buttons
// and their order.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QAction;
class QDialog;
class QFileDialog;
class QMenu;
class QMessageBox;
class QPoint;
class QCoreApplication;

namespace mivola::platform {

enum class Icon { None, Critical, Exclamation, Question, Information };
enum class Buttons { Ok, OkCancel, YesNoCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// An open or a save dialog. The filter is in the program's own form,
// "description|*.a;*.b" pairs joined by "|".
struct FileRequest {
    enum class Kind { Open, Save } kind = Kind::Open;
    QString filter;
    QString fileName;           // initial file name (a save dialog's proposal)
    QString directory;          // initial folder; empty: the dialog's own choice
    bool mustExist = false;     // open: the chosen file must exist
    bool askOverwrite = false;  // save: confirm replacing an existing file
};

class Modal {
public:
    virtual ~Modal() = default;
    // Shows a message box and returns the button pressed. Closing the box
    // without a button counts as its Cancel (or OK when that is the only one).
    virtual Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) = 0;
    // Returns the chosen path, or "" when the user cancelled.
    virtual QString fileDialog(const FileRequest& request) = 0;
    // Runs a modal window to its end and returns its result code.
    virtual int exec(QDialog& window) = 0;
    // Pops a menu up at a global position; returns the chosen item or null.
    virtual QAction* popup(QMenu& menu, const QPoint& globalPos) = 0;
};

// Converts "description|*.a;*.b|other|*.c" into Qt's
// "description (*.a *.b);;other (*.c)". A trailing description without its
// patterns is dropped.
QString qtFilter(const QString& filter);

// Loads Qt's own Japanese texts for standard buttons and dialogs. Returns
// false when the translation files are missing (English texts remain).
bool installJapaneseTexts(QCoreApplication& app);

// The real seam: QMessageBox and QFileDialog, owned by the active window.
class QtModal final : public Modal {
public:
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString fileDialog(const FileRequest& request) override;
    int exec(QDialog& window) override;
    QAction* popup(QMenu& menu, const QPoint& globalPos) override;

    // The box message() shows and the dialog fileDialog() shows, built but
    // not run.
    static std::unique_ptr<QMessageBox> buildMessageBox(const QString& text, const QString& title, Icon icon,
                                                        Buttons buttons);
    static std::unique_ptr<QFileDialog> buildFileDialog(const FileRequest& request);
};

// The test seam. Answers are queued in the order the prompts will come; each
// prompt takes the next answer of its own kind from the front of the queue.
// A prompt that meets no fitting answer is counted as unexpected and gets the
// cautious answer (Cancel where there is one, "" for a file dialog, a
// rejected window, no menu item).
class ScriptedModal final : public Modal {
public:
    enum class Kind { Message, FileDialog, Window, Menu };
    struct Prompt {
        Kind kind = Kind::Message;
        QString text;   // message text; a file dialog's filter; a window's or menu's objectName
        QString title;  // message title; a file dialog's initial file name; a window's or menu's caption
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        FileRequest request;  // file dialogs only
    };
    using WindowScript = std::function<void(QDialog&)>;

    ScriptedModal& answer(Answer a);
    ScriptedModal& choose(const QString& path);            // "" cancels the dialog
    ScriptedModal& handle(WindowScript script);            // acts on the shown window (types, clicks)
    ScriptedModal& pick(const QString& actionObjectName);  // "" closes the menu

    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    QString fileDialog(const FileRequest& request) override;
    int exec(QDialog& window) override;
    QAction* popup(QMenu& menu, const QPoint& globalPos) override;

    const std::vector<Prompt>& prompts() const { return prompts_; }
    QStringList messageTexts() const;
    int unexpected() const { return unexpected_; }
    int unused() const { return static_cast<int>(script_.size()); }
    void clear();

    // Called with each prompt as it is shown, before it is answered.
    std::function<void(const Prompt&)> onPrompt;

private:
    struct MenuPick {
        QString name;
    };
    using Step = std::variant<Answer, QString, WindowScript, MenuPick>;
    template <class T>
    bool take(T& out);

    std::deque<Step> script_;
    std::vector<Prompt> prompts_;
    int unexpected_ = 0;
};

}  // namespace mivola::platform
