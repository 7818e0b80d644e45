#include "mainwindow.h"

#include "celledit.h"
#include "cpu/cellcheck.h"
#include "cpu/registers.h"
#include "diagram.h"
#include "errorreport.h"
#include "fixedwindow.h"
#include "fonts.h"
#include "maker.h"
#include "resources.h"
#include "ui/examples.h"
#include "ui/fieldtips.h"
#include "ui/latin1.h"
#include "ui/messagebox.h"
#include "ui/practicewindow.h"
#include "ui/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace kestrix {

namespace {

void writeCell(MachineState& state, int cell, const QString& text) {
    state.setCell(cell, latin1Bytes(text));
}

// A step message: the plain notice with OK, placed beside the main window so that the learner
// sees the whole diagram behind it, and wide enough for its title to show whole in a window
// manager's title bar.
class StepMessage : public MessageBox {
public:
    StepMessage(const QString& text, QWidget& window)
        : MessageBox({.title = titleText(), .text = text}, &window), window_(window) {
        // It holds the main window; the Trace window, which no window owns, stays free for
        // looking back over the run's rows meanwhile (the main window's shortcuts stay held).
        setWindowModality(Qt::WindowModal);
        // The box works out its own width whenever its layout changes; a button row this wide
        // makes that width room enough for the title.
        if (auto* buttons = findChild<QDialogButtonBox*>()) {
            const QMargins margins = layout()->contentsMargins();
            buttons->setMinimumWidth(titleBarWidth(windowTitle()) - margins.left() -
                                     margins.right());
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its size and its place over the window here; it reaches the screen after.
        MessageBox::showEvent(event);
        placeWindow(*this, &window_);
    }

private:
    // A window manager draws the title in a font of its own, bold and often larger than the
    // application's (openbox: sans 8 pt bold, Qt's default 9 pt regular), between its buttons:
    // a window icon and three buttons (openbox, Xfwm), or three and a menu (KWin), each about a
    // line and a half square, with margins. Measured in the larger of the platform's title font
    // and the application font, bold, a quarter larger again, with room for six such buttons.
    static int titleBarWidth(const QString& title) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        const QFont application = QApplication::font();
        if (QFontInfo(font).pixelSize() < QFontInfo(application).pixelSize()) {
            font = application;
        }
        font.setPixelSize(QFontInfo(font).pixelSize() * 5 / 4);
        font.setBold(true);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(title) + 9 * metrics.height();
    }

    QWidget& window_;
};

// One image of a button glyph; the colour of its bottom-left pixel is transparent.
QPixmap glyphImage(const QString& name) {
    QImage image = resourceImage(name).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return {};
    }
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == key) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return QPixmap::fromImage(image);
}

// A glyph of two 16 x 16 images: one for the normal state, a greyed one for the disabled state.
// Each also has a 32 x 32 drawing ("run@2x.xpm"), taken on screens of twice the pixel density.
QIcon glyph(const QString& normal, const QString& disabled) {
    QIcon icon;
    for (const QString& suffix : {QStringLiteral(".xpm"), QStringLiteral("@2x.xpm")}) {
        icon.addPixmap(glyphImage(normal + suffix), QIcon::Normal);
        icon.addPixmap(glyphImage(disabled + suffix), QIcon::Disabled);
    }
    return icon;
}

} // namespace

