// The Trace window beside the real main window: what the runs did, row by row, its commands and
// its export, compared with kestrix-check's trace of the same program.
#include "cpu/registers.h"
#include "files/programfile.h"
#include "modalscript.h"
#include "trace/trace.h"
#include "ui/fieldtips.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "ui/tracewindow.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using kestrix::MachineState;
using kestrix::TraceFormat;
using kestrix::TraceTable;
using kestrix::TraceWindow;
using kestrix::WordField;
using kestrix::test::DesktopPalette;
using kestrix::test::endsApplication;
using kestrix::test::fileBytes;
using kestrix::test::ModalScript;
using kestrix::test::typicalProgram;
using kestrix::test::WindowFixture;

namespace {

QString examplesFolder() {
    return QStringLiteral(KESTRIX_SOURCE_DIR "/examples");
}

// The length is passed explicitly, so a zero byte inside the text would not cut the copy short.
// QByteArray counts in signed qsizetype, hence the cast.
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// One row of the trace table as the learner reads it: each column's text, with "*" before a text
// that is marked as changed against the row before.
QStringList rowTexts(const TraceTable& table, const QModelIndex& run, int row) {
    // Works from the model's roles alone, so a row can be read whether or not the Trace window is
    // shown.
    QStringList texts;
    for (int column = 0; column < table.columnCount(run); ++column) {
        const QModelIndex index = table.index(row, column, run);
        const QString text = index.data().toString();
        // An empty text that is marked as changed becomes "*", so the trimming below cannot hide a
        // false mark.
        texts << (index.data(TraceTable::changedRole).toBool() ? QLatin1Char('*') + text : text);
    }
    // Only trailing empties go, so the texts that remain keep their column positions. An
    // instruction that changed no cell gives 11 texts, STORE with its change gives 12, and the row
    // telling how the run ended gives one.
    while (!texts.isEmpty() && texts.constLast().isEmpty()) {
        texts.removeLast();
    }
    return texts;
}

// A front end for a run without a window: no step messages.
class NoWindow : public kestrix::CycleFrontEnd {
public:
    // With false here and an empty showstep, kestrix::run goes from the first instruction to the
    // last without waiting for anybody, as the Run button does.
    bool stepmode() override { return false; }
    void showstep(std::string_view) override {}
};

} // namespace

// Lets a TraceFormat travel in a QVariant, which the test data columns need. The macro has to
// stand outside any namespace and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(TraceFormat)

class TestTraceWindow : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and around each row of its data.
    // Tests count on this when they expect their first run to be called "Run 1".
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

    void viewMenuAndTraceCommand();
    void traceNeverTakesTheFocus();
    void shortcutsWorkFromTheTrace();
    void traceAfterTypicalRun();
    void changedTextsStandOut_data();
    void changedTextsStandOut();
    void cellsLookAsTheStyleDrawsThem_data();
    void cellsLookAsTheStyleDrawsThem();
    void stepRowsGrowOnePerMessage();
    void crashRowShownWithCrashText_data();
    void crashRowShownWithCrashText();
    void divisionEndsTheRun();
    void clearEmptiesTheTable();
    void exportWritesTheShownRuns_data();
    void exportWritesTheShownRuns();
    void exportFailureIsReported();
    void keepsTheLastHundredRuns();
    void everyStepNumberShows();
    void copySelectedRows();
    void decimalSwitch();
    void keysStartAtTheNewestRow_data();
    void keysStartAtTheNewestRow();
    void scrollBarShowsWhereTheTableIs();
    void usableDuringAStepMessage();

