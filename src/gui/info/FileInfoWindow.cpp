// The file information window: its controls, its Load and Activate, the
// showing of a tag and its closing. The editing of the tag lives in
// TagEditor.cpp, the openings in FileInfo.cpp.
#include "gui/info/FileInfoWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "core/audio/Genres.h"
#include "core/util/Util.h"
#include "gui/art/Artwork.h"
#include "gui/info/InfoTexts.h"
#include "gui/shell/Program.h"
#include "platform/Controls.h"

namespace mivola {

using platform::fromUtf8;

// Sets every background role a control may paint from (Base for a line edit, Button for a button,
// Window for a plain widget) to the same colour, and fixes the text black whatever colours the
// desktop's theme gives.
void info::setBack(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    w->setPalette(pal);
}

namespace {

// A negative index names the label by `name` alone (Label2); any other index goes through
// platform::controlName, as the arrays lblD, lblM and lblW do. Vertical centring is always added
// to the given horizontal alignment.
platform::Label* label(QWidget* parent, const char* name, int index, QRect place, const QString& text,
                       const QColor& fore, Qt::Alignment align) {
    auto* l = new platform::Label(parent,
                                  index < 0 ? QString::fromLatin1(name) : platform::controlName(name, index));
    l->setGeometry(place);
    l->setText(text);
    l->setAlignment(align | Qt::AlignVCenter);
    // Drawn straight on the window's picture, without a background of its own.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, fore);
    l->setPalette(pal);
    return l;
}

// A frameless line edit with a 2-pixel left text margin, so its text sits just inside the field
// painted on the window's picture.
QLineEdit* field(QWidget* parent, const QString& name, QRect place) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(place);
    t->setFont(platform::gothicFont(12));
    t->setFrame(false);
    t->setTextMargins(2, 0, 0, 0);
    return t;
}

// "44,100 Hz": the media byte holds the rate in whole kilohertz; the two
// rates that are not whole get their hundreds back.
QString rateText(int kHz) {
    // For example 44 gives "44,100 Hz", 22 gives "22,050 Hz", and 48 gives "48,000 Hz".
    if (kHz == 44) return QStringLiteral("44,100 Hz");
    if (kHz == 22) return QStringLiteral("22,050 Hz");
    return QString::number(kHz) + QStringLiteral(",000 Hz");
}

// The picture of a kind, which differs from the main window's for the MPEG
// kinds: every MPEG file inside RIFF shows the RIFF picture.
int kindPicture(int t) {
    if (t == 10) return 1;
    if (t >= 20 && t <= 22) return 7;
    if (t >= 30 && t <= 32) return 2;
    // Codes 23 to 29 fall between the RIFF and plain MIDI runs and get picture 0.
    if (t >= 20 && t <= 32) return 0;
    if (t >= 40 && t <= 47) return 4;
    // From 48 on, the last digit picks the picture: 56 gives 5, 62 gives 3, 65 gives 6, and a last
    // digit of 3, 4, 8 or 9 gives 0.
    if (t >= 40 && t <= 67) {
        switch (t % 10) {
            case 0:
            case 5:
                return 6;
            case 1:
            case 6:
                return 5;
            case 2:
            case 7:
                return 3;
            default:
                return 0;
        }
    }
    return 0;
}

}  // namespace

