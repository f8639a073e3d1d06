/*
 * Implements the Modal seam twice. QtModal builds Qt message boxes and file dialogs parented to
 * the active window, turning the program's filter form and button sets into Qt's, then runs them.
 * ScriptedModal records every prompt, calls onPrompt, then answers from a deque of scripted steps.
 * Both fall back to cautiousAnswer when no known button or fitting step comes back. take()
 * consumes the front step only when its type fits the prompt, so a step of the wrong kind stays at
 * the front until a prompt of its own kind takes it.
 */
#include "platform/Modal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace mivola::platform {

// Walks the pieces in pairs of description and patterns; the bound i + 1 < size drops an unpaired
// last description. Example: "Music|*.mp3; *.wav|All" gives three pieces and one entry, "Music
// (*.mp3 *.wav)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // Qt reads the patterns from the last parenthesis of the entry, so a
        // description that has parentheses of its own stays as it is.
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

// The translator is parented to app, so once installed it lives as long as the application; a
// failed load deletes it at once and installs nothing.
bool installJapaneseTexts(QCoreApplication& app) {
    // The program speaks Japanese whatever the desktop's language is, so the
    // standard buttons must too ("キャンセル", "はい", "いいえ").
    auto* tr = new QTranslator(&app);
    if (!tr->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tr;
        return false;
    }
    QCoreApplication::installTranslator(tr);
    return true;
}

namespace {
// Exclamation maps to Warning; None, and any value outside the switch, falls through to NoIcon.
QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The answer when no button was reported: OK for a lone OK button, No for Yes/No, which has no
// Cancel, and Cancel for the other sets.
Answer cautiousAnswer(Buttons b) {
    return b == Buttons::Ok ? Answer::Ok : b == Buttons::YesNo ? Answer::No : Answer::Cancel;
}
}  // namespace

