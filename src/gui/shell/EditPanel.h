#pragma once
// The edit panel: a small tool window against the main window's right edge
// with the commands that change disks. It is loaded once, hidden, with the
// main window and is afterwards only shown and hidden. The clicks of cmdNEW,
// cmdADD, cmdUP, cmdWRITE, cmdDOWN and cmdDELETE belong to the disk
// operations, which connect to the buttons' clicked() signals.

#include <QWidget>

class QLabel;
class QPushButton;

namespace mivola {

class Program;

class EditPanel : public QWidget {
    Q_OBJECT
public:
    EditPanel(Program& program, QWidget* owner);

    QPushButton* cmdNEW = nullptr;
    QPushButton* cmdADD = nullptr;
    QPushButton* cmdDISK = nullptr;
    QPushButton* cmdUP = nullptr;
    QPushButton* cmdWRITE = nullptr;
    QPushButton* cmdDOWN = nullptr;
    QPushButton* cmdDELETE = nullptr;
    QPushButton* cmdCLOSE = nullptr;
    QPushButton* Command1 = nullptr;  // focus sink outside the visible area
    QPushButton* cmdINFO = nullptr;   // outside the visible area, always disabled
    QLabel* lblOUT = nullptr;         // scratch text of the write-out, never seen

    // Outer size, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const;

    // The Load event (with the main window's).
    void load();
    // cmdEDIT on the main window: opens the panel against the main window's
    // right edge.
    void on_cmdEDIT_clicked();
    void on_cmdCLOSE_clicked();
    void on_cmdDISK_clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Program& prog_;
};

// Enables the track commands (delete, write out, up, down) from the state:
// all off unless the active track's row is lit and nothing plays; up not for
// the first row, down not for the last.
void updateEditCommands();

}  // namespace mivola