FileInfoWindow::FileInfoWindow(Program& program, QWidget* owner) : QDialog(owner), prog_(program) {
    setObjectName(QStringLiteral("FileInfoWindow"));
    // A fixed dialog frame with a close box, no minimise or maximise; as an
    // owned dialog it has no taskbar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(info::kCaption);
    setFont(platform::gothicFont(12));

    const Qt::Alignment right = Qt::AlignRight;
    // lblD[0] is the centred heading; rows 1 to 5 stand at 16 + 16 × i, so row 1 is at 32 and row
    // 5 at 96. lblM[0] is never made.
    lblD[0] = label(this, "lblD", 0, {8, 8, 249, 17}, {}, info::kYellow, Qt::AlignHCenter);
    for (int i = 1; i <= 5; ++i) {
        const int top = 16 + 16 * i;
        lblM[i] =
            label(this, "lblM", i, {8, top, 112, 17}, info::kDesignCaptions[i], info::kCaptionText, right);
        lblD[i] = label(this, "lblD", i, {120, top, 137, 17}, {}, Qt::white, Qt::AlignLeft);
    }
    // Its left press closes the window and its right press adds a tag (on_imgQ_pressed).
    imgQ = new platform::ImageBox(this, QStringLiteral("imgQ"));
    imgQ->setGeometry(200, 56, 38, 27);
    imgQ->setTip(info::kTipQ);

    buildTagSection();

    cmdCANCEL = platform::dialogButton(this, "cmdCANCEL", info::kCancel, {6, 256, 81, 25});
    cmdCANCEL->setEnabled(false);
    cmdEDIT = platform::dialogButton(this, "cmdEDIT", info::kEdit, {87, 256, 81, 25});
    cmdCLOSE = platform::dialogButton(this, "cmdCLOSE", info::kClose, {168, 256, 89, 25});
    Command1 = platform::dialogButton(this, "Command1", QStringLiteral("Command1"), {280, 8, 89, 33});
    // Only the program moves the focus here; Tab passes it by.
    Command1->setFocusPolicy(Qt::NoFocus);

    // txtS[4] stays out of the chain: after the year field the genre list takes the fifth place,
    // then the comment field.
    setTabOrder(txtS[0], txtS[1]);
    setTabOrder(txtS[1], txtS[2]);
    setTabOrder(txtS[2], txtS[3]);
    setTabOrder(txtS[3], cmbS);
    setTabOrder(cmbS, txtS[5]);

    connect(cmdEDIT, &QPushButton::clicked, this, &FileInfoWindow::on_cmdEDIT_clicked);
    connect(cmdCANCEL, &QPushButton::clicked, this, &FileInfoWindow::on_cmdCANCEL_clicked);
    connect(cmdCLOSE, &QPushButton::clicked, this, &FileInfoWindow::on_cmdCLOSE_clicked);
    connect(imgQ, &platform::ImageBox::mouseDown, this, &FileInfoWindow::on_imgQ_pressed);

    // Built at the tall height; load shortens it and fillKind lengthens it again only for the
    // kinds that carry a tag.
    setLocked(true);
    setOuterHeight(info::kTallHeight);
}

void FileInfoWindow::buildTagSection() {
    const Qt::Alignment right = Qt::AlignRight;
    Label2 = label(this, "Label2", -1, {8, 128, 249, 17}, info::kTagHead, info::kYellow, Qt::AlignHCenter);
    for (int i = 0; i < 6; ++i) {
        lblW[i] = label(this, "lblW", i, {8, 152 + 16 * i, 73, 17}, info::kFieldCaptions[i],
                        info::kCaptionText, right);
    }
    // The hints first, so the full-width year field and list cover them.
    Text1 = field(this, QStringLiteral("Text1"), {136, 200, 113, 18});
    Text1->setText(info::kYearHint);
    Text2 = field(this, QStringLiteral("Text2"), {184, 216, 65, 18});
    Text2->setText(info::kGenreHint);
    for (QLineEdit* t : {Text1, Text2}) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        info::setBack(t, info::kHintBack);
    }
    // The fifth top is never used: field 4 sits apart at (288, 48), and the fifth row belongs to
    // the genre list.
    const int fieldTops[6] = {152, 168, 184, 200, 0, 232};
    for (int i = 0; i < 6; ++i) {
        const QRect place = i == 4 ? QRect(288, 48, 49, 18) : QRect(80, fieldTops[i], 169, 18);
        txtS[i] = field(this, platform::controlName("txtS", i), place);
        txtS[i]->installEventFilter(this);
        // Fires on the window's own setText calls as well as on typing; filling_ is true while the
        // window fills the fields itself.
        connect(txtS[i], &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });
    }
    cmbS = new QComboBox(this);
    cmbS->setObjectName(QStringLiteral("cmbS"));
    cmbS->setGeometry(80, 216, 169, 20);
    cmbS->setEditable(false);
    // A list of 149 names drops down as a scrolled list of its own height,
    // not as a column over the whole screen.
    cmbS->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cmbS->setMaxVisibleItems(16);
    // Wider than the narrowed list, so that the long names are read whole.
    cmbS->view()->setMinimumWidth(190);
    cmbS->installEventFilter(this);
    // activated comes only from the user's choice, not from setCurrentIndex. The chosen name is
    // mapped back to its number through the genre table; a name the table lacks gives
    // kUnknownGenre. Nothing changes outside edit mode.
    connect(cmbS, &QComboBox::activated, this, [this](int index) {
        if (!editMode_) return;
        genreNumber = audio::genreNumber(cmbS->itemText(index).toStdString()).value_or(audio::kUnknownGenre);
        noteChange();
    });
}

