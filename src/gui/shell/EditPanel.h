#pragma once
// The edit panel: a small tool window against the main window's right edge
// with the commands that change disks. It is loaded once, hidden, with the
// main window and is afterwards only shown and hidden.
//
// The panel owns its buttons; the disk operations learn of their clicks
// through its signals and enable them through setEnabled(EditCommand, …).

#include <QWidget>

class QLabel;
class QPushButton;

namespace mivola {

class Program;

// The panel's commands that other parts enable and disable.
enum class EditCommand { New, Add, Up, WriteOut, Down, Delete };

class EditPanel : public QWidget {
    Q_OBJECT
public:
    EditPanel(Program& program, QWidget* owner);

    // Outer size, frame included (see platform::kFrameHeight).
    int outerWidth() const;
    int outerHeight() const;

    // The Load event (with the main window's).
    void load();
    // cmdEDIT on the main window: opens the panel against the main window's
    // right edge.
    void openBesideMainWindow();

    void setEnabled(EditCommand command, bool enabled);
    bool isEnabled(EditCommand command) const;
    using QWidget::isEnabled;
    using QWidget::setEnabled;
    // cmdDISK names what it does next: hide the list (shown) or show it.
    void showListButtonText(bool listShown);
    // Moves the keyboard focus to the unseen Command1, as every command of
    // the panel does first.
    void focusSink();
    // The write-out keeps the stored name it offers in the unseen lblOUT.
    void setScratchText(const QString& text);

signals:
    void cmdNEWClicked();
    void cmdADDClicked();
    void cmdUPClicked();
    void cmdDOWNClicked();
    void cmdWRITEClicked();
    void cmdDELETEClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void on_cmdCLOSE_clicked();
    void on_cmdDISK_clicked();
    QPushButton* commandButton(EditCommand command) const;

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

    Program& prog_;
};

// Enables the track commands (delete, write out, up, down) from the state:
// all off unless the active track's row is lit and nothing plays; up not for
// the first row, down not for the last.
void updateEditCommands(Program& p);

}  // namespace mivola
