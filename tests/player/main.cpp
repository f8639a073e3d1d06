// Player tests need an event loop for the bus messages: one QApplication for all.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Silent and timed like a sound card, also when run by hand on a machine
    // without one; CTest sets the same.
    if (qEnvironmentVariableIsEmpty("MIVOLA_AUDIO_SINK")) qputenv("MIVOLA_AUDIO_SINK", "fakesink sync=true");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
