#include "gui/dialogs/InputDialog.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "core/audio/Id3v2Text.h"
#include "core/io/ByteSource.h"
#include "core/text/Cp932.h"
#include "gui/art/Artwork.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Program.h"
#include "gui/shell/TypedText.h"
#include "platform/Controls.h"
#include "platform/Files.h"

namespace mivola {

using platform::fromUtf8;

namespace {
constexpr int kOuterWidth = 437;
constexpr int kOuterHeight = 117;
constexpr int kNarrowSecondField = 161;
constexpr std::size_t kTextLimit = 30;
constexpr std::size_t kFileNameLimit = 20;

// Texts of the window, exactly as the user sees them.
const QString kDesignLabel1 = QStringLiteral("ボリューム ：");
const QString kDesignLabel2 = QStringLiteral("保存ファイル名 ：");
const QString kRenew = QStringLiteral("更新");
const QString kCancel = QStringLiteral("キャンセル");
const QString kHelpBytes = QStringLiteral("入力＝ ３０バイト以内 （ 全角 １５文字、 半角 ３０文字まで ）");
const QString kHelpFileName = QStringLiteral("入力＝保存するファイル名、拡張子は「 .dsk 」になります。");

const QString kNewDiskCaption = QStringLiteral("設定入力 ＝ 新規ディスク作成");
const QString kAddCaption = QStringLiteral("設定入力 ＝ ディスクに追加");
const QString kLabelCaption = QStringLiteral("編集入力 ＝ ラベル・タグの変更");
const QString kVolumeCaption = QStringLiteral("ディスクファイルのボリューム（タイトル）変更");
const QString kVolume = QStringLiteral("ボリューム：");
const QString kFileName = QStringLiteral("保存ファイル名：");
const QString kTitle = QStringLiteral("タイトル：");
const QString kArtist = QStringLiteral("アーティスト：");
const QString kSave = QStringLiteral("保存");
const QString kAdd = QStringLiteral("追加");

const QString kNeedFileName = QStringLiteral("保存するファイル名が必要です！　　　　");
const QString kCancelling = QStringLiteral("設定をキャンセルします！　　　　");

const QColor kFieldBack(255, 255, 192);  // light yellow
const QColor kCaptionText(255, 128, 255);

platform::Label* label(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QColor& fore) {
    auto* l = new platform::Label(parent, QLatin1String(name));
    l->setGeometry(place);
    l->setText(text);
    // Drawn straight on the window's picture, without a background of its own.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, fore);
    l->setPalette(pal);
    return l;
}

QLineEdit* field(QWidget* parent, const char* name, QRect place) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(place);
    t->setFont(platform::gothicFont(15));
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, kFieldBack);
    pal.setColor(QPalette::Text, Qt::black);
    t->setPalette(pal);
    return t;
}

}  // namespace

