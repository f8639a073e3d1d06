// Changing the open disk's volume title (the right button on lblVOL(0)) and
// the active track's title and artist (the other button on its row), through
// the input dialog, in memory, marked as pending for the directory write-back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "PlayerHarness.h"
#include "gui/dialogs/LabelEdits.h"
#include "gui/disk/DiskOpen.h"
#include "inputdialog_support.h"
#include "core/text/Cp932.h"

using namespace mivola;
using namespace mivola::test;
using disk::DiskHeader;
using disk::Id3Tag;
using disk::TrackEntry;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using Kind = platform::ScriptedModal::Kind;

namespace {
// The exact prompt and caption texts the tests compare against, trailing full-width blanks
// included, so any change to the program's wording must be repeated here or the comparisons fail.
const QString kRefused = QStringLiteral("再生中は選択できません！　　　　");
const QString kAskVolume = QStringLiteral("ディスクファイルのボリューム（タイトル）を変更します。　　　　");
const QString kAskTag = QStringLiteral("変更を「 ID3TAG 」に反映させますか？　　　　");
const QString kVolumeCaption = QStringLiteral("ディスクファイルのボリューム（タイトル）変更");
const QString kLabelCaption = QStringLiteral("編集入力 ＝ ラベル・タグの変更");

// The dialog's first field replaced by `title`, the second by `artist`
// (unless null), then confirmed.
platform::ScriptedModal::WindowScript retype(const QString& title, const char* artist = nullptr) {
    // The lambda captures by value so it can run after retype returns, but artist is only a
    // pointer, so it must point at storage that outlives the dialog, as the string literals passed
    // here do.
    return [=](QDialog& w) {
        // Precondition: the window handed to the script is an InputDialog, the only kind these
        // label edits are scripted against.
        auto& f = static_cast<InputDialog&>(w);
        // Clearing first makes the typed text replace what the field already holds instead of
        // being added to it; the "cancelled after typing" case below types without clearing.
        txtADD(f)->clear();
        type(txtADD(f), title);
        if (artist != nullptr) {
            txtADD_2(f)->clear();
            type(txtADD_2(f), QString::fromUtf8(artist));
        }
        // Confirming is what sends the texts back to the edit; without the click the dialog would
        // stay open and the edit would not go on.
        cmdRENEW(f)->click();
    };
}
platform::ScriptedModal::WindowScript cancelDialog() {
    // Cancels without touching the fields, so the edit sees no new text at all.
    return [](QDialog& w) { cmdCANCEL(static_cast<InputDialog&>(w))->click(); };
}
}  // namespace

// Builds the disk straight into memory and the window, with no file behind it, so each case can
// start from the same known contents.
class LabelEdit : public ShellTest {
protected:
    // A three-track disk as opening it leaves memory and the window: track 2
    // (in slot 3) is active and is an MPEG track with a tag. Not `open`:
    // memory and the window hold the same, but no disk is open.
    void openDiskByHand(std::uint8_t activeType = 62, bool open = true) {
        // The window is loaded once per test; loaded_ lets the table-driven tests call this again
        // for each case without loading a second time.
        if (!loaded_) loadAndOpen();
        loaded_ = true;
        // A previous case may have started playback, as "while playing" does; stopping here keeps
        // the refusal from leaking into the next case.
        prog->play().stopped();
        DiskHeader header;
        header.setMagic();
        header.setTrackCount(3);
        header.setVolumeTitle("Old volume");
        // The window label is set by hand to match the header, so a later text that differs from
        // "Old volume" can only come from an edit.
        f1().setDiskLabel(DiskLabel::Title, QStringLiteral("Old volume"));
        // Maps each slot to its row, with index 0 unused: slot 1 goes to row 1, slot 2 to row 3
        // and slot 3 to row 2, so editing row 2 must change entry(3) and tag(3), as the tests
        // check.
        const int orders[] = {0, 1, 3, 2};
        std::vector<TrackEntry> entries(3);
        for (int slot = 1; slot <= 3; ++slot) {
            TrackEntry& e = entries[static_cast<std::size_t>(slot - 1)];
            e.setOrderNumber(static_cast<std::uint8_t>(orders[slot]));
            // Only slot 3 takes the type under test; the other two get type 10, which the tag test
            // shows is never asked about.
            e.setTypeCode(slot == 3 ? activeType : 10);
            e.setTitle("Title " + std::to_string(slot));
            e.setArtist("Artist " + std::to_string(slot));
            const int row = orders[slot];
            // The row labels hold padded texts; the tests expect row 2's title to read "Title 3  "
            // after this setup, and an edit that changes nothing must leave it so.
            f1().setRowTitle(row, paddedTitle(QString::fromStdString(e.title())));
            f1().setRowArtist(row, paddedArtist(QString::fromStdString(e.artist())));
        }
        // All three tag records start cleared; only slot 3's, at index 2, gets a mark and texts,
        // so any change to the others shows up as a difference.
        std::vector<Id3Tag> tags(3, Id3Tag::cleared());
        Id3Tag& tag = tags[2];
        tag.setTagMark();
        tag.setTitle("Tag title");
        tag.setArtist("Tag artist");
        tag.setAlbum("Album");
        // With open false the memory and window hold the same disk, but the program treats it as
        // not open, which the "no disk open" case relies on.
        holdDisk(header, entries, 2, open, tags);
        // Cleared so that pending can only become true through the edit under test; each case
        // checks it stays false when nothing changed.
        prog->disk().clearPending();
    }
    // Index 0 is the volume title; index 1 is the file-name label, which the no-change cases show
    // ignores the right button.
    void rightPressVolume(int index = 0) { press(label(f1(), "lblVOL", index), Qt::RightButton); }