private:
    TraceWindow& trace() { return window().traceWindow(); }
    TraceTable& table() { return trace().table(); }
    QTreeView* traceView() { return named<QTreeView>(trace(), "traceTable"); }
    // The click is delivered directly, so the run is over when this returns and the caller can
    // read the table at once. A run that puts up a message needs its ModalScript set up
    // beforehand, or nobody answers the box.
    void clickRun() { QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton); }
    // Needs at least one run in the table: with none, the row asked for would be -1. The index is
    // for reading at once, so callers fetch it again after the table has grown.
    QModelIndex lastRun() { return table().index(table().rowCount() - 1, 0); }
    // A failed check in here marks the test as failed but returns only from this helper; the
    // calling test carries on with its next line.
    void showTrace() {
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowActive(&trace()));
    }
    // The examples as the File menu lists them when its Open Example submenu opens.
    QAction* example(const QString& name) {
        // Popping the menu up makes it announce that it is about to show, and that is the moment
        // its entries are listed. It is hidden again at once, and only then is the action looked
        // up by name, such as "Example_ADD".
        auto* examples = named<QMenu>("OpenExample1");
        examples->popup(QPoint(0, 0));
        examples->hide();
        return named<QAction>(qPrintable(QStringLiteral("Example_") + name));
    }
    // The rows of the typical run as the Trace window's Copy writes them.
    static QString copiedHeadings() {
        // This is the heading line alone: twelve names parted by tabs, with a line feed at the
        // end. Tests append the rows they expect to it.
        return QStringLiteral(
            "Step\tCell\tCIR\tInstruction\tPC\tMAR\tMRB\tMWB\tCU\tACCU1\tACCU2\tCell changed\n");
    }
    // Clicks a row of the view as the user does; with Ctrl held it adds the row to the selection.
    void clickRow(const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Scrolling comes first, since a row outside the viewport has no place in it that a click
        // could hit.
        traceView()->scrollTo(index);
        // The click goes to the second column, clear of the first one, where a tree view draws its
        // indentation and branches. A click on a branch would fold the run up instead of selecting
        // the row.
        const QRect rect = traceView()->visualRect(index.siblingAtColumn(TraceTable::cell));
        QTest::mouseClick(traceView()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void activateMain() {
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
};

void TestTraceWindow::viewMenuAndTraceCommand() {
    QStringList menus;
    for (QAction* action : window().menuBar()->actions()) {
        // Each action on the bar is taken to carry a menu; a plain command placed there would give
        // a null pointer here.
        menus << action->menu()->objectName();
    }
    QCOMPARE(menus, (QStringList{"File1", "Edit1", "View1", "Help1"}));
    auto* view = named<QMenu>("View1");
    QCOMPARE(view->title(), QStringLiteral("&View"));
    auto* traceCommand = named<QAction>("Trace1");
    QStringList viewActions;
    for (QAction* action : view->actions()) {
        viewActions << action->objectName();
    }
    // The names are compared in order, so adding, moving or removing an entry of the View menu
    // means changing this list as well.
    QCOMPARE(viewActions, (QStringList{"Trace1", "Practice1", "N5", "ZoomIn1", "ZoomOut1",
                                       "ZoomReset1", "N6", "SafePaths1"}));
    QCOMPARE(view->actions().constFirst(), traceCommand);
    QCOMPARE(traceCommand->text(), QStringLiteral("&Trace"));
    QCOMPARE(traceCommand->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

    QVERIFY(!trace().isVisible());
    showTrace();
    QCOMPARE(trace().objectName(), QStringLiteral("trace"));
    QCOMPARE(trace().windowTitle(), QStringLiteral("Trace - Kestrix : CPU"));
    QVERIFY(!trace().isModal());
    // A second Trace brings the one window to the front again.
    activateMain();
    traceCommand->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&trace()));
    QCOMPARE(QApplication::topLevelWidgets().count(&trace()), 1);
    // Closing it hides it; the next Trace shows it where it was.
    trace().move(trace().pos() + QPoint(7, 5));
    // The position is read back rather than worked out, because a window manager may place the
    // window a little differently from what was asked.
    const QPoint moved = trace().pos();
    trace().close();
    QVERIFY(!trace().isVisible());
    traceCommand->trigger();
    QVERIFY(trace().isVisible());
    QCOMPARE(trace().pos(), moved);
    // The main window still ends the application while it is open.
    QVERIFY(endsApplication([this] { named<QAction>("Exit1")->trigger(); }));
}

void TestTraceWindow::traceNeverTakesTheFocus() {
    showTrace();
    activateMain();
    setCells(typicalProgram);

    // Tab goes round the main window's own controls only.
    for (int i = 0; i < 12; ++i) {
        // The key goes to whichever widget has the focus at that moment, so each press continues
        // from where the last one led. Had the focus entered the Trace window, the next line would
        // fail on that very step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->window(), &window());
    }
    // Twelve Tabs leave the focus on a control that depends on how many there are. Setting it here
    // gives the run a known starting point.
    named<QPushButton>("runbtn")->setFocus();
    clickRun();
    QCOMPARE(QApplication::activeWindow(), &window());
    QCOMPARE(table().rowCount(), 1);

    // Neither the step messages nor the rows they bring activate it.
    QList<QWidget*> activeBehind;
    // The handlers fill a list declared before the script, so it outlives them. They only take
    // notes: a QVERIFY inside a handler would leave it before OK is clicked, and the Step run
    // would go on waiting.
    ModalScript script;
    // The typical program runs four instructions (LOAD, ADD, STORE, STOP) and Step puts up one
    // message before each, so four answers are needed.
    for (int i = 0; i < 4; ++i) {
        script.then([&](QWidget* box) {
            activeBehind << QApplication::activeWindow();
            ModalScript::click(QMessageBox::Ok)(box);
        });
    }
    QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);
    QCOMPARE(script.seen().size(), 4);
    QCOMPARE(table().rowCount(), 2);
    for (QWidget* active : activeBehind) {
        // Only addresses are compared. A noted widget may be a step message that no longer exists,
        // so it must not be dereferenced here.
        QVERIFY(active != &trace());
    }
    QVERIFY(QApplication::activeWindow() != &trace());
}

