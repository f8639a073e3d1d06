// The reference of startup_bench: the least a Qt Widgets program with a
// GStreamer player does before its first window is on the screen. It makes
// the application, initialises GStreamer, makes a playbin (as the program's
// player does at start) and shows one plain window of the main window's
// width; then it waits to be killed.
#include <gst/gst.h>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gst_init(&argc, &argv);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (playbin) gst_object_ref_sink(playbin);
    QWidget window;
    window.setWindowTitle(QStringLiteral("startup reference"));
    window.resize(460, 40);
    window.show();
    const int rc = app.exec();
    if (playbin) gst_object_unref(playbin);
    return rc;
}