// The outer size adds the platform's frame to the client size, matching the design's measures,
// which include the frame.
int FileInfoWindow::outerWidth() const { return width() + platform::kFrameWidth; }
int FileInfoWindow::outerHeight() const { return height() + platform::kFrameHeight; }

// The width is always the design's info::kWidth; `h` includes the frame.
void FileInfoWindow::setOuterHeight(int h) {
    setFixedSize(info::kWidth - platform::kFrameWidth, h - platform::kFrameHeight);
}

// Slot 0 stands for the single file; any other slot is a track of the open disk.
const disk::TrackEntry& FileInfoWindow::shownEntry() const {
    return shownSlot == 0 ? prog_.single().entry() : prog_.disk().entry(shownSlot);
}

const disk::Id3Tag& FileInfoWindow::shownTag() const {
    return shownSlot == 0 ? prog_.single().tag() : prog_.disk().tag(shownSlot);
}

void FileInfoWindow::load() {
    filling_ = true;
    // 1. The short window, and the small corrections of the design.
    setOuterHeight(info::kShortHeight);
    // These nudges are relative, so each call moves the controls again; each opening builds a
    // fresh window and calls load on it once.
    cmdCANCEL->move(cmdCANCEL->pos() - QPoint(2, 0));
    cmdEDIT->move(cmdEDIT->pos() - QPoint(1, 0));
    for (platform::Label* l : lblW) l->move(l->pos() + QPoint(0, 2));
    fullField = 4;
    // 2.
    for (platform::Label* l : lblD) l->clear();
    for (QLineEdit* t : txtS) t->clear();
    cmbS->setCurrentIndex(-1);
    // 3.
    const int row = prog_.disk().activeRow();
    // Row 0 of the disk is the single file; any other row is mapped to its track slot.
    shownSlot = row != 0 ? prog_.disk().slotOfRow(row) : 0;
    // 4. and 6.
    fillKind();
    // 5.
    setWindowTitle(info::kCaptionHead +
                   (shownSlot != 0 ? fromUtf8(shownEntry().title()) : prog_.single().name()));
    // Cleared before positioning, once every control holds its values.
    filling_ = false;

    // Centred on the main window.
    if (QWidget* owner = parentWidget())
        move(platform::centredOn(owner->frameGeometry(), outerWidth(), outerHeight()));
}