void TestTraceWindow::shortcutsWorkFromTheTrace() {
    showTrace();
    traceView()->setFocus();
    QCOMPARE(QApplication::focusWidget(), traceView());
    // A valid eight-digit word is on the clipboard, so that a paste which did reach a cell would
    // alter the document and show up below.
    QGuiApplication::clipboard()->setText(QStringLiteral("11111111"));
    // The spies are connected before the first key press, since they count only what is triggered
    // after that.
    QSignalSpy references(named<QAction>("MachineCodeReference1"), &QAction::triggered);
    QSignalSpy copies(named<QAction>("Copy1"), &QAction::triggered);
    QSignalSpy pastes(named<QAction>("Paste1"), &QAction::triggered);
    QSignalSpy traces(named<QAction>("Trace1"), &QAction::triggered);
    // No run has been made, so the table has no rows to select and Ctrl+C falls to the main
    // window's Copy. With rows selected the Trace window would take the key itself, as
    // copySelectedRows shows.
    QTest::keyClick(traceView(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(traceView(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(traceView(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(pastes.size(), 1);
    QCOMPARE(traces.size(), 1);
    QVERIFY(!window().document().changed()); // no cell had the focus: nothing was pasted
    QTest::keyClick(traceView(), Qt::Key_F1);
    QCOMPARE(references.size(), 1);
    QVERIFY(program().referenceWindow().isVisible());
}

void TestTraceWindow::traceAfterTypicalRun() {
    setCells(typicalProgram);
    clickRun();

    QCOMPARE(table().rowCount(), 1);
    const QModelIndex run = table().index(0, 0);
    QCOMPARE(run.data().toString(), QStringLiteral("Run 1"));
    // Four instructions and the closing row that tells how the run ended.
    QCOMPARE(table().rowCount(run), 5);
    // Against the row before; the first row against the registers as the run found them.
    const QList<QStringList> expected = {
        {"1", "0000", "*00000110", "LOAD", "*00000001", "*00000110", "*00000011", "00000000",
         "00000000", "*00000011", "00000000"},
        {"2", "0001", "*00010111", "ADD", "*00000010", "*00000111", "*00000100", "00000000",
         "*00000001", "*00000111", "*00000100"},
        {"3", "0010", "*00100101", "STORE", "*00000011", "*00000101", "*00100101", "*00000111",
         "*00000010", "00000111", "00000100", "*0101: 00000000 -> 00000111"},
        {"4", "0011", "*11110000", "STOP", "*00000100", "*00000011", "*11110000", "00000111",
         "*00001111", "00000111", "00000100"},
        {"STOP ended the run after 4 instructions and 0 jumps."},
    };
    // LOAD 6 fetches 3 into ACCU1, ADD 7 fetches 4 into ACCU2 and leaves 3 + 4 = 7 in ACCU1, and
    // STORE 5 carries the 7 through MWB into cell 5. In the first row MWB, CU and ACCU2 bear no
    // mark, because they held 00000000 before the run too.
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(rowTexts(table(), run, row), expected.at(row));
    }
    QVERIFY(table().isEndRow(table().index(4, 0, run)));

    // Marked by weight as well as by colour, and said to a screen reader.
    const QModelIndex changed = table().index(0, TraceTable::pc, run);
    // MWB still holds zeros in the LOAD row, so it stands for an unmarked text. It gives no font
    // at all, which leaves the view's own font in force.
    const QModelIndex same = table().index(0, TraceTable::mwb, run);
    QVERIFY(changed.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!same.data(Qt::FontRole).isValid());
    QCOMPARE(changed.data(Qt::ForegroundRole).value<QColor>(),
             kestrix::traceChangeColour(QApplication::palette()));
    // ... with what its tooltip reads.
    QCOMPARE(changed.data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("changed\n") +
                 QString::fromStdString(kestrix::wordTip("00000001", WordField::number)));
    // A register's word reads as its field's tooltip does.
    QCOMPARE(table().index(2, TraceTable::mrb, run).data(Qt::ToolTipRole).toString(),
             kestrix::richToolTip(kestrix::wordTip("00100101", WordField::instruction)));

    // The second run starts from what the first left: only what differs from it is marked.
    clickRun();
    const QModelIndex second = table().index(1, 0);
    QCOMPARE(second.data().toString(), QStringLiteral("Run 2"));
    // MWB and ACCU2 still hold the 7 and the 4 from the first run, so they are not marked. CU goes
    // from the 00001111 of STOP to 00000000 and ACCU1 from 7 to 3, so those are.
    QCOMPARE(rowTexts(table(), second, 0),
             (QStringList{"1", "0000", "*00000110", "LOAD", "*00000001", "*00000110", "*00000011",
                          "00000111", "*00000000", "*00000011", "00000100"}));
    // Its STORE writes the text cell 5 holds already: no cell changed.
    QCOMPARE(rowTexts(table(), second, 2),
             (QStringList{"3", "0010", "*00100101", "STORE", "*00000011", "*00000101", "*00100101",
                          "00000111", "*00000010", "00000111", "00000100"}));
}

void TestTraceWindow::changedTextsStandOut_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light palette") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("dark palette") << QColor(32, 32, 32) << QColor(230, 230, 230);
}

void TestTraceWindow::changedTextsStandOut() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QPalette palette = QApplication::palette();
    // Both groups are set because the Trace window may be active or not when it is drawn.
    // AlternateBase is made equal to Base so that every row has the same background, which the
    // pixel counts below take for granted.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, base);
        palette.setColor(group, QPalette::Text, text);
    }
    // The guard has a name so that it lasts to the end of the test; an unnamed one would be gone
    // before the window is drawn.
    const DesktopPalette guard(palette);
    setCells(typicalProgram);
    clickRun();
    showTrace();
    QTreeView* view = traceView();
    // A selected or current row is drawn with a highlight or a focus frame, and those colours
    // would be counted as ink.
    view->clearSelection();
    view->setCurrentIndex({});
    // The viewport is grabbed rather than the whole view, so visualRect and the image share one
    // origin. The two match pixel for pixel only at a device pixel ratio of 1.
    const QImage image = view->viewport()->grab().toImage();
    const QColor marked = kestrix::traceChangeColour(palette);

    // Far apart from the base, whichever it is (contrast as the web's guidelines reckon it).
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double a = luminance(marked) + 0.05;
    const double b = luminance(base) + 0.05;
    // The larger value is divided by the smaller, since the mark is darker than a light base and
    // lighter than a dark one. On white, 1.05 / 4.5 lets the mark's luminance be 0.183 at most. On
    // the grey of 32, whose luminance is about 0.014, it must be at least about 0.24.
    QVERIFY2(std::max(a, b) / std::min(a, b) >= 4.5, qPrintable(marked.name()));

    // Glyph edges blend with the base, so pixels are told apart by their tint: a marked text is
    // tinted as its colour is, a plain one is grey as the text colour is.
    const auto pixels = [&image, view](const QModelIndex& index,
                                       const std::function<bool(const QColor&)>& kind) {
        // Cutting the cell to the image keeps pixelColor within bounds. A cell wholly outside
        // leaves an empty rectangle, for which the loops do nothing and the count is 0.
        const QRect rect = view->visualRect(index) & image.rect();
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                n += kind(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return n;
    };
    const auto tinted = [](const QColor& c) {
        // A grey text blended with a grey base keeps red and blue equal, so the difference stays
        // at 0. The mark's colour must therefore have clearly more red than blue, in both
        // palettes.
        return c.red() - c.blue() > 60;
    };
    const auto ink = [&base](const QColor& c) {
        // Counts pixels well away from the base in grey value: below 207 on white, above 80 on the
        // grey of 32. The faintest glyph edges are left out.
        return std::abs(qGray(c.rgb()) - qGray(base.rgb())) > 48;
    };
    const QModelIndex run = table().index(0, 0);
    const QModelIndex changed = table().index(0, TraceTable::pc, run);
    const QModelIndex same = table().index(0, TraceTable::mwb, run);
    QVERIFY(pixels(changed, tinted) > 0);
    QCOMPARE(pixels(same, tinted), 0);
    // Shows that the plain cell really was drawn. Without this, a blank or hidden cell would also
    // pass the check for no tinted pixels.
    QVERIFY(pixels(same, ink) > 0);
    // Bold: the same kind of word takes more ink marked than plain.
    const QModelIndex markedWord = table().index(0, TraceTable::cir, run);  // 00000110
    // The two words differ only in their last digit, so more ink in the marked one comes from its
    // weight and not from its text. ACCU1 is unmarked in the STORE row because ADD had already put
    // the 7 there.
    const QModelIndex plainWord = table().index(2, TraceTable::accu1, run); // 00000111
    const auto inkOf = [&](const QModelIndex& index) {
        return pixels(index, [&base](const QColor& c) { return c != base; });
    };
    QVERIFY(inkOf(markedWord) > inkOf(plainWord));
}

void TestTraceWindow::cellsLookAsTheStyleDrawsThem_data() {
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<int>("narrowed"); // a column made too narrow for its texts, or -1
    QTest::newRow("binary") << false << -1;
    QTest::newRow("decimal") << true << -1;
    // The enumerator is turned into an int because a data column accepts only values of exactly
    // the type it was declared with.
    QTest::newRow("cut short") << true << int(TraceTable::mar);
}

void TestTraceWindow::cellsLookAsTheStyleDrawsThem() {
    // The table draws its texts from glyphs laid out once: pixel for pixel what the style draws.
    QFETCH(bool, decimal);
    QFETCH(int, narrowed);
    setCells(typicalProgram);
    clickRun();
    showTrace();
    if (decimal) {
        QTest::mouseClick(named<QCheckBox>(trace(), "decimal"), Qt::LeftButton);
    }
    QTreeView* view = traceView();
    if (narrowed >= 0) {
        // Halved after the switch to decimal, so the width that is halved is the one fitted to
        // words with their values. The texts then no longer fit, and the way they are cut short is
        // compared too.
        view->setColumnWidth(narrowed, view->columnWidth(narrowed) / 2);
    }
    const QModelIndex run = lastRun();
    clickRow(table().index(2, 0, run)); // a selected row, and the current one
    // setItemDelegate neither owns nor deletes a delegate, so the table's own one stays alive
    // while the plain one stands in for it.
    QAbstractItemDelegate* own = view->itemDelegate();
    const QImage drawn = view->viewport()->grab().toImage();
    QStyledItemDelegate styled;
    view->setItemDelegate(&styled);
    const QImage byTheStyle = view->viewport()->grab().toImage();
    // Put back before the first comparison: a failed QCOMPARE returns at once, and the view must
    // not be left with a delegate that is a local of this function.
    view->setItemDelegate(own);
    // The instructions' rows (a run's heading and its end are texts across the row).
    for (int row = 0; row < table().rowCount(run) - 1; ++row) {
        const QModelIndex first = table().index(row, 0, run);
        // The first and the last column joined give the whole row, cut to what the image holds, as
        // a row may reach beyond the viewport.
        const QRect rect = view->visualRect(first).united(
                               view->visualRect(first.siblingAtColumn(TraceTable::changed))) &
                           drawn.rect();
        QCOMPARE(drawn.copy(rect), byTheStyle.copy(rect));
    }
}

void TestTraceWindow::stepRowsGrowOnePerMessage() {
    // Earlier runs fill more than the window shows, so the newest row needs scrolling to.
    setCells(typicalProgram);
    // Five runs of four instructions make 30 rows: five headings, twenty instructions and five
    // endings.
    for (int i = 0; i < 5; ++i) {
        clickRun();
    }
    showTrace();
    activateMain();
    QTreeView* view = traceView();
    const auto newestVisible = [this, view] {
        const QModelIndex run = lastRun();
        const int rows = table().rowCount(run);
        // A run that has just begun has no rows yet, so its heading counts as the newest row. That
        // is the case at the first step message.
        const QModelIndex newest = rows > 0 ? table().index(rows - 1, 0, run) : run;
        const QRect shown = view->visualRect(newest);
        return shown.top() >= 0 && shown.bottom() <= view->viewport()->rect().bottom();
    };
    QVERIFY(newestVisible());
    QVERIFY(view->visualRect(table().index(0, 0)).bottom() < 0); // the oldest scrolled away

    // What each handler saw is kept here and compared once the run is over. A failed comparison
    // inside a handler would return before OK is clicked and leave the run waiting.
    struct Seen {
        int rows;
        QStringList newest;
        bool visible;
        bool exampleMenuEnabled;
    };
    QList<Seen> seen;
    ModalScript script;
    for (int i = 0; i < 4; ++i) {
        script.then([&](QWidget* box) {
            // Everything is read before OK is clicked, since OK lets the next instruction run and
            // adds its row.
            const QModelIndex run = lastRun();
            const int rows = table().rowCount(run);
            seen.append({rows, rows > 0 ? rowTexts(table(), run, rows - 1) : QStringList(),
                         newestVisible(), named<QMenu>("OpenExample1")->menuAction()->isEnabled()});
            ModalScript::click(QMessageBox::Ok)(box);
        });
    }
    QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);

    QCOMPARE(script.seen().size(), 4);
    QCOMPARE(table().rowCount(), 6);
    QCOMPARE(lastRun().data().toString(), QStringLiteral("Run 6 (Step)"));
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen.at(i).rows, i); // the rows of the instructions before this message
        QVERIFY(seen.at(i).visible);
        QVERIFY(!seen.at(i).exampleMenuEnabled);
    }
    // Only the first four texts are compared; the registers of this program are checked in
    // traceAfterTypicalRun. The second message comes after LOAD and the fourth after STORE, when
    // STOP has yet to run.
    QCOMPARE(seen.at(1).newest.mid(0, 4), (QStringList{"1", "0000", "*00000110", "LOAD"}));
    QCOMPARE(seen.at(3).newest.mid(0, 4), (QStringList{"3", "0010", "*00100101", "STORE"}));
    QCOMPARE(table().rowCount(lastRun()), 5);
    QVERIFY(newestVisible());
    QVERIFY(named<QMenu>("OpenExample1")->menuAction()->isEnabled());
}