// A run's controls: the run disables them in its order and gets all four back, enabled in the
// fixed order, however it ends. While the run goes on, nobody can look at the fields but through
// a step message or the crash routine, which bring them up to date first; so a cell the run
// changes is shown once, not at every store. The registers and cells are shown as the run left
// them before anything else happens, such as the error report of a failed run.
class TForm1::RunControls {
public:
    RunControls(TForm1& window, bool stepping) : w_(window) {
        w_.cellsShownLater_ = true;
        // A disabled button passes its focus on to the next control, which could be a cell. Keep
        // the focus with the button instead, so the run moves no focus and checks no cell.
        QWidget* focus = w_.focusWidget();
        if (focus == w_.runbtn_ || (!stepping && focus == w_.stepbtn_)) {
            refocus_ = focus;
            focus->clearFocus();
        }
        if (!stepping) {
            w_.stepbtn_->setEnabled(false);
        }
        w_.runbtn_->setEnabled(false);
        w_.New1_->setEnabled(false);
        w_.Open1_->setEnabled(false);
    }
    ~RunControls() {
        w_.stepBox_.reset();
        w_.cellsShownLater_ = false;
        w_.showFields();
        w_.stepbtn_->setEnabled(true);
        w_.runbtn_->setEnabled(true);
        w_.New1_->setEnabled(true);
        w_.Open1_->setEnabled(true);
        if (refocus_ != nullptr && w_.focusWidget() == nullptr) {
            refocus_->setFocus(Qt::OtherFocusReason);
        }
    }
    RunControls(const RunControls&) = delete;
    RunControls& operator=(const RunControls&) = delete;

private:
    TForm1& w_;
    QPointer<QWidget> refocus_;
};

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), document_(state_, *this), trace_(std::make_unique<TraceWindow>()),
      practice_(std::make_unique<PracticeWindow>()) {
    view_ = loadViewChoices();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(titleText());
    setWindowIcon(applicationIcon());
    // Close box only: no minimise or maximise box, and a size the user cannot change.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());

    fieldTips_ = new FieldTips(this);
    buildDiagram();
    buildMenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(this, &TForm1::zoomChanged, trace_.get(),
            [this](int z) { trace_->setFont(windowFont(z)); });
    connect(this, &TForm1::zoomChanged, practice_.get(), &PracticeWindow::setZoom);
    applyZoom(view_.zoomPercent);

    // The fields are views of the machine: a write of the machine shows at once, or during a
    // run at the next moment the user can see it.
    cellView_ = state_.onCellChanged([this](int cell) {
        if (cellsShownLater_) {
            staleCells_ |= 1U << cell;
        } else {
            showCell(cell);
        }
    });
    cellExitWatcher_ = new CellExitWatcher(this, cells_, [this] { m0Exit(); });
}

TForm1::~TForm1() {
    // The children outlive the machine; nothing may check cells while they go.
    delete cellExitWatcher_;
}

