// A file manager's part in a drag, for the drop tests: a small window at the
// top-left corner of the screen that starts dragging the files named on its
// command line when the left button is pressed on it and moved. The test
// then moves the pointer (xdotool) to the drop target and releases it, so the
// drop arrives through the window system's own drag protocol.
//
//   mivola-drag-source [--move-only] FILE...
//
// Prints "dropped copy", "dropped move" or "refused" when the drag ends,
// then exits.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

class Source : public QLabel {
public:
    Source(QList<QUrl> urls, Qt::DropActions actions) : urls_(std::move(urls)), actions_(actions) {
        setText(QStringLiteral("drag"));
        setWindowTitle(QStringLiteral("drag-source"));
        setAlignment(Qt::AlignCenter);
        setGeometry(0, 0, 120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { start_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        if ((e->position().toPoint() - start_).manhattanLength() < QApplication::startDragDistance()) return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction done =
            drag->exec(actions_, actions_.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction);
        std::printf("%s\n", done == Qt::CopyAction   ? "dropped copy"
                            : done == Qt::MoveAction ? "dropped move"
                                                     : "refused");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> urls_;
    Qt::DropActions actions_;
    QPoint start_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    if (!args.isEmpty() && args.front() == QLatin1String("--move-only")) {
        actions = Qt::MoveAction;
        args.pop_front();
    }
    QList<QUrl> urls;
    for (const QString& a : args) urls << QUrl::fromLocalFile(a);
    Source w(urls, actions);
    w.show();
    return QApplication::exec();
}