void TestTraceWindow::crashRowShownWithCrashText_data() {
    QTest::addColumn<bool>("stepping");
    QTest::newRow("Run") << false;
    QTest::newRow("Step") << true;
}

void TestTraceWindow::crashRowShownWithCrashText() {
    QFETCH(bool, stepping);
    setCells({"00001000"}); // LOAD 8: no such cell
    showTrace();
    activateMain();
    QList<QStringList> rowsBehind;
    ModalScript script;
    if (stepping) {
        // Step announces the instruction before running it, so its message comes first and the
        // error box second. Run shows the error box alone.
        script.then(ModalScript::click(QMessageBox::Ok));
    }
    script.then([&](QWidget* box) {
        const QModelIndex run = lastRun();
        // The rows are copied while the error box is still open, because answering it ends the
        // application.
        for (int row = 0; row < table().rowCount(run); ++row) {
            rowsBehind << rowTexts(table(), run, row);
        }
        ModalScript::click(QMessageBox::Ok)(box);
    });
    QVERIFY(endsApplication([this, stepping] {
        QTest::mouseClick(named<QPushButton>(stepping ? "stepbtn" : "runbtn"), Qt::LeftButton);
    }));

    QCOMPARE(script.seen().size(), stepping ? 2 : 1);
    QCOMPARE(script.seen().constLast().title, QStringLiteral("Error"));
    // The instruction was fetched, so CIR, MAR and MRB have changed, but the crash came before PC
    // moved on or an operand was read. The failed instruction still has its row and is counted, in
    // the singular.
    QCOMPARE(rowsBehind,
             (QList<QStringList>{{"1", "0000", "*00001000", "LOAD", "00000000", "*00001000",
                                  "*00001000", "00000000", "00000000", "00000000", "00000000"},
                                 {"The processor crashed (Memory address out of range!) after 1 "
                                  "instruction and 0 jumps."}}));
}

