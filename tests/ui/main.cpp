// Window tests run on the offscreen platform with one QApplication for all,
// with the program's own Japanese button texts and font.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Controls.h"
#include "platform/Modal.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    mivola::platform::installJapaneseTexts(app);
    QApplication::setFont(mivola::platform::gothicFont(12));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