void TForm1::buildDiagram() {
    diagram_ = new Diagram(this);
    setCentralWidget(diagram_);

    for (const DiagramItem& item : diagramItems) {
        if (item.kind != DiagramKind::field) {
            continue;
        }
        auto* label = new QLabel(diagram_);
        label->setObjectName(latin1(item.name));
        // A screen reader reads the unit as the name, and the value as the description.
        label->setAccessibleName(latin1(item.text));
        label->setTextFormat(Qt::PlainText);
        label->setFont(windowFont());
        // On its unit box, not on the button face that the window's background role would give.
        label->setForegroundRole(QPalette::WindowText);
        QPalette look = label->palette();
        look.setColor(QPalette::WindowText, toQt(unitTextColour));
        label->setPalette(look);
        label->move(toQt(item.rect).topLeft());
        registerFields_.at(static_cast<std::size_t>(item.reg)) = label;
    }
    showRegisters();

    runbtn_ = new QPushButton(QStringLiteral("&Run"), diagram_);
    runbtn_->setObjectName(QStringLiteral("runbtn"));
    runbtn_->setGeometry(toQt(runButtonRect));
    runbtn_->setIcon(glyph(QStringLiteral("run"), QStringLiteral("run-disabled")));
    stepbtn_ = new QPushButton(QStringLiteral("&Step"), diagram_);
    stepbtn_->setObjectName(QStringLiteral("stepbtn"));
    stepbtn_->setGeometry(toQt(stepButtonRect));
    stepbtn_->setIcon(glyph(QStringLiteral("step"), QStringLiteral("step-disabled")));
    for (QPushButton* button : {runbtn_, stepbtn_}) {
        button->setAutoDefault(true); // Enter presses the button that has the focus
    }
    buttonIcons_ = runbtn_->iconSize();
    connect(runbtn_, &QPushButton::clicked, this, &TForm1::runbtnClick);
    connect(stepbtn_, &QPushButton::clicked, this, &TForm1::stepbtnClick);

    for (int i = 0; i < cellCount; ++i) {
        auto* cell = new CellEdit(diagram_);
        cell->setObjectName(latin1(cellKeys.at(static_cast<std::size_t>(i))));
        cell->setAccessibleName(QStringLiteral("Memory cell ") + latin1(cellAddress(i)));
        cell->setFont(windowFont());
        cell->setGeometry(toQt(cellRect(i)));
        connect(cell, &QLineEdit::textChanged, fieldTips_,
                [this, cell] { fieldTips_->textChanged(*cell, WordField::cell); });
        cell->showText(latin1(state_.cell(i)));
        // Typing is the cell's value at once; the machine tells the document.
        connect(cell, &CellEdit::cellEdited, this,
                [this, i](const QString& text) { writeCell(state_, i, text); });
        cells_.at(static_cast<std::size_t>(i)) = cell;
    }

    setTabOrder(runbtn_, stepbtn_);
    setTabOrder(stepbtn_, cells_.front());
    for (std::size_t i = 1; i < cells_.size(); ++i) {
        setTabOrder(cells_.at(i - 1), cells_.at(i));
    }
}