void TestTraceWindow::divisionEndsTheRun() {
    // LOAD 2, DIV 3 with cell 3 holding 0: the division's row, then how it ended.
    setCells({"00000010", "01010011", "00000111"});
    ModalScript script;
    // One message, and unlike a crash it does not end the application, so the click needs no
    // endsApplication around it and the table can be read afterwards.
    script.then(ModalScript::click(QMessageBox::Ok));
    clickRun();
    QCOMPARE(script.seen().size(), 1);
    const QModelIndex run = lastRun();
    QCOMPARE(table().rowCount(run), 3);
    QCOMPARE(rowTexts(table(), run, 1).mid(0, 4), (QStringList{"2", "0001", "*01010011", "DIV"}));
    QCOMPARE(rowTexts(table(), run, 2),
             QStringList{"Division by zero ended the run after 2 instructions and 0 jumps."});
}

void TestTraceWindow::clearEmptiesTheTable() {
    setCells(typicalProgram);
    clickRun();
    clickRun();
    showTrace();
    QCOMPARE(table().rowCount(), 2);
    QTest::mouseClick(named<QPushButton>(trace(), "clearbtn"), Qt::LeftButton);
    QCOMPARE(table().rowCount(), 0);
    // The view is asked through its own model as well, so that rows left standing in the window
    // would be noticed.
    QCOMPARE(traceView()->model()->rowCount(), 0);
    // The next run is the first again.
    clickRun();
    QCOMPARE(table().rowCount(), 1);
    QCOMPARE(table().index(0, 0).data().toString(), QStringLiteral("Run 1"));
    QCOMPARE(table().rowCount(table().index(0, 0)), 5);
}

void TestTraceWindow::exportWritesTheShownRuns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<TraceFormat>("format");
    QTest::addColumn<QString>("checkFormat");
    QTest::newRow("CSV") << "trace.csv" << TraceFormat::csv << "csv";
    QTest::newRow("Markdown") << "trace.md" << TraceFormat::markdown << "markdown";
    QTest::newRow("HTML page") << "trace.html" << TraceFormat::html << "html";
}

void TestTraceWindow::exportWritesTheShownRuns() {
    QFETCH(QString, name);
    QFETCH(TraceFormat, format);
    QFETCH(QString, checkFormat);
    // The manual's adding program, from its example, in a fresh window.
    example(QStringLiteral("ADD"))->trigger();
    clickRun();
    showTrace();

    const QString path = home() + QLatin1Char('/') + name;
    // A file left by an earlier test run could pass for the one this export should write.
    QFile::remove(path);
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    QTest::mouseClick(named<QPushButton>(trace(), "exportbtn"), Qt::LeftButton);
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Export Trace"));

    // The same bytes as the writer gives for the same run recorded without a window...
    MachineState fresh;
    // The window ran the ADD example, while this machine is filled from typicalProgram. The bytes
    // can agree only if both hold the same program, so a change to one has to be made in the
    // other.
    for (int i = 0; i < typicalProgram.size(); ++i) {
        fresh.setCell(i, typicalProgram.at(i).toStdString());
    }
    // The recorder is built before the run starts, since the first row is marked against the
    // registers as the run found them. finish then takes the outcome of the run, and only after
    // that is the recording taken out.
    kestrix::TraceRecorder recorder(fresh);
    NoWindow noWindow;
    recorder.finish(kestrix::run(fresh, noWindow, &recorder));
    const std::vector<kestrix::TraceRun> runs{recorder.take()};
    const QByteArray written = fileBytes(path);
    QCOMPARE(written, bytes(kestrix::writeTrace(runs, format)));

    // ... and as kestrix-check's trace of the example's file.
    QProcess check;
    check.start(QStringLiteral(KESTRIX_CHECK),
                {QStringLiteral("trace"), examplesFolder() + QStringLiteral("/ADD.KXP"),
                 QStringLiteral("--format"), checkFormat});
    QVERIFY(check.waitForFinished(60000));
    // The exit code is checked first, so that a command that failed is reported as such and not as
    // a difference in the text.
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(written, check.readAllStandardOutput());
}