std::unique_ptr<QMessageBox> QtModal::buildMessageBox(const QString& text, const QString& title, Icon icon,
                                                      Buttons buttons) {
    // Texts break their lines as the disk's own messages always did, with CR
    // LF; the box is given plain LFs, the line break a label is sure to keep.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Created without buttons; the switch below adds exactly the requested set.
    auto box = std::make_unique<QMessageBox>(qtIcon(icon), title, shown, QMessageBox::NoButton,
                                             QApplication::activeWindow());
    switch (buttons) {
        case Buttons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNoCancel:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    // The first button is the default, as the Enter key expects.
    box->setDefaultButton(buttons == Buttons::Ok || buttons == Buttons::OkCancel ? QMessageBox::Ok
                                                                                 : QMessageBox::Yes);
    // Escape takes Cancel where the set has one, otherwise No or OK, the same choice
    // cautiousAnswer makes.
    box->setEscapeButton(buttons == Buttons::Ok      ? QMessageBox::Ok
                         : buttons == Buttons::YesNo ? QMessageBox::No
                                                     : QMessageBox::Cancel);
    // Plain text, so the message is shown literally and never read as rich text markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

Answer QtModal::message(const QString& text, const QString& title, Icon icon, Buttons buttons) {
    auto box = buildMessageBox(text, title, icon, buttons);
    // exec returns the pressed standard button's code; any other value falls back to
    // cautiousAnswer.
    switch (box->exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return cautiousAnswer(buttons);
    }
}

std::unique_ptr<QFileDialog> QtModal::buildFileDialog(const FileRequest& r) {
    auto dlg = std::make_unique<QFileDialog>(QApplication::activeWindow());
    dlg->setNameFilter(qtFilter(r.filter));
    if (!r.directory.isEmpty()) dlg->setDirectory(r.directory);
    if (r.kind == FileRequest::Kind::Save) {
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
        // Overwrite confirmation is suppressed exactly when askOverwrite is false.
        dlg->setOption(QFileDialog::DontConfirmOverwrite, !r.askOverwrite);
    } else {
        dlg->setAcceptMode(QFileDialog::AcceptOpen);
        // ExistingFile accepts only a file that exists; AnyFile lets an open request name one that
        // does not exist yet.
        dlg->setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!r.fileName.isEmpty()) dlg->selectFile(r.fileName);
    return dlg;
}

QString QtModal::fileDialog(const FileRequest& r) {
    auto dlg = buildFileDialog(r);
    // Cancelling or closing the dialog, or accepting with no selection, all give an empty string.
    if (dlg->exec() != QDialog::Accepted) return {};
    const QStringList files = dlg->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

int QtModal::exec(QDialog& window) { return window.exec(); }

// QMenu::exec returns the triggered action, or null when the menu is dismissed.
QAction* QtModal::popup(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

// ---- the scripted seam ----------------------------------------------------

ScriptedModal& ScriptedModal::answer(Answer a) {
    // Each builder appends one step and returns *this so calls chain, e.g.
    // answer(Answer::Yes).choose(path).
    script_.emplace_back(a);
    return *this;
}
ScriptedModal& ScriptedModal::choose(const QString& path) {
    script_.emplace_back(path);
    return *this;
}
ScriptedModal& ScriptedModal::handle(WindowScript script) {
    script_.emplace_back(std::move(script));
    return *this;
}
ScriptedModal& ScriptedModal::pick(const QString& actionObjectName) {
    // Wrapping the name in MenuPick keeps it a variant alternative distinct from the QString that
    // choose stores.
    script_.emplace_back(MenuPick{actionObjectName});
    return *this;
}

// On an empty queue or a front step of another kind the queue is left untouched, unexpected_ grows
// by one and false tells the caller to use its cautious answer.
template <class T>
bool ScriptedModal::take(T& out) {
    if (!script_.empty()) {
        if (auto* v = std::get_if<T>(&script_.front())) {
            out = std::move(*v);
            script_.pop_front();
            return true;
        }
    }
    ++unexpected_;
    return false;
}

Answer ScriptedModal::message(const QString& text, const QString& title, Icon icon, Buttons buttons) {
    Prompt p;
    p.kind = Kind::Message;
    p.text = text;
    p.title = title;
    p.icon = icon;
    p.buttons = buttons;
    // Recorded and reported to onPrompt before an answer is taken, so a test sees the prompt even
    // when the script has none for it.
    prompts_.push_back(p);
    if (onPrompt) onPrompt(p);
    Answer a{};
    return take(a) ? a : cautiousAnswer(buttons);
}

QString ScriptedModal::fileDialog(const FileRequest& request) {
    Prompt p;
    p.kind = Kind::FileDialog;
    // The filter goes in text and the proposed file name in title, with the whole request kept
    // beside them.
    p.text = request.filter;
    p.title = request.fileName;
    p.request = request;
    prompts_.push_back(p);
    if (onPrompt) onPrompt(p);
    QString path;
    return take(path) ? path : QString();
}

int ScriptedModal::exec(QDialog& window) {
    Prompt p;
    p.kind = Kind::Window;
    p.text = window.objectName();
    p.title = window.windowTitle();
    prompts_.push_back(p);
    if (onPrompt) onPrompt(p);
    WindowScript script;
    // Preset to Rejected so a window the script neither accepts nor rejects reports Rejected.
    window.setResult(QDialog::Rejected);
    // Shown without exec, so the script acts on the live window and nothing blocks.
    window.show();
    // An empty WindowScript counts as taken: the window is rejected but nothing is counted
    // unexpected.
    if (take(script) && script) {
        script(window);
    } else {
        window.reject();
    }
    // A script that left the window open closes it as the close box would.
    if (window.isVisible()) window.reject();
    return window.result();
}

QAction* ScriptedModal::popup(QMenu& menu, const QPoint&) {
    Prompt p;
    p.kind = Kind::Menu;
    p.text = menu.objectName();
    p.title = menu.title();
    prompts_.push_back(p);
    if (onPrompt) onPrompt(p);
    MenuPick pick;
    // A scripted empty name dismisses the menu without counting as unexpected; a missing or
    // mismatched step does count.
    if (!take(pick) || pick.name.isEmpty()) return nullptr;
    // A real menu runs the chosen item's handler before it returns; so does
    // the script.
    for (QAction* a : menu.actions())
        if (a->objectName() == pick.name && a->isEnabled()) {
            // Only an enabled action with that objectName is picked, as a user could click it.
            a->trigger();
            return a;
        }
    // A named pick that matches no enabled action was already consumed, yet still counts as
    // unexpected.
    ++unexpected_;
    return nullptr;
}

QStringList ScriptedModal::messageTexts() const {
    QStringList out;
    for (const Prompt& p : prompts_)
        if (p.kind == Kind::Message) out << p.text;
    return out;
}

void ScriptedModal::clear() {
    // Script, record and counter are reset together; onPrompt is kept.
    script_.clear();
    prompts_.clear();
    unexpected_ = 0;
}

}  // namespace mivola::platform
