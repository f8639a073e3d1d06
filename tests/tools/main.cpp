// The picture tools: each runs its one picture-making procedure the way the
// window tests run (offscreen, the program's own Japanese texts and font),
// writing where its one argument says. The procedure reads that place from
// the environment variable MIVOLA_TOOL_VARIABLE names, as it did when it was
// a test switched on by that variable.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "platform/Controls.h"
#include "platform/Modal.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], MIVOLA_TOOL_ARGUMENT);
        return 2;
    }
    qputenv(MIVOLA_TOOL_VARIABLE, argv[1]);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Neither Qt nor GoogleTest is to read the output path as an option.
    int args = 1;
    QApplication app(args, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    mivola::platform::installJapaneseTexts(app);
    QApplication::setFont(mivola::platform::gothicFont(12));
    ::testing::InitGoogleTest(&args, argv);
    return RUN_ALL_TESTS();
}