void TestTraceWindow::exportFailureIsReported() {
    setCells(typicalProgram);
    clickRun();
    showTrace();
    verifyExportFailureReported(trace(), QStringLiteral("trace.csv"));
}

void TestTraceWindow::keepsTheLastHundredRuns() {
    // Each run loads its own number from cell 6 and stops.
    setCells({"00000110", "11110000"});
    // One run more than the table keeps, here 101, so exactly one has to go. The oldest one left
    // loaded 2 and is now called "Run 1", and the newest loaded 101 and is "Run 100".
    for (int i = 1; i <= TraceTable::runLimit + 1; ++i) {
        machine().setCell(6, kestrix::bintostr8(i));
        clickRun();
    }
    QCOMPARE(table().rowCount(), TraceTable::runLimit);
    // The first run has gone; the others keep their rows and are numbered as an export numbers
    // them.
    const QModelIndex first = table().index(0, 0);
    QCOMPARE(first.data().toString(), QStringLiteral("Run 1"));
    QCOMPARE(table().index(0, TraceTable::accu1, first).data().toString(),
             QString::fromStdString(kestrix::bintostr8(2)));
    const QModelIndex last = lastRun();
    QCOMPARE(last.data().toString(), QStringLiteral("Run 100"));
    QCOMPARE(table().index(0, TraceTable::accu1, last).data().toString(),
             QString::fromStdString(kestrix::bintostr8(101)));
    // The recorded runs are trimmed along with the rows. An export that wrote runs the table no
    // longer shows would be out of step with it.
    QCOMPARE(table().runs().size(), std::size_t(TraceTable::runLimit));
    QCOMPARE(
        QString::fromStdString(table().runs().front().row(0).registers[static_cast<std::size_t>(
            kestrix::Register::accu1)]),
        QStringLiteral("00000010"));
    // Shown, after all that.
    showTrace();
    QVERIFY(traceView()->isExpanded(last));
}

void TestTraceWindow::everyStepNumberShows() {
    // The countdown from 10: 41 instructions, then how the run ended.
    setCells({"00000101", "00110110", "00100101", "10110000", "11110000", "00001010", "00000001"});
    clickRun();
    showTrace();
    QTreeView* view = traceView();
    view->clearSelection();
    const QModelIndex run = lastRun();
    QCOMPARE(table().rowCount(run), 42);
    // A styled item view leaves the focus frame's margin and one more pixel free on either side of
    // a text, so the room for the digits is the cell's width less twice that.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const QFontMetrics metrics(view->font());
    for (int row = 0; row < 41; ++row) {
        const QModelIndex step = table().index(row, TraceTable::step, run);
        QCOMPARE(step.data().toString(), QString::number(row + 1));
        // For the column that holds the tree, visualRect leaves the indentation out, so this is
        // the space the number really gets. Step numbers are never marked, so the plain font is
        // the one to measure with.
        const int room = view->visualRect(step).width() - margin;
        QVERIFY2(room >= metrics.horizontalAdvance(step.data().toString()),
                 qPrintable(QStringLiteral("step %1: %2 pixels").arg(row + 1).arg(room)));
    }

    // How it ended stands across the row: its text reaches over the next columns, whose cells
    // hold nothing of it.
    const QModelIndex end = table().index(41, 0, run);
    QVERIFY(table().isEndRow(end));
    QCOMPARE(end.data().toString(),
             QStringLiteral("STOP ended the run after 41 instructions and 9 jumps."));
    // These cells carry no data, so any ink found in them further down must belong to the sentence
    // that starts in the first column.
    for (int column = 1; column < TraceTable::columns; ++column) {
        QVERIFY(!table().index(41, column, run).data().isValid());
    }
    view->scrollTo(end);
    const QImage image = view->viewport()->grab().toImage();
    // The background is sampled at the right end of the sentence's own row, two pixels from the
    // viewport's edge. This holds as long as the sentence does not reach that far.
    const QColor base =
        image.pixelColor(view->viewport()->width() - 2, view->visualRect(end).top());
    // Counts from left up to but not including right, so neighbouring columns can be measured
    // without counting a pixel twice.
    const auto inkBetween = [&](int left, int right) {
        const QRect band = view->visualRect(end);
        int n = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = left; x < right; ++x) {
                n += image.pixelColor(x, y) != base ? 1 : 0;
            }
        }
        return n;
    };
    const int cir = view->columnViewportPosition(TraceTable::cir);
    QVERIFY(inkBetween(cir, cir + view->columnWidth(TraceTable::cir)) > 0);
    // Below the sentence's row, nothing: the row is the run's last.
    QVERIFY(view->visualRect(end).bottom() < view->viewport()->height());
}

void TestTraceWindow::copySelectedRows() {
    setCells(typicalProgram);
    clickRun();
    showTrace();
    QSignalSpy copies(named<QAction>("Copy1"), &QAction::triggered);
    const QModelIndex run = lastRun();
    // The run's heading, its second and third instructions and how it ended, picked out of order.
    clickRow(table().index(2, 0, run));
    // Ctrl adds to the selection, while the first click, made without it, starts a new one. The
    // rows are picked as third, second, ending, heading, and must still be copied in the table's
    // order.
    clickRow(table().index(1, 0, run), Qt::ControlModifier);
    clickRow(table().index(4, 0, run), Qt::ControlModifier);
    clickRow(run, Qt::ControlModifier);
    // A known text goes in first, so a Copy that did nothing could not pass on what the clipboard
    // happened to hold.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(traceView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.size(), 0);
    // An instruction's row keeps all twelve fields, so the second one ends in a tab before its
    // line feed: its last field is empty. The heading and the ending are single texts without
    // tabs. The marks for changed texts are not copied.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             copiedHeadings() +
                 QStringLiteral("Run 1\n"
                                "2\t0001\t00010111\tADD\t00000010\t00000111\t00000100\t00000000\t"
                                "00000001\t00000111\t00000100\t\n"
                                "3\t0010\t00100101\tSTORE\t00000011\t00000101\t00100101\t00000111\t"
                                "00000010\t00000111\t00000100\t0101: 00000000 -> 00000111\n"
                                "STOP ended the run after 4 instructions and 0 jumps.\n"));
    // With nothing selected, Copy is the main window's again.
    traceView()->clearSelection();
    QTest::keyClick(traceView(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.size(), 1);
}