void FileInfoWindow::fillKind() {
    const disk::TrackEntry& e = shownEntry();
    const int t = e.typeCode();
    const int m1 = e.media(0), m2 = e.media(1), m3 = e.media(2);
    const QString size = fromUtf8(util::sizeText(e.size())) + QStringLiteral(" byte");
    const QString time = fromUtf8(util::timeText(e.seconds()));

    // A Wave entry: media(0) is the rate in kilohertz, media(1) is half the bit depth (8 shows "16
    // ビット"), and a media(2) of 1 means mono.
    if (t == 10) {
        lblD[0]->setText(info::kWaveKind);
        lblD[1]->setText(size);
        lblD[2]->setText(time);
        lblD[3]->setText(rateText(m1));
        lblD[4]->setText(QString::number(m2 * 2) + QStringLiteral(" ビット"));
        lblD[5]->setText(m3 == 1 ? info::kMono : info::kStereo);
    } else if (t >= 20 && t <= 32) {
        // Only MIDI replaces the captions of rows 3 to 5; the other kinds keep the design's
        // captions.
        lblM[3]->setText(info::kMidiFormatCaption);
        lblM[4]->setText(info::kMidiTracksCaption);
        lblM[5]->setText(info::kMidiDivisionCaption);
        QString kind = info::kUnknownMidiKind;
        if (t <= 22)
            kind = info::kRiffMidiKind;
        else if (t >= 30)
            kind = info::kMidiKind;
        lblD[0]->setText(QStringLiteral("*** ") + kind + QStringLiteral(" ***"));
        lblD[1]->setText(size);
        lblD[2]->setText(time);
        // For example 21 shows "Format 1" under RIFF MIDI, 31 shows "Format 1" under MIDI, and 23
        // to 29 keep the unknown kind.
        lblD[3]->setText(QStringLiteral("Format ") + QString::number(t < 30 ? t - 20 : t - 30));
        lblD[4]->setText(m1 == 255 ? info::kManyTracks : QString::number(m1) + QStringLiteral(" トラック"));
        // The division is two bytes, high byte first: media 1 and 224 give 480.
        lblD[5]->setText(QString::number(m2 * 256 + m3) + QStringLiteral(" ／４分音符"));
    } else if (t >= 40 && t <= 67) {
        // Only codes 60 to 67 carry a tag, so only they fill the genre list, show the tag and make
        // the window tall.
        if (t >= 60) {
            fillGenreList();
            showTag();
            setOuterHeight(info::kTallHeight);
            tagShown = true;
        }
        // A last digit of 5 to 7 means MPEG-2 layer 1 to 3, and 0 to 2 means MPEG-1 layer 1 to 3:
        // 62 is MPEG-1 Layer3, 56 is MPEG-2 Layer2. Codes below 50 are marked RIFF.
        const bool mpeg2 = t % 10 > 4;
        const int layer = mpeg2 ? t % 10 - 4 : t % 10 + 1;
        lblD[0]->setText(QStringLiteral("*** ") + (t < 50 ? QStringLiteral("<RIFF>") : QString()) +
                         (mpeg2 ? QStringLiteral("  MPEG-2 ") : QStringLiteral("  MPEG-1 ")) +
                         QStringLiteral("Audio Layer") + QString::number(layer) + QStringLiteral("  ") +
                         QStringLiteral(" ***"));
        lblD[1]->setText(size);
        lblD[2]->setText(time);
        lblD[3]->setText(rateText(m1));
        // media(1) is half the bit rate: 64 shows "128 Kbit/sec".
        lblD[4]->setText(QString::number(m2 * 2) + QStringLiteral(" Kbit/sec"));
        lblD[5]->setText(info::channelText(m3));
    } else {
        // Any other code leaves the labels empty; activate then reports the code and closes the
        // window.
        noViewMark = true;
    }
    imgQ->setPicture(art::fileKind(noViewMark ? 0 : kindPicture(t)));
}

void FileInfoWindow::fillGenreList() {
    // Sorted by name as the list receives them; a name is mapped back to its
    // number through the genre table, never through its place here.
    QStringList names;
    for (std::string_view n : audio::genreNames()) names << QString::fromUtf8(n.data(), qsizetype(n.size()));
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Saved and restored rather than cleared, since fillKind calls this inside load while filling_
    // is already true.
    const bool was = filling_;
    filling_ = true;
    cmbS->clear();
    cmbS->addItems(names);
    cmbS->setCurrentIndex(-1);
    filling_ = was;
}