    // The tag record of every slot of the disk in memory.
    std::vector<Id3Tag> tagsHeld() const {
        std::vector<Id3Tag> out;
        // Reads every slot up to kMaxTracks, not just the three in use, so a write to an unused
        // slot also breaks the comparison.
        for (int slot = 1; slot <= OpenDisk::kMaxTracks; ++slot) out.push_back(prog->disk().tag(slot));
        return out;
    }

private:
    bool loaded_ = false;
};

TEST_F(LabelEdit, ANewVolumeTitleIsHeldInMemoryAndMarksTheDisk) {
    openDiskByHand();
    // The answer is queued before the script because the question comes first and the dialog
    // second, as prompts p[0] and p[1] confirm below.
    modal->answer(Answer::Ok).handle(retype(QStringLiteral("  新しいボリューム ")));
    rightPressVolume();

    const auto& p = modal->prompts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].text, kAskVolume);
    EXPECT_EQ(p[0].icon, Icon::Information);
    EXPECT_EQ(p[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(p[1].kind, Kind::Window);
    EXPECT_EQ(p[1].title, kVolumeCaption);

    EXPECT_TRUE(prog->disk().pending());
    // Any accepted change adds the pending suffix to the caption; the no-change cases expect the
    // bare caption.
    EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ　＜更新＞"));
    EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("新しいボリューム"));
    // The whole field: the text's CP932 bytes, then zeros.
    text::Bytes expected = text::encode("新しいボリューム");
    expected.resize(30, 0);
    const auto field = prog->disk().header().volumeTitleField();
    EXPECT_EQ(text::Bytes(field.begin(), field.end()), expected);
}

TEST_F(LabelEdit, VolumeTitleChangesThatEndWithoutAChange) {
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList messages;
    } cases[] = {
        {"the left button", [this] { press(label(f1(), "lblVOL", 0), Qt::LeftButton); }, {}},
        {"the file-name label", [this] { rightPressVolume(1); }, {}},
        {"no disk open",
         [this] {
             // With the disk held but not open the edit shows nothing, so no answer is queued and
             // none is expected.
             openDiskByHand(62, false);
             editVolumeTitle(*prog);
         },
         {}},
        {"while playing",
         [this] {
             prog->play().started();
             // The refusal is a message box, so one Ok is queued to dismiss it.
             modal->answer(Answer::Ok);
             editVolumeTitle(*prog);
         },
         {kRefused}},
        {"the question declined",
         [this] {
             modal->answer(Answer::Cancel);
             editVolumeTitle(*prog);
         },
         {kAskVolume}},
        {"the dialog cancelled",
         [this] {
             modal->answer(Answer::Ok).handle(cancelDialog());
             editVolumeTitle(*prog);
         },
         {kAskVolume}},
        {"the same title, blanks aside",
         [this] {
             // " Old volume  " trims to the current title, so the edit ends with no change and no
             // mark.
             modal->answer(Answer::Ok).handle(retype(QStringLiteral(" Old volume  ")));
             editVolumeTitle(*prog);
         },
         {kAskVolume}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDiskByHand();
        // The header is copied before the act, so any change to it, even one the window never
        // shows, fails the comparison.
        const DiskHeader before = prog->disk().header();
        // Clears prompts and answers left by the previous case, so each case's message list is its
        // own.
        modal->clear();
        c.act();
        // messageTexts counts only message boxes: in "the dialog cancelled" the input window is
        // shown but the list holds only the question.
        EXPECT_EQ(modal->messageTexts(), c.messages);
        EXPECT_FALSE(prog->disk().pending());
        EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));
        EXPECT_EQ(prog->disk().header(), before);
        EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("Old volume"));
    }
}