void TestTraceWindow::decimalSwitch() {
    setCells(typicalProgram);
    clickRun();
    showTrace();
    auto* decimal = named<QCheckBox>(trace(), "decimal");
    QCOMPARE(decimal->text(), QStringLiteral("&Decimal"));
    QVERIFY(!decimal->isChecked());
    const QModelIndex run = lastRun();
    QCOMPARE(rowTexts(table(), run, 2).mid(2),
             (QStringList{"*00100101", "STORE", "*00000011", "*00000101", "*00100101", "*00000111",
                          "*00000010", "00000111", "00000100", "*0101: 00000000 -> 00000111"}));
    QTest::mouseClick(decimal, Qt::LeftButton);
    QVERIFY(decimal->isChecked());
    // Each register's word gets its value in brackets, and so do both words of a changed cell. The
    // step number, the cell's address and the address 0101 in the last column stay as they were.
    QCOMPARE(rowTexts(table(), run, 2),
             (QStringList{"3", "0010", "*00100101 (37)", "STORE", "*00000011 (3)", "*00000101 (5)",
                          "*00100101 (37)", "*00000111 (7)", "*00000010 (2)", "00000111 (7)",
                          "00000100 (4)", "*0101: 00000000 (0) -> 00000111 (7)"}));
    // Wide enough for the longest words with their values, in bold.
    QFont bold = traceView()->font();
    // Measured in bold because a marked word is drawn so and takes more room. The longest text has
    // eight digits and a three-digit value, as an eight-bit word goes up to 255.
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int column = TraceTable::cir; column < TraceTable::changed; ++column) {
        if (column != TraceTable::instruction) {
            QVERIFY(traceView()->columnWidth(column) >
                    metrics.horizontalAdvance(QStringLiteral("00000000 (255)")));
        }
    }
    // Every register's cell reads to a screen reader as its tooltip does, in either setting;
    // CIR as an instruction too.
    for (int row = 0; row < 4; ++row) {
        for (int column = TraceTable::cir; column < TraceTable::changed; ++column) {
            if (column == TraceTable::instruction) {
                continue;
            }
            const QModelIndex index = table().index(row, column, run);
            // The word is taken from the recorded run and not from the cell's text, which now has
            // its value in brackets. From PC on, the columns follow traceOrder: PC is entry 0, MAR
            // 1, MRB 2 and ACCU2 the last, 6. CIR stands before the Instruction column and so is
            // named by itself.
            const std::string word{table().runs().front().text(
                static_cast<std::size_t>(row),
                column == TraceTable::cir
                    ? kestrix::Register::cir
                    : kestrix::traceOrder[static_cast<std::size_t>(column - TraceTable::pc)])};
            // MRB is read as an instruction in every row, even where it holds a number, such as
            // the 00000011 that LOAD fetched.
            const WordField field = column == TraceTable::cir || column == TraceTable::mrb
                                        ? WordField::instruction
                                        : WordField::number;
            const QString reading = QString::fromStdString(kestrix::wordTip(word, field));
            QCOMPARE(index.data(Qt::AccessibleDescriptionRole).toString(),
                     index.data(TraceTable::changedRole).toBool()
                         ? QStringLiteral("changed\n") + reading
                         : reading);
        }
    }
    // Spelled out once for a known cell, so the expected reading does not rest only on the rule
    // the loop works out for itself.
    QCOMPARE(table().index(0, TraceTable::cir, run).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("changed\n") +
                 QString::fromStdString(kestrix::wordTip("00000110", WordField::instruction)));
    QTest::mouseClick(decimal, Qt::LeftButton);
    QCOMPARE(rowTexts(table(), run, 2).at(2), QStringLiteral("*00100101"));
}

void TestTraceWindow::keysStartAtTheNewestRow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("toTheTop");
    QTest::newRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << true;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << false;
}

void TestTraceWindow::keysStartAtTheNewestRow() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, toTheTop);
    setCells(typicalProgram);
    for (int i = 0; i < 5; ++i) {
        clickRun();
    }
    showTrace();
    QTreeView* view = traceView();
    // Row 4 is the ending of the last run, after its four instructions.
    const QModelIndex newest = table().index(4, 0, lastRun());
    QCOMPARE(view->currentIndex(), newest);
    // The newest row is current but not selected, so Ctrl+C still belongs to the main window until
    // the learner picks a row.
    QVERIFY(!view->selectionModel()->hasSelection());
    const int bottom = view->verticalScrollBar()->value();
    QCOMPARE(bottom, view->verticalScrollBar()->maximum());
    // Makes sure there is something to scroll; with all rows in view, the check for the top would
    // hold without any key.
    QVERIFY(bottom > 0);
    QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
    if (toTheTop) {
        QCOMPARE(view->currentIndex(), table().index(0, 0));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    } else {
        // How far Page Up goes depends on the height of the window, so the test asks only that the
        // current row has moved and can be seen.
        QVERIFY(view->currentIndex().isValid());
        QVERIFY(view->currentIndex() != newest);
        QVERIFY(view->visualRect(view->currentIndex()).intersects(view->viewport()->rect()));
    }
}

