/*
 * Starts the Qt application and shows one fixed-size, otherwise empty window with the program's
 * name until the event loop ends.
 */
#include <QApplication>
#include <QWidget>

#include "app/SharedState.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ミヴォラ"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("ミヴォラ"));
    w.setFixedSize(mivola::geometry::WindowWidth, mivola::geometry::ShortHeight);
    w.show();
    return app.exec();
}