TEST_F(LabelEdit, ATracksNewTitleAndArtistGoToItsEntryItsRowAndOnRequestItsTag) {
    for (Answer tagAnswer : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(tagAnswer == Answer::Ok ? "tag too" : "entry only");
        openDiskByHand();
        const Id3Tag oldTag = prog->disk().tag(3);
        modal->clear();
        // Here the order is the other way round from the volume edit: the dialog comes first, then
        // the question about the tag.
        modal->handle(retype(QStringLiteral("新しい曲名"), " New artist ")).answer(tagAnswer);
        // Row 2 holds slot 3, the active track, so entry(3) is the one to change.
        editTrackTexts(*prog, 2);

        const auto& p = modal->prompts();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].title, kLabelCaption);
        EXPECT_EQ(p[1].text, kAskTag);
        EXPECT_EQ(p[1].icon, Icon::Question);
        EXPECT_EQ(p[1].buttons, Buttons::OkCancel);

        EXPECT_TRUE(prog->disk().pending());
        EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ　＜更新＞"));
        const TrackEntry& e = prog->disk().entry(3);
        text::Bytes title = text::encode("新しい曲名");
        title.resize(30, 0);
        EXPECT_EQ(text::Bytes(e.titleField().begin(), e.titleField().end()), title);
        // The artist was typed as " New artist ", and the entry stores it with the blanks trimmed.
        EXPECT_EQ(e.artist(), "New artist");
        EXPECT_EQ(label(f1(), "lblDSKt", 2)->text(), QStringLiteral("新しい曲名  "));
        // The row labels get the new texts padded as in setup: the title with blanks after it, the
        // artist with blanks before it.
        EXPECT_EQ(label(f1(), "lblDSKa", 2)->text(), QStringLiteral("  New artist"));
        // The other tracks keep theirs.
        EXPECT_EQ(prog->disk().entry(2).title(), "Title 2");
        EXPECT_EQ(label(f1(), "lblDSKt", 3)->text(), QStringLiteral("Title 2  "));

        // With Ok the tag's title and artist fields become byte copies of the entry's fields; with
        // Cancel the tag must equal the one read before the edit. The album is never touched.
        Id3Tag expected = oldTag;
        if (tagAnswer == Answer::Ok) {
            std::copy(e.titleField().begin(), e.titleField().end(), expected.titleField().begin());
            std::copy(e.artistField().begin(), e.artistField().end(), expected.artistField().begin());
        }
        EXPECT_EQ(prog->disk().tag(3), expected);
        EXPECT_EQ(prog->disk().tag(3).album(), "Album");
    }
}

