// A disk whose file was damaged behind the program's back is refused by
// every rewrite with the system's message and, in the user's language, what
// is wrong with it; the file stays as it was.
#include <gtest/gtest.h>

#include <QFile>

#include "PlayerHarness.h"
#include "gui/disk/DiskDelete.h"
#include "gui/disk/SaveDirectory.h"

using namespace mivola;
using namespace mivola::test;
using platform::Answer;
using platform::Icon;
using platform::ScriptedModal;

namespace {

const QString kBadDisk = QStringLiteral("ディスクファイル 不正！　　　　");

class DamagedDisk : public PlayerShellTest {
protected:
    // The texts of the message boxes shown since the test began.
    QStringList messages() const {
        QStringList out;
        for (const auto& m : modal->prompts())
            if (m.kind == ScriptedModal::Kind::Message) out << m.text;
        return out;
    }
};

struct Damage {
    const char* what;
    // Changes the disk file's bytes after the program has opened it.
    std::function<void(fx::Bytes&)> damage;
    // The command that would rewrite the disk; it answers its own questions.
    std::function<void(Program&, ScriptedModal&)> rewrite;
    QString description;
};

}  // namespace

TEST_F(DamagedDisk, EveryRewriteRefusesItWithAJapaneseDescription) {
    const std::vector<Damage> cases = {
        {"bytes after the directory, then a deletion",
         [](fx::Bytes& b) { b.insert(b.end(), 7, 0x55); },
         [](Program& p, ScriptedModal& m) {
             m.answer(Answer::Ok);  // the deletion's question, asked first
             deleteTrackCommand(p);
         },
         QStringLiteral("曲数（INCLUDENUM）は 2 ですが、データの後ろに 207 バイトあります。")},
        {"a track's first byte changed, then the directory written back",
         [](fx::Bytes& b) { b[38] ^= 0xFF; },
         [](Program& p, ScriptedModal&) {
             p.disk().markPending();
             saveDirectory(p);
         },
         QStringLiteral("1 番目の曲のチェックバイトは 82 ですが、先頭のバイトは 173 です。")},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const QString disk = writeDisk(QStringLiteral("damaged.dsk"), tracks(2));
        openDiskAndWait(disk);
        fx::Bytes bytes = fx::readFile(disk.toStdString());
        c.damage(bytes);
        ASSERT_TRUE(fx::writeFile(disk.toStdString(), bytes));
        const qsizetype before = messages().size();

        oks(2);  // the damaged-disk pair
        c.rewrite(*prog, *modal);

        const QStringList shown = messages().mid(before);
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.at(shown.size() - 2), kBadDisk);
        EXPECT_EQ(shown.back(), c.description);
        EXPECT_EQ(modal->prompts().back().icon, Icon::Critical);
        EXPECT_EQ(fx::readFile(disk.toStdString()), bytes) << "a damaged disk is never rewritten";
        expectIdle();
        clearDisk(*prog);
    }
}