void FileInfoWindow::showTag() {
    // The tag as read is kept in baseTag_.
    baseTag_ = shownTag();
    // A field another tagger wrote in UTF-8 or Latin-1 reads as it was
    // meant; its bytes stay unless the user changes it.
    shown_ = audio::shownFields(baseTag_);
    const bool was = filling_;
    filling_ = true;
    txtS[0]->setText(fromUtf8(shown_.title));
    txtS[1]->setText(fromUtf8(shown_.artist));
    txtS[2]->setText(fromUtf8(shown_.album));
    txtS[3]->setText(fromUtf8(shown_.year));
    txtS[5]->setText(fromUtf8(shown_.comment));
    genreNumber = shown_.genre;
    const int at = cmbS->findText(fromUtf8(std::string(audio::genreName(genreNumber))));
    // A genre whose name is not in the list leaves the list with no selection, as fillGenreList
    // left it.
    if (at >= 0) cmbS->setCurrentIndex(at);
    filling_ = was;
}

void FileInfoWindow::activate() {
    // The window closes without having been shown; changedMark is still false, so no question is
    // asked.
    if (noViewMark) {
        const int t = shownEntry().typeCode();
        MsgBox(prog_, QStringLiteral(".iTag=") + QString::number(t));
        closeWindow();
        return;
    }
    Command1->setFocus();
}

void FileInfoWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the hidden Command1 once the window is visible, so no field starts in focus.
    Command1->setFocus();
}

void FileInfoWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The labels have no background of their own and are drawn over this picture.
    p.drawPixmap(0, 0, art::infoWindowBackground());
}

void FileInfoWindow::keyPressEvent(QKeyEvent* e) {
    // It closes by its buttons, its picture and its close box; in the fields
    // Enter moves on (the fields see it first).
    if (!platform::handleDialogKey(e, focusWidget(), Command1)) QDialog::keyPressEvent(e);
}

void FileInfoWindow::on_cmdCLOSE_clicked() { closeWindow(); }

// Escape and the close box come here, so they too ask before discarding changes.
void FileInfoWindow::reject() { closeWindow(); }

void FileInfoWindow::closeWindow() {
    if (queryUnload()) return;
    QDialog::done(QDialog::Rejected);
}

bool FileInfoWindow::queryUnload() {
    // Returns true to keep the window open: with changes made, any answer but OK cancels the
    // closing.
    if (!changedMark) return false;
    return MsgBox(prog_, info::kCancelChanges, platform::Icon::Question, platform::Buttons::OkCancel) !=
           platform::Answer::Ok;
}

void FileInfoWindow::on_imgQ_pressed(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        closeWindow();
        return;
    }
    // Buttons other than left and right do nothing.
    if (button == Qt::RightButton) addTag();
}

bool FileInfoWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmbS) {
        switch (e->type()) {
            case QEvent::KeyPress:
                return comboKeyDown(static_cast<QKeyEvent*>(e));
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                // A locked list cannot be opened or scrolled.
                return !editMode_;
            case QEvent::FocusIn:
                // fieldGotFocus runs only when the list really holds focus, and it is given number
                // 4, the field whose place in the tab chain the list takes.
                if (!cmbS->hasFocus()) return false;
                fieldGotFocus(4);
                return false;
            default:
                return false;
        }
    }
    const auto it = std::find(txtS.begin(), txtS.end(), watched);
    // The field's number is its place in txtS; objects that are neither the list nor a field go to
    // QDialog.
    if (it == txtS.end()) return QDialog::eventFilter(watched, e);
    const int i = static_cast<int>(it - txtS.begin());
    switch (e->type()) {
        case QEvent::KeyPress:
            return fieldKeyDown(i, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn:
            // Returning false after fieldGotFocus lets the field handle the focus in its usual
            // way.
            if (!txtS[static_cast<std::size_t>(i)]->hasFocus()) return false;
            fieldGotFocus(i);
            return false;
        case QEvent::InputMethod:
            return fieldInputMethod(i, static_cast<QInputMethodEvent*>(e));
        default:
            return false;
    }
}

}  // namespace mivola