TEST_F(LabelEdit, OnlyTracksWithACopiedTagAreAskedAboutIt) {
    struct Case {
        std::uint8_t type;
        bool asks;
    } cases[] = {{60, true}, {67, true}, {68, false}, {69, false}, {52, false}, {10, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        openDiskByHand(c.type);
        modal->clear();
        modal->handle(retype(QStringLiteral("X"), "Y"));
        // An answer is queued only where the question is expected, so a case that asks
        // unexpectedly still shows up in the message list.
        if (c.asks) modal->answer(Answer::Ok);
        editTrackTexts(*prog, 2);
        EXPECT_EQ(modal->messageTexts(), c.asks ? QStringList{kAskTag} : QStringList{});
        EXPECT_EQ(prog->disk().entry(3).title(), "X");
        // Where the question is asked and answered Ok the tag takes the new title "X"; otherwise
        // it keeps "Tag title".
        EXPECT_EQ(prog->disk().tag(3).title(), c.asks ? "X" : "Tag title");
    }
}

TEST_F(LabelEdit, ATrackEditThatChangesNothingLeavesTheDiskUnmarked) {
    struct Case {
        const char* what;
        platform::ScriptedModal::WindowScript script;  // null: no dialog expected
        int row;
        QStringList messages;
    } cases[] = {
        {"the same texts, blanks aside", retype(QStringLiteral(" Title 3 "), "Artist 3  "), 2, {}},
        {"cancelled after typing",
         [](QDialog& w) {
             auto& f = static_cast<InputDialog&>(w);
             type(txtADD(f), QStringLiteral("!"));
             cmdCANCEL(f)->click();
         },
         2,
         {QStringLiteral("設定をキャンセルします！　　　　")}},
        {"a row that is not the active one", nullptr, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDiskByHand();
        const auto before = entriesHeld();
        const auto tagsBefore = tagsHeld();
        modal->clear();
        if (c.script) modal->handle(c.script);
        // One Ok is queued for each message expected, so every message box is dismissed.
        for (qsizetype i = 0; i < c.messages.size(); ++i) modal->answer(Answer::Ok);
        editTrackTexts(*prog, c.row);
        // Expects one prompt for the dialog when a script is given, plus one per message: 0 for
        // the inactive row, 1 for the same texts, 2 for the cancel.
        EXPECT_EQ(modal->prompts().size(), (c.script ? 1u : 0u) + c.messages.size());
        EXPECT_EQ(modal->messageTexts(), c.messages);
        EXPECT_FALSE(prog->disk().pending());
        EXPECT_EQ(f1().windowTitle(), QStringLiteral("ミヴォラ"));
        EXPECT_EQ(entriesHeld(), before);
        EXPECT_EQ(tagsHeld(), tagsBefore);
        EXPECT_EQ(label(f1(), "lblDSKt", 2)->text(), QStringLiteral("Title 3  "));
    }
}

// Opens a real disk file, so these tests see what closing writes and reopening reads back.
class LabelEditOnDisk : public PlayerShellTest {
protected:
    void openDisk(const QString& diskPath) {
        // The path, short display name and upper-case extension are set before loadDisk is called.
        prog->disk().setPlace(diskPath,
                              QString::fromStdString(util::shortDisplayName(diskPath.toStdString())));
        prog->disk().setOpenedExt(QString::fromStdString(util::upperExtension(diskPath.toStdString())));
        platform::showHourglass();
        loadDisk(*prog);
        ASSERT_TRUE(prog->disk().isOpen());
        // The edits and the close below run only once the player is ready after the load.
        ASSERT_TRUE(waitForPlayer());
    }
};

TEST_F(LabelEditOnDisk, NewTitlesSurviveClosingAndReopeningTheDisk) {
    // A two-track file whose tracks, as the last check shows, are titled like "Track 2".
    const QString disk = writeDisk(QStringLiteral("a.dsk"), tracks(2), "Old volume");
    openDisk(disk);
    ASSERT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("Old volume"));

    modal->answer(Answer::Ok).handle(retype(QStringLiteral("新しいボリューム")));
    // The question is answered Ok and the dialog confirms the new volume title; the track edit
    // below queues no answer.
    editVolumeTitle(*prog);
    modal->handle(retype(QStringLiteral("一曲目"), "演奏者"));
    editTrackTexts(*prog, 1);
    ASSERT_TRUE(prog->disk().pending());

    // The close asks a question, answered Ok; after it the disk is shut and no longer marked.
    modal->answer(Answer::Ok);  // closing the disk
    closeDisk(*prog);
    ASSERT_FALSE(prog->disk().isOpen());
    EXPECT_FALSE(prog->disk().pending());

    openDisk(disk);
    // Reopening reads the file again, so matching texts prove the close wrote both edits, while
    // the untouched track 2 keeps "Track 2".
    EXPECT_EQ(label(f1(), "lblVOL", 0)->text(), QStringLiteral("新しいボリューム"));
    EXPECT_EQ(trimBlanks(label(f1(), "lblDSKt", 1)->text()), QStringLiteral("一曲目"));
    EXPECT_EQ(trimBlanks(label(f1(), "lblDSKa", 1)->text()), QStringLiteral("演奏者"));
    EXPECT_EQ(trimBlanks(label(f1(), "lblDSKt", 2)->text()), QStringLiteral("Track 2"));
}