QString trimBlanks(const QString& s) {
    // Only the ASCII blank: the decoded text fields of a disk are trimmed the
    // same way, so a text typed here compares equal to the one read back.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

InputDialog::InputDialog(Program& program, QWidget* owner, InputMode mode, std::optional<KeptInput> kept)
    : QDialog(owner), prog_(program), mode_(mode), kept_(std::move(kept)) {
    setObjectName(QStringLiteral("InputDialog"));
    // A fixed dialog frame with a close box, no minimise or maximise; as an
    // owned dialog it has no taskbar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(platform::gothicFont(12));

    Label1 = label(this, "Label1", {16, 8, 96, 17}, kDesignLabel1, kCaptionText);
    txtADD = field(this, "txtADD", {112, 8, 217, 22});
    Label2 = label(this, "Label2", {16, 32, 96, 17}, kDesignLabel2, kCaptionText);
    txtADD_2 = field(this, "txtADD_2", {112, 32, 217, 22});
    cmdRENEW = platform::dialogButton(this, "cmdRENEW", kRenew, {344, 8, 73, 33});
    cmdRENEW->setEnabled(false);
    cmdCANCEL = platform::dialogButton(this, "cmdCANCEL", kCancel, {344, 48, 73, 33});
    lblHELP = label(this, "lblHELP", {16, 64, 321, 17}, kHelpBytes, Qt::white);
    lblT = label(this, "lblT", {16, 104, 209, 17}, QStringLiteral("LabelT"), kCaptionText);
    lblA = label(this, "lblA", {232, 104, 209, 17}, QStringLiteral("LabelA"), kCaptionText);
    Command1 = platform::dialogButton(this, "Command1", QStringLiteral("Command1"), {448, 8, 73, 25});
    // Only the program moves the focus here; Tab passes it by.
    Command1->setFocusPolicy(Qt::NoFocus);

    setTabOrder(txtADD, txtADD_2);
    setTabOrder(txtADD_2, cmdRENEW);
    setTabOrder(cmdRENEW, cmdCANCEL);

    for (QLineEdit* t : {txtADD, txtADD_2}) t->installEventFilter(this);
    connect(txtADD, &QLineEdit::textChanged, this, [this] { fieldChanged(Field::First); });
    connect(txtADD_2, &QLineEdit::textChanged, this, [this] { fieldChanged(Field::Second); });
    connect(cmdRENEW, &QPushButton::clicked, this, &InputDialog::on_cmdRENEW_clicked);
    connect(cmdCANCEL, &QPushButton::clicked, this, &InputDialog::on_cmdCANCEL_clicked);

    setFixedSize(kOuterWidth - platform::kFrameWidth, kOuterHeight - platform::kFrameHeight);
}

int InputDialog::outerWidth() const { return width() + platform::kFrameWidth; }
int InputDialog::outerHeight() const { return height() + platform::kFrameHeight; }

void InputDialog::load() {
    setFixedSize(kOuterWidth - platform::kFrameWidth, kOuterHeight - platform::kFrameHeight);
    Label1->move(Label1->pos() + QPoint(0, 2));
    Label2->move(Label2->pos() + QPoint(0, 2));
    limitLock = false;
    changedMark = false;

    switch (mode_) {
        case InputMode::NewDisk:
            fillNewDisk();
            break;
        case InputMode::AddTrack:
            fillAddTrack();
            break;
        case InputMode::TrackLabels:
            fillTrackLabels();
            break;
        case InputMode::VolumeTitle:
            fillVolumeTitle();
            break;
    }

    // In the middle of the screen, whatever the main window's place.
    if (const QScreen* scr = QGuiApplication::primaryScreen()) {
        const QRect g = scr->geometry();
        move(g.x() + (g.width() - outerWidth()) / 2, g.y() + (g.height() - outerHeight()) / 2);
    }
}

void InputDialog::fillNewDisk() {
    setWindowTitle(kNewDiskCaption);
    Label1->setText(kVolume);
    Label2->setText(kFileName);
    cmdRENEW->setText(kSave);
    txtADD_2->resize(kNarrowSecondField, txtADD_2->height());
}

void InputDialog::fillAddTrack() {
    setWindowTitle(kAddCaption);
    Label1->setText(kTitle);
    Label2->setText(kArtist);
    cmdRENEW->setText(kAdd);
    if (kept_) {
        // The user declined the add's confirmation: offer what was given.
        txtADD_2->setText(kept_->artist);
        txtADD->setText(kept_->title);
        focusFieldEnd(txtADD);
        changedMark = true;
        return;
    }
    const SingleFile& single = prog_.single();
    if (!single.info().isEmpty()) {
        txtADD->setText(single.info());
        focusFieldEnd(txtADD);
        changedMark = true;
    }
    // A tag names the title better than a MIDI file's text does.
    const disk::Id3Tag& tag = single.tag();
    if (tag.hasTagMark()) {
        txtADD_2->setText(fromUtf8(tag.artist()));
        txtADD->setText(fromUtf8(tag.title()));
        focusFieldEnd(txtADD);
        changedMark = true;
        return;
    }
    // Without one, most MP3s of today name themselves in their ID3v2 tag;
    // a text CP932 cannot hold is left for the user to type.
    io::FileSource file;
    if (single.path().isEmpty() || file.open(platform::fsPath(single.path())) != 0) return;
    const audio::Id3v2Texts v2 = audio::readId3v2Texts(file);
    const auto title = audio::storableText(v2.title);
    const auto artist = audio::storableText(v2.artist);
    if (!title && !artist) return;
    if (artist) txtADD_2->setText(fromUtf8(*artist));
    if (title) txtADD->setText(fromUtf8(*title));
    focusFieldEnd(txtADD);
    changedMark = true;
}

void InputDialog::fillTrackLabels() {
    setWindowTitle(kLabelCaption);
    Label1->setText(kTitle);
    Label2->setText(kArtist);
    cmdRENEW->setText(kRenew);
    changedMark = false;
    const OpenDisk& d = prog_.disk();
    const int slot = d.slotOfRow(d.activeRow());
    openingTitle_.clear();
    openingArtist_.clear();
    if (slot > 0) {
        openingTitle_ = fromUtf8(d.entry(slot).title());
        openingArtist_ = fromUtf8(d.entry(slot).artist());
    }
    lblT->setText(openingTitle_);
    lblA->setText(openingArtist_);
    txtADD_2->setText(openingArtist_);
    txtADD->setText(openingTitle_);
    focusFieldEnd(txtADD);
}

void InputDialog::fillVolumeTitle() {
    setWindowTitle(kVolumeCaption);
    Label1->setText(kVolume);
    Label2->hide();
    txtADD_2->hide();
    changedMark = false;
    lblA->setText(QString());
    txtADD_2->setText(QString());
    openingTitle_ = fromUtf8(prog_.disk().header().volumeTitle());
    openingArtist_.clear();
    lblT->setText(openingTitle_);
    txtADD->setText(openingTitle_);
    focusFieldEnd(txtADD);
}

void InputDialog::focusFieldEnd(QLineEdit* f) {
    f->setFocus();
    f->end(false);
}

void InputDialog::fieldChanged(Field f) {
    QLineEdit* fld = f == Field::First ? txtADD : txtADD_2;

    // The button is enabled by the first change and never disabled again.
    if (!cmdRENEW->isEnabled()) {
        cmdRENEW->setEnabled(true);
        changedMark = true;
    }

    const std::size_t limit = f == Field::Second && mode_ == InputMode::NewDisk ? kFileNameLimit : kTextLimit;

    const std::string utf8 = fld->text().toStdString();
    if (!text::fitsCp932(utf8)) {
        // Came in past the keys (a drop, the field's own menu): what CP932
        // cannot hold goes again at once.
        beep();
        fld->setText(fromUtf8(text::keepCp932(utf8)));  // runs this again
        return;
    }
    if (text::byteLength(utf8) < limit) return;
    // At the limit the field locks; beyond it the text is cut back to the
    // limit, dropping a double-byte character that would be cut in half.
    limitLock = true;
    const QString cut = fromUtf8(text::cutText(utf8, limit));
    if (cut != fld->text()) fld->setText(cut);  // runs this again, which finds it within the limit
    fld->end(false);
}

bool InputDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched != txtADD && watched != txtADD_2) return QDialog::eventFilter(watched, e);
    const Field f = watched == txtADD ? Field::First : Field::Second;
    switch (e->type()) {
        case QEvent::KeyPress:
            return fieldKeyDown(f, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn: {
            // On showing, the dialog announces the focus to the first field
            // before its window is active, as if it came by Tab, which would
            // select the whole text; the caret belongs after it. The real
            // focus follows with the activation.
            if (!static_cast<QWidget*>(watched)->hasFocus()) return true;
            // Coming back to the window (from another program, a message or
            // a menu) is no change of field.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) limitLock = false;
            fieldGotFocus(f);
            return false;
        }
        case QEvent::InputMethod: {
            // Text an input method commits is typed text too; its pre-edit,
            // still being composed, is only shown and never counted.
            auto* composed = static_cast<QInputMethodEvent*>(e);
            const QString typed = composed->commitString();
            if (!typed.isEmpty() && (limitLock || !fitsCp932(typed))) {
                beep();
                refuseCommit(composed);
            }
            return false;
        }
        default:
            return false;
    }
}

