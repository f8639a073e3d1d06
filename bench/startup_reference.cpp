// The reference of startup_bench: the least a Qt Widgets program with a
// GStreamer player does before its first window is on the screen. It makes
// the application, initialises GStreamer, makes a playbin (as the program's
// player does at start) and shows one plain window of the main window's
// width; then it waits to be killed.
//
// With --text the window also shows one line of Japanese text in the
// program's font, so that Qt has to set up its font database and load the
// font before the window maps, as every window with text does: the
// difference between the two references is that cost alone.
#include <gst/gst.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gst_init(&argc, &argv);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (playbin) gst_object_ref_sink(playbin);
    QWidget window;
    window.setWindowTitle(QStringLiteral("startup reference"));
    window.resize(460, 40);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("ディスクファイル"), &window);
        label->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        layout->addWidget(label);
    }
    window.show();
    const int rc = app.exec();
    if (playbin) gst_object_unref(playbin);
    return rc;
}
