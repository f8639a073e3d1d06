#pragma once
// The working window: a small borderless picture asking the user to wait
// while a disk file is rewritten. It can be dragged with the left button.

#include <QWidget>

namespace mivola {

class WorkingWindow : public QWidget {
    Q_OBJECT
public:
    explicit WorkingWindow(QWidget* owner);

    int dragX = 0;  // the pointer's place at the last press, in the window
    int dragY = 0;

    // Shows it modeless, centred on its owner, and lets it paint.
    void showWorking();
    // Hides it (before a message, or when the work is done).
    void hideWorking();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

}  // namespace mivola
