#pragma once

#include "cpu/cycle.h"
#include "cpu/machine.h"
#include "files/document.h"
#include "ui/viewsettings.h"

#include <QMainWindow>
#include <QSize>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

class QAction;
class QMessageBox;
class QLabel;
class QMenu;
class QPushButton;

namespace kestrix {

class CellEdit;
class CellExitWatcher;
class Diagram;
class FieldTips;
class PracticeWindow;
class TraceWindow;

// The main window: the processor's diagram with every register and memory cell, Run and Step,
// and the File, Edit and Help menus. It owns the one machine and the document, and it is the
// front end of every run and the modal side of every document command.
class TForm1 : public QMainWindow, public CycleFrontEnd, public DocumentUi {
    Q_OBJECT

public:
    // FormCreate: a new, unchanged program in a machine of "00000000" texts.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    MachineState& machine() { return state_; }
    Document& document() { return document_; }
    // Every run and step is traced there; the Trace command shows it.
    TraceWindow& traceWindow() { return *trace_; }
    // View > Practice shows it, on a copy of the program.
    PracticeWindow& practiceWindow() { return *practice_; }
    // View > Zoom: the window and the aids at this zoom in percent.
    int zoom() const { return view_.zoomPercent; }

    // Opens a program file as File, Open does once its dialog has given the path.
    void openProgram(const QString& path);

    // CycleFrontEnd
    bool stepmode() override;
    void showstep(std::string_view message) override;

    // DocumentUi
    bool askSaveChanges() override;
    std::optional<QString> chooseFile(FileDialogKind kind, const QString& name) override;
    void showNotice(std::string_view text) override;

signals:
    // The Help menu's windows belong to the application, not to this window.
    void referenceRequested();
    void aboutRequested();
    // The aids follow the window's zoom, in percent.
    void zoomChanged(int percent);

protected:
    // FormClose: the save question; a save that fails keeps the window open. A close that goes
    // on ends the application, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;
    // Enter on a control that is no button presses Run, the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class RunControls;

    void buildDiagram();
    void buildMenus();
    void buildExamplesMenu(QMenu& file);

    // Every handler runs through here: a failure that ends the command is reported, never
    // passed on to the event loop.
    template <class Command> bool command(Command&& body);

    void runbtnClick();
    void stepbtnClick();
    void startRun(bool stepping);
    // The processor has failed: the state it left, the red boxes, the crash save, the message,
    // and the application ends.
    void crash(std::string_view message);
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Exit1Click();
    void Copy1Click();
    void Paste1Click();
    void MachineCodeReference1Click();
    void OnlineManual1Click();
    void About1Click();
    void Trace1Click();
    void Practice1Click();
    void SafePaths1Click();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ZoomReset1Click();
    // The diagram, its fields and the buttons at the zoom of view_; the window's size follows.
    void applyZoom(int percent);
    void m0Exit();

    // Shows the registers' current texts; the cells show theirs as they change, or during a run
    // when showFields is next called.
    void showRegisters();
    void showCell(int cell);
    void showFields();
    CellEdit* focusedCell() const;

    MachineState state_;
    Document document_;

    Diagram* diagram_ = nullptr;
    std::array<QLabel*, registerCount> registerFields_{};
    std::array<QSize, 256> wordFieldSizes_{}; // a register field's size for each normal word
    std::array<CellEdit*, cellCount> cells_{};
    QPushButton* runbtn_ = nullptr;
    QPushButton* stepbtn_ = nullptr;
    QAction* New1_ = nullptr;
    QAction* Open1_ = nullptr;
    QAction* ZoomIn1_ = nullptr;
    QAction* ZoomOut1_ = nullptr;
    QAction* SafePaths1_ = nullptr;
    ViewChoices view_;  // the View menu's choices, as saved
    QSize buttonIcons_; // the buttons' glyph size at 100 %
    CellExitWatcher* cellExitWatcher_ = nullptr;
    FieldTips* fieldTips_ = nullptr; // what each field's word means, as its tooltip

    MachineState::Subscription cellView_; // shows every cell write in its field
    bool cellsShownLater_ = false;        // during a run: cell writes wait for showFields
    unsigned staleCells_ = 0;             // one bit per cell whose field shows an older text
    std::unique_ptr<TraceWindow> trace_;
    std::unique_ptr<PracticeWindow> practice_;
    std::unique_ptr<QMessageBox> stepBox_; // the step messages of the running Step run
};

} // namespace kestrix