void TestTraceWindow::scrollBarShowsWhereTheTableIs() {
    // The bar keeps a picture of itself: it is drawn again when the view has moved.
    setCells(typicalProgram);
    for (int i = 0; i < 5; ++i) {
        clickRun();
    }
    showTrace();
    QTreeView* view = traceView();
    QScrollBar* bar = view->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    const QImage atTheBottom = bar->grab().toImage();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    const QImage atTheTop = bar->grab().toImage();
    // The bar's two pictures must differ, or the comparison at the end would hold for a bar that
    // is never drawn again.
    QVERIFY(atTheTop != atTheBottom);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->grab().toImage(), atTheBottom);
}

void TestTraceWindow::usableDuringAStepMessage() {
    setCells(typicalProgram);
    for (int i = 0; i < 5; ++i) {
        clickRun();
    }
    showTrace();
    activateMain();
    // Noted after the five runs and before the Step run, then compared at the end: using the Trace
    // window in between must not alter whether the document counts as changed.
    const QString cells = window().document().changed() ? QString() : QStringLiteral("unchanged");
    QList<QSignalSpy*> spies;
    QList<QAction*> actions;
    // The actions are collected from the window itself, so a shortcut added later is covered
    // without a change here. Each action and its spy have the same place in the two lists.
    for (QAction* action : window().findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) {
            actions << action;
            spies << new QSignalSpy(action, &QAction::triggered);
        }
    }
    // A QObject deletes its children, so the spies go with this one, also when a failed check
    // leaves the test early.
    const std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    for (QSignalSpy* spy : spies) {
        spy->setParent(owner.get());
    }
    // Faults met inside the handler are collected as texts, because QVERIFY would leave it before
    // the step message is answered. The numbers below start at -1, which none of the checks
    // accepts, so a reading that was never taken fails.
    QStringList failures;
    QString copied;
    int atTheTop = -1;
    int scrolledTo = -1;
    int rowsDuring = -1;
    ModalScript script;
    script.then([&](QWidget* box) {
        // Into the Trace window by a click, as the learner goes there.
        QTreeView* view = traceView();
        // Keys and clicks go to the QWindow and so pass through the application's check for modal
        // windows, as real input does. Sent straight to a widget they would get past it, and the
        // test would show nothing about use during a message.
        QWindow* traceWindow = trace().windowHandle();
        // Input sent to a window is placed in that window's coordinates, so the point in the
        // viewport has to be mapped first.
        const QPoint inView = view->viewport()->mapTo(&trace(), QPoint(40, 5));
        QTest::mouseClick(traceWindow, Qt::LeftButton, {}, inView);
        trace().activateWindow(); // what the click does under a window manager
        if (!QTest::qWaitForWindowActive(&trace())) {
            failures << QStringLiteral("the Trace window was not activated");
        }
        // Scrolled to the top and back a page: keys the window's own view takes.
        QTest::keyClick(traceWindow, Qt::Key_Home);
        atTheTop = view->verticalScrollBar()->value();
        QTest::keyClick(traceWindow, Qt::Key_PageDown);
        scrolledTo = view->verticalScrollBar()->value();
        // Two rows selected and copied.
        QTest::keyClick(traceWindow, Qt::Key_Home);
        // Home led to the heading of Run 1. Down goes to its first instruction and Shift+Down
        // takes in the second, so those two rows are what Ctrl+C copies.
        QTest::keyClick(traceWindow, Qt::Key_Down);
        QTest::keyClick(traceWindow, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(traceWindow, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        // Nothing of it reaches the main window or the run: none of its shortcuts, nor Clear.
        for (QAction* action : actions) {
            // Only the first key combination is pressed. It exists, since actions without a
            // shortcut were left out when the list was made.
            const QKeyCombination combination = action->shortcut()[0];
            // Ctrl+C is skipped because the view has rows selected and takes it as its own Copy.
            // It was pressed above all the same, and the main window's Copy must not have been
            // triggered by it.
            if (combination.key() != Qt::Key_C) {
                QTest::keyClick(traceWindow, combination.key(), combination.keyboardModifiers());
            }
        }
        QTest::keyClick(traceWindow, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(traceWindow, Qt::Key_Escape);
        // Read while the message is still open: five finished runs and the one being stepped. Had
        // Clear gone through, there would be fewer.
        rowsDuring = table().rowCount();
        if (!box->isVisible()) {
            failures << QStringLiteral("the step message went");
        }
        // Answered last, whatever has failed before, so that the run can go on to its next
        // message.
        ModalScript::click(QMessageBox::Ok)(box);
    });
    // The other three messages are answered from the keyboard, which works only if they get the
    // keys although the Trace window was used in between.
    for (int i = 0; i < 3; ++i) {
        script.then(ModalScript::key(Qt::Key_Return));
    }
    QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);

    // Checked first, since its texts say what went wrong inside the handler, where the later
    // checks would only show a wrong number.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(script.seen().size(), 4);
    QCOMPARE(atTheTop, 0);
    QVERIFY(scrolledTo > 0);
    QCOMPARE(copied, copiedHeadings() +
                         QStringLiteral("1\t0000\t00000110\tLOAD\t00000001\t00000110\t00000011\t"
                                        "00000000\t00000000\t00000011\t00000000\t\n"
                                        "2\t0001\t00010111\tADD\t00000010\t00000111\t00000100\t"
                                        "00000000\t00000001\t00000111\t00000100\t\n"));
    for (int i = 0; i < actions.size(); ++i) {
        QVERIFY2(spies.at(i)->isEmpty(), qPrintable(actions.at(i)->objectName()));
    }
    QCOMPARE(rowsDuring, 6);
    QCOMPARE(table().rowCount(), 6);
    // The run that was interrupted by all this still went to its end: four instructions and the
    // ending.
    QCOMPARE(table().rowCount(lastRun()), 5);
    QCOMPARE(window().document().changed() ? QString() : QStringLiteral("unchanged"), cells);
    QVERIFY(window().isVisible());
    QVERIFY(trace().isVisible());
    // F1 opens this window in shortcutsWorkFromTheTrace. During a step message the same key must
    // do nothing.
    QVERIFY(!program().referenceWindow().isVisible());
}

QTEST_MAIN(TestTraceWindow)
#include "test_tracewindow.moc"