bool InputDialog::fieldKeyDown(Field f, QKeyEvent* e) {
    const int key = e->key();
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;  // moves the focus along the tab order
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            limitLock = false;
            return false;
        case Qt::Key_Left:
        case Qt::Key_Right:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (f == Field::Second) {
                // Confirms even before anything was typed, while the button
                // still waits for a change.
                on_cmdRENEW_clicked();
                return true;
            }
            [[fallthrough]];
        case Qt::Key_Down:
            if (f == Field::First) {
                limitLock = false;
                if (txtADD_2->isVisibleTo(this)) focusFieldEnd(txtADD_2);
            }
            return true;
        case Qt::Key_Up:
            if (f == Field::Second) {
                limitLock = false;
                focusFieldEnd(txtADD);
            }
            return true;
        default:
            break;
    }
    if (platform::isModifierOnly(key)) return false;
    if (limitLock || !fitsCp932(textOfKey(e))) {
        beep();
        return true;
    }
    return false;
}

void InputDialog::fieldGotFocus(Field f) {
    if (mode_ == InputMode::NewDisk) lblHELP->setText(f == Field::First ? kHelpBytes : kHelpFileName);
}

void InputDialog::beep() {
    ++beeps_;
    QApplication::beep();
}

void InputDialog::keyPressEvent(QKeyEvent* e) {
    if (!platform::handleDialogKey(e, focusWidget(), Command1)) QDialog::keyPressEvent(e);
}

void InputDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, art::inputDialogBackground());
}

void InputDialog::on_cmdRENEW_clicked() {
    Command1->setFocus();
    InputAnswer a;
    switch (mode_) {
        case InputMode::NewDisk:
            a.volume = trimBlanks(txtADD->text());
            a.fileName = trimBlanks(txtADD_2->text());
            if (a.fileName.isEmpty()) {
                MsgBox(prog_, kNeedFileName, platform::Icon::Exclamation);
                txtADD_2->setFocus();
                return;
            }
            break;
        case InputMode::AddTrack:
        case InputMode::TrackLabels:
            a.title = trimBlanks(txtADD->text());
            a.artist = trimBlanks(txtADD_2->text());
            break;
        case InputMode::VolumeTitle:
            a.volume = trimBlanks(txtADD->text());
            break;
    }
    answer_ = std::move(a);
    unload(QDialog::Accepted, false);
}

void InputDialog::on_cmdCANCEL_clicked() {
    Command1->setFocus();
    cancelled_ = true;
    takeFieldTexts();
    unload(QDialog::Rejected, false);
}

void InputDialog::takeFieldTexts() {
    // Only for the test whether anything changed: the caller gives up anyway.
    typedTitle_ = trimBlanks(txtADD->text());
    typedArtist_ = trimBlanks(txtADD_2->text());
}

void InputDialog::reject() {
    if (closing_) return;
    unload(QDialog::Rejected, true);
}

void InputDialog::unload(int result, bool byCloseBox) {
    closing_ = true;
    if (byCloseBox) {
        cancelled_ = true;
        takeFieldTexts();
    }
    // Filling the fields at opening counted as a change; in the modes that
    // edit an existing text only a real difference does.
    const bool editsExisting = mode_ == InputMode::TrackLabels || mode_ == InputMode::VolumeTitle;
    if (cancelled_ && editsExisting) {
        const QString artist = mode_ == InputMode::VolumeTitle ? QString() : typedArtist_;
        changedMark = typedTitle_ != openingTitle_ || artist != openingArtist_;
    }
    if (changedMark && cancelled_) MsgBox(prog_, kCancelling, platform::Icon::Information);
    QDialog::done(result);
}

std::optional<InputAnswer> showInputDialog(Program& p, InputMode mode, std::optional<KeptInput> kept) {
    // Built afresh for every opening, from its design; it goes when it closes
    // (or with its owner, should the program end while it is open).
    QPointer<InputDialog> dlg = new InputDialog(p, p.mainWindow, mode, std::move(kept));
    p.inputDialog = dlg;
    dlg->load();
    p.modal().exec(*dlg);
    p.inputDialog = nullptr;
    std::optional<InputAnswer> answer;
    if (dlg) answer = dlg->answer();
    delete dlg.data();
    return answer;
}

}  // namespace mivola
