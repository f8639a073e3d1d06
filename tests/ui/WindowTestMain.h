#pragma once
// The main of a window test program: the offscreen platform unless told
// otherwise, one QApplication for all tests, with the program's own Japanese
// button texts and font.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Controls.h"
#include "platform/Modal.h"

namespace mivola::test {

inline int runWindowTests(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installJapaneseTexts(app);
    QApplication::setFont(platform::gothicFont(12));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace mivola::test
