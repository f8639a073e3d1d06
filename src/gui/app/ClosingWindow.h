#pragma once
// The closing window: a small borderless picture shown over the main window
// while the program ends, with a cancel button that keeps the program
// running during the first two seconds, and a red note while pending
// directory changes are being written.

#include <QWidget>

class QLabel;
class QPushButton;

namespace mivola {

class Program;

class ClosingWindow : public QWidget {
    Q_OBJECT
public:
    ClosingWindow(Program& program, QWidget* owner);

    // The Load event: the controls from their design places, the cancel
    // button 4 pixels down, and the note shown (also 4 down) when directory
    // changes are pending. Runs every time the window is shown anew.
    void load();
    // Loads it and shows it modeless, centred on its owner, and lets it paint.
    void showClosing();

    // The two seconds are over: the cancel button and the note go.
    void endCancelWindow();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void on_Command1_clicked();

    QPushButton* Command1 = nullptr;  // "キャンセル"
    QLabel* Label3 = nullptr;         // "只今、設定を更新中！", shown while changes are written
    Program& prog_;
};

}  // namespace mivola