void TForm1::buildMenus() {
    const auto menu = [this](const QString& title, const QString& name) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(name);
        return m;
    };
    const auto item = [this](QMenu* m, const QString& caption, const QString& name,
                             void (TForm1::*handler)(), const QKeySequence& shortcut = {}) {
        QAction* action = m->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            // Also while the reference window has the focus.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto separator = [](QMenu* m, const QString& name) {
        m->addSeparator()->setObjectName(name);
    };

    QMenu* file = menu(QStringLiteral("&File"), QStringLiteral("File1"));
    New1_ = item(file, QStringLiteral("&New Program"), QStringLiteral("New1"), &TForm1::New1Click);
    separator(file, QStringLiteral("N3"));
    Open1_ = item(file, QStringLiteral("&Open Program..."), QStringLiteral("Open1"),
                  &TForm1::Open1Click);
    buildExamplesMenu(*file);
    separator(file, QStringLiteral("N2"));
    item(file, QStringLiteral("&Save Program"), QStringLiteral("Save1"), &TForm1::Save1Click);
    item(file, QStringLiteral("Save Program &As ..."), QStringLiteral("SaveAs1"),
         &TForm1::SaveAs1Click);
    separator(file, QStringLiteral("N1"));
    item(file, QStringLiteral("E&xit"), QStringLiteral("Exit1"), &TForm1::Exit1Click);

    QMenu* edit = menu(QStringLiteral("&Edit"), QStringLiteral("Edit1"));
    item(edit, QStringLiteral("&Copy"), QStringLiteral("Copy1"), &TForm1::Copy1Click,
         QKeySequence(Qt::CTRL | Qt::Key_C));
    item(edit, QStringLiteral("&Paste"), QStringLiteral("Paste1"), &TForm1::Paste1Click,
         QKeySequence(Qt::CTRL | Qt::Key_V));

    QMenu* view = menu(QStringLiteral("&View"), QStringLiteral("View1"));
    item(view, QStringLiteral("&Trace"), QStringLiteral("Trace1"), &TForm1::Trace1Click,
         QKeySequence(Qt::CTRL | Qt::Key_T));
    item(view, QStringLiteral("&Practice"), QStringLiteral("Practice1"), &TForm1::Practice1Click,
         QKeySequence(Qt::CTRL | Qt::Key_P));
    separator(view, QStringLiteral("N5"));
    ZoomIn1_ = item(view, QStringLiteral("Zoom &In"), QStringLiteral("ZoomIn1"),
                    &TForm1::ZoomIn1Click, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Ctrl+= as well: the plus sign shares its key with "=" on most keyboards.
    ZoomIn1_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1_ = item(view, QStringLiteral("Zoom &Out"), QStringLiteral("ZoomOut1"),
                     &TForm1::ZoomOut1Click, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    item(view, QStringLiteral("&Actual Size"), QStringLiteral("ZoomReset1"),
         &TForm1::ZoomReset1Click, QKeySequence(Qt::CTRL | Qt::Key_0));
    separator(view, QStringLiteral("N6"));
    SafePaths1_ = item(view, QStringLiteral("Colour-Blind &Safe Paths"),
                       QStringLiteral("SafePaths1"), &TForm1::SafePaths1Click);
    SafePaths1_->setCheckable(true);
    SafePaths1_->setChecked(view_.pathLook == PathLook::safe);
    diagram_->setPathLook(view_.pathLook);

    QMenu* help = menu(QStringLiteral("&Help"), QStringLiteral("Help1"));
    item(help, QStringLiteral("&Machine Code Reference"), QStringLiteral("MachineCodeReference1"),
         &TForm1::MachineCodeReference1Click, QKeySequence(Qt::Key_F1));
    item(help, QStringLiteral("&Online Manual"), QStringLiteral("OnlineManual1"),
         &TForm1::OnlineManual1Click);
    separator(help, QStringLiteral("N4"));
    item(help, QStringLiteral("&About"), QStringLiteral("About1"), &TForm1::About1Click);
}

// File > Open Example: the bundled examples by title. Like Open, it is out of use during a run.
// The list is read when the submenu first opens, which keeps the task files out of the start-up.
void TForm1::buildExamplesMenu(QMenu& file) {
    QMenu* examples = file.addMenu(QStringLiteral("Open &Example"));
    examples->setObjectName(QStringLiteral("OpenExample1"));
    connect(examples, &QMenu::aboutToShow, this, [this, examples] {
        if (!examples->isEmpty()) {
            return;
        }
        for (const Example& example : bundledExamples()) {
            QString caption = example.title;
            QAction* action =
                examples->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
            action->setObjectName(QStringLiteral("Example_") +
                                  QFileInfo(example.path).completeBaseName());
            connect(action, &QAction::triggered, this, [this, path = example.path] {
                command([this, &path] { document_.openExample(path); });
            });
        }
    });
    connect(Open1_, &QAction::enabledChanged, examples->menuAction(), &QAction::setEnabled);
}

template <class Command> bool TForm1::command(Command&& body) {
    return reportFailures(this, std::forward<Command>(body));
}

void TForm1::showRegisters() {
    for (std::size_t i = 0; i < registerFields_.size(); ++i) {
        QLabel* field = registerFields_.at(i);
        const Word& word = state_.word(static_cast<Register>(i));
        const QString text = latin1(word.text());
        if (field->text() == text) {
            continue;
        }
        field->setText(text);
        // A screen reader reads the value in the description, which the tooltip's reading of
        // the word soon extends.
        field->setAccessibleDescription(text);
        fieldTips_->textChanged(*field, registerNames.at(i).field);
        if (!word.isNormal()) {
            field->adjustSize();
            continue;
        }
        // Sizing a label to its text lays the text out, which costs more than all else between
        // two step messages. The fields share one font, so a word's size is worked out once.
        QSize& size = wordFieldSizes_.at(static_cast<std::size_t>(word.value()));
        if (size.isValid()) {
            field->resize(size);
        } else {
            field->adjustSize();
            size = field->size();
        }
    }
}

void TForm1::showCell(int cell) {
    cells_.at(static_cast<std::size_t>(cell))->showText(latin1(state_.cell(cell)));
}

void TForm1::showFields() {
    showRegisters();
    for (int cell = 0; cell < cellCount; ++cell) {
        if ((staleCells_ & (1U << cell)) != 0) {
            showCell(cell);
        }
    }
    staleCells_ = 0;
}

CellEdit* TForm1::focusedCell() const {
    for (CellEdit* cell : cells_) {
        if (cell->hasFocus()) {
            return cell;
        }
    }
    return nullptr;
}

// The Run and Step commands differ only in the Step button: left enabled, it puts the cycle
// into step mode.
void TForm1::startRun(bool stepping) {
    RunResult result;
    {
        const RunControls controls(*this, stepping);
        TraceFeed trace(trace_->table(), state_, stepping);
        result = run(state_, *this, &trace);
        // The trace has the run's last row and its end before the crash routine's message.
        trace.finish(result);
        if (result.end == RunEnd::crash) {
            crash(result.message);
        }
    }
    // A division by zero is reported as a failed command is: once the controls and the fields
    // are back.
    if (result.end == RunEnd::divisionError) {
        reportError(this, latin1(result.message));
    }
}

void TForm1::runbtnClick() {
    command([this] { startRun(false); });
}

void TForm1::stepbtnClick() {
    command([this] { startRun(true); });
}

bool TForm1::stepmode() {
    return stepbtn_->isEnabled();
}

void TForm1::showstep(std::string_view message) {
    showFields(); // the box shows over the state of this moment
    // One box serves every message of a Step run: building a message box costs many times more
    // than showing one again, and each showing has its own text, place, focus and modality.
    if (stepBox_ == nullptr) {
        stepBox_ = std::make_unique<StepMessage>(latin1(message), *this);
    } else {
        stepBox_->setText(latin1(message));
    }
    stepBox_->exec();
}

void TForm1::crash(std::string_view message) {
    showFields(); // the state at the crash, under the red boxes and the message
    diagram_->setBoxFill(toQt(crashedColour));
    const QString path = document_.crashSave();
    const QString text = QStringLiteral("Your CPU has crashed, returning error message: \"") +
                         latin1(message) + QStringLiteral("\" Your program was saved to ") +
                         QDir::toNativeSeparators(path) + QLatin1Char('.');
    showMessageBox(this,
                   {.icon = QMessageBox::Critical, .title = QStringLiteral("Error"), .text = text});
    // Nothing left to ask: the application ends once the running command has returned.
    close();
}

bool TForm1::askSaveChanges() {
    return showMessageBox(this, {.icon = QMessageBox::Question,
                                 .title = QStringLiteral("Confirm"),
                                 .text = latin1(saveChangesQuestion),
                                 .buttons = QMessageBox::Yes | QMessageBox::No,
                                 .defaultButton = QMessageBox::Yes,
                                 .escapeButton = QMessageBox::No}) == QMessageBox::Yes;
}

std::optional<QString> TForm1::chooseFile(FileDialogKind kind, const QString& name) {
    const FileDialogSettings settings = fileDialogSettings(kind);
    // Qt's own dialog behaves the same on every desktop.
    QFileDialog dialog(this, settings.title, settings.directory, settings.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the patterns stay, unshown
    dialog.setAcceptMode(kind == FileDialogKind::open ? QFileDialog::AcceptOpen
                                                      : QFileDialog::AcceptSave);
    dialog.setFileMode(settings.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmOverwrite);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!name.isEmpty()) {
        dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

void TForm1::showNotice(std::string_view text) {
    showMessageBox(this, {.title = titleText(), .text = latin1(text)});
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!command([this] { document_.close(); })) {
        event->ignore(); // the save failed: the program stays
        return;
    }
    event->accept();
    // The reference window may still be open; the application ends with this window anyway.
    QCoreApplication::quit();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        runbtn_->click(); // the focus stays where it is
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::New1Click() {
    command([this] { document_.newProgram(); });
}

void TForm1::Open1Click() {
    command([this] { document_.open(); });
}

void TForm1::openProgram(const QString& path) {
    command([this, &path] { document_.openFile(path); });
}

void TForm1::Save1Click() {
    command([this] { document_.save(); });
}

void TForm1::SaveAs1Click() {
    command([this] { document_.saveAs(); });
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::Copy1Click() {
    if (CellEdit* cell = focusedCell()) {
        cell->copy();
    }
}

void TForm1::Paste1Click() {
    if (CellEdit* cell = focusedCell()) {
        command([cell] { cell->pasteLimited(); });
    }
}

void TForm1::MachineCodeReference1Click() {
    emit referenceRequested();
}

void TForm1::OnlineManual1Click() {
    // Nothing to report when no browser opens.
    QDesktopServices::openUrl(manualUrl(buildMaker(), QCoreApplication::applicationDirPath()));
}

void TForm1::About1Click() {
    emit aboutRequested();
}

void TForm1::Trace1Click() {
    trace_->showTrace(*this);
}

// A practice on a copy of the cells as they are: the machine, the document and its changed mark
// stay as they were.
void TForm1::Practice1Click() {
    command([this] {
        ProgramCells cells;
        for (int i = 0; i < cellCount; ++i) {
            cells.at(static_cast<std::size_t>(i)) = WordText(state_.cell(i));
        }
        practice_->startPractice(cells, QFileInfo(document_.filename()).fileName(), *this);
    });
}

void TForm1::SafePaths1Click() {
    view_.pathLook = SafePaths1_->isChecked() ? PathLook::safe : PathLook::described;
    diagram_->setPathLook(view_.pathLook);
    saveViewChoices(view_);
}

void TForm1::ZoomIn1Click() {
    applyZoom(zoomStepAfter(view_.zoomPercent, 1));
}

void TForm1::ZoomOut1Click() {
    applyZoom(zoomStepAfter(view_.zoomPercent, -1));
}

void TForm1::ZoomReset1Click() {
    applyZoom(zoomSteps.front());
}

void TForm1::applyZoom(int percent) {
    const bool changed = percent != view_.zoomPercent;
    view_.zoomPercent = percent;
    // Every place and size comes from the layout times the zoom, and every font by its pixel
    // size, so that each step is as sharp as the diagram at 100 %.
    const QFont font = windowFont(percent);
    setFont(font);
    diagram_->setZoom(percent);
    for (const DiagramItem& item : diagramItems) {
        if (item.kind == DiagramKind::field) {
            QLabel* field = registerFields_.at(static_cast<std::size_t>(item.reg));
            field->setFont(font);
            field->move(toQt(item.rect, percent).topLeft());
            field->adjustSize();
        }
    }
    wordFieldSizes_.fill(QSize()); // sized in the font of another zoom
    for (int i = 0; i < cellCount; ++i) {
        CellEdit* cell = cells_.at(static_cast<std::size_t>(i));
        cell->setFont(font);
        cell->setGeometry(toQt(cellRect(i), percent));
    }
    runbtn_->setGeometry(toQt(runButtonRect, percent));
    stepbtn_->setGeometry(toQt(stepButtonRect, percent));
    for (QPushButton* button : {runbtn_, stepbtn_}) {
        button->setIconSize(
            QSize(zoomed(buttonIcons_.width(), percent), zoomed(buttonIcons_.height(), percent)));
    }
    ZoomIn1_->setEnabled(percent != zoomSteps.back());
    ZoomOut1_->setEnabled(percent != zoomSteps.front());
    layout()->activate(); // the window takes its new fixed size now
    if (changed) {
        saveViewChoices(view_);
    }
    emit zoomChanged(percent);
}

void TForm1::m0Exit() {
    command([this] { checkCells(state_); });
}

} // namespace kestrix
