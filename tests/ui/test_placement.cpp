// Where the step messages, the reference window, the Trace and Practice windows appear: beside the
// main window, so that the diagram stays in view, clear of each other, and always on the screen.
// ctest runs this on a table of screens: the offscreen platform's own, 1024x768 and 1366x768, and
// at QT_SCALE_FACTOR=2 a large one, 1920x1080 and one too small for anything beside.
#include "modalscript.h"
#include "ui/diagram.h"
#include "ui/fixedwindow.h"
#include "ui/mainwindow.h"
#include "ui/practicewindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "ui/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>

using kestrix::Program;
using kestrix::test::ModalRecord;
using kestrix::test::ModalScript;

namespace {

// Checks where secondary windows land, in two layers. The table tests give placeBeside and
// placeBesideShrinking hand-worked rectangles on a made-up 1280x800 screen, so they hold whatever
// screen the run has. The other tests start a real Program, open a window or message by keyboard
// or mouse, and judge its frame against the real screen with roomBeside, isInCorner and
// unitBoxesOnScreen, because the right place depends on that screen. There the main window has to
// be active again before it gets the next shortcut.
constexpr QRect screen{0, 0, 1280, 800};

// A row is written with designated initializers, which C++ wants in the order of the members. The
// two members with defaults come last, so a row that needs neither can leave them out.
struct Case {
    QRect owner;
    QSize size;
    QPoint expected;
    QRect available = screen;
    QList<QRect> others = {};
};

// Qt Test matches the streamed values to the columns by position. The order here is that of the
// addColumn calls in placeBeside_data, not that of the struct, so both places have to change
// together.
void addRow(const char* name, const Case& c) {
    QTest::newRow(name) << c.owner << c.size << c.available << c.others << c.expected;
}

// Here `expected` is a whole rectangle, because placeBesideShrinking may return a smaller size
// than the one asked for.
struct ShrinkCase {
    QRect owner;
    QSize size;
    QRect expected;
    QRect available = screen;
    QList<QRect> others = {};
};

// Owner, available area and expected result have the same type here, so exchanging two of them
// would compile and show up as wrong results alone.
void addShrinkRow(const char* name, const ShrinkCase& c) {
    QTest::newRow(name) << c.owner << c.size << c.available << c.others << c.expected;
}

// Whether the frame stands in a corner of the area, touching two of its edges.
bool isInCorner(const QRect& frame, const QRect& area) {
    // QRect's right() and bottom() are the last pixel inside. A 200x100 frame at 1080,0 on a
    // 1280x800 area has right() 1279 and top() 0, so `side` and `end` both hold; touching two
    // opposite edges is not enough.
    const bool side = frame.left() == area.left() || frame.right() == area.right();
    const bool end = frame.top() == area.top() || frame.bottom() == area.bottom();
    return side && end;
}

// Whether any side of the owner's frame leaves room for the size, `slack` pixels to spare.
bool roomBeside(const QRect& owner, QSize size, const QRect& area, int slack) {
    // The slack is added to both dimensions: with slack 8 a 200x100 frame counts as 208x108, along
    // the owner's side as well as away from it.
    const int w = size.width() + slack;
    const int h = size.height() + slack;
    // A frame on the right or left needs the height of the screen, not of the owner, since it may
    // slide along the owner's side; above and below, the same goes for the width.
    const bool across = h <= area.height();
    const bool along = w <= area.width();
    // The difference of two last pixels is the number of free columns: an owner at 400 with width
    // 446 ends at 845, and 1279 - 845 leaves 434. An owner that runs off the screen gives a
    // negative number on that side, hence no room.
    return (across && area.right() - owner.right() >= w) ||
           (along && area.bottom() - owner.bottom() >= h) ||
           (across && owner.left() - area.left() >= w) || (along && owner.top() - area.top() >= h);
}

// The main window's ten unit boxes on the screen; the register fields and the memory cells lie
// inside them.
QList<QRect> unitBoxesOnScreen(const kestrix::TForm1& window) {
    QList<QRect> boxes;
    const QWidget* diagram = window.centralWidget();
    for (const kestrix::DiagramItem& item : kestrix::diagramItems) {
        if (item.kind == kestrix::DiagramKind::box) {
            // Item rectangles are relative to the central widget, while window frames are in
            // screen coordinates, so the corner is mapped before the two can be compared.
            boxes << QRect(diagram->mapToGlobal(kestrix::toQt(item.rect).topLeft()),
                           kestrix::toQt(item.rect).size());
        }
    }
    return boxes;
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot with the same name plus _data
// runs before its test and fills its table. The tests on real windows each build their own
// Program.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void placeBeside_data();
    void placeBeside();
    void placeBesideShrinking_data();
    void placeBesideShrinking();

    void stepMessageLeavesTheDiagramInView();
    void referenceWindowBesideTheMainWindowThenWhereLeft();
    void stepMessageClearOfTheReferenceWindow();
    void traceWindowBesideTheMainWindowThenWhereLeft();
    void practiceWindowBesideTheMainWindowClearOfTheTrace();
};

// QFETCH in placeBeside looks the columns up by these names at run time, so the two functions have
// to agree on names and types.
void TestPlacement::placeBeside_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QPoint>("expected");

    // The owner's right edge is at 400 + 446 = 846, and a gap of 8 makes 854.
    addRow("right, top edges in line",
           {.owner = {400, 200, 446, 340}, .size = {200, 100}, .expected = {854, 200}});
    // At the owner's top the frame would end at 700 + 150 = 850, past 800, so it slides up to 800
    // - 150 = 650.
    addRow("right, moved up to stay on the screen",
           {.owner = {400, 700, 446, 100}, .size = {200, 150}, .expected = {854, 650}});
    addRow("below when the right has no room",
           {.owner = {800, 100, 446, 340}, .size = {200, 100}, .expected = {800, 448}});
    // No column is free on the right. Below, a left edge at 1000 would put the right one at 1300,
    // so it goes back to 1280 - 300 = 980.
    addRow("below, moved left to stay on the screen",
           {.owner = {1000, 100, 280, 300}, .size = {300, 100}, .expected = {980, 408}});
    addRow("left when neither right nor below has room",
           {.owner = {700, 300, 446, 500}, .size = {200, 100}, .expected = {492, 300}});
    // 80 pixels on the right, none below and 100 on the left are too few; above, 400 - 8 - 100 =
    // 292.
    addRow("above when only above has room",
           {.owner = {100, 400, 1100, 400}, .size = {200, 100}, .expected = {100, 292}});
    // The gaps are exactly 200 wide at the sides and 100 high above. Without 8 more pixels they
    // don't count as room, yet the corner at 1280 - 200 = 1080 touches the owner without covering
    // it.
    addRow("a gap too narrow for the frame is no room: a corner clear of the owner",
           {.owner = {200, 100, 880, 700}, .size = {200, 100}, .expected = {1080, 0}});
    addRow("the top right corner when every corner covers as much",
           {.owner = {0, 0, 1280, 800}, .size = {200, 100}, .expected = {1080, 0}});
    // The frame would hide 120 x 300 pixels of the owner at the top right but 120 x 200 at the
    // bottom right, and far more on the left.
    addRow("the corner that covers least of the owner",
           {.owner = {0, 0, 900, 700}, .size = {500, 300}, .expected = {780, 500}});
    // Aligning the right edges would give 1280 - 1400 = -120; the left and top edges take
    // precedence.
    addRow("larger than the screen keeps its top-left corner on it",
           {.owner = {0, 0, 1280, 800}, .size = {1400, 900}, .expected = {0, 0}});
    addRow("the available area below a panel", {.owner = {400, 32, 446, 340},
                                                .size = {200, 100},
                                                .expected = {854, 32},
                                                .available = {0, 32, 1280, 768}});
    addRow("owner partly off the screen",
           {.owner = {-300, 100, 446, 340}, .size = {200, 100}, .expected = {154, 100}});
    // The other window ends at 400, so the frame slides down to 408: the gap applies to other
    // windows too, and staying on the right comes before going below.
    addRow("right, below another window there", {.owner = {400, 200, 446, 340},
                                                 .size = {200, 100},
                                                 .expected = {854, 408},
                                                 .others = {{854, 200, 300, 200}}});
    addRow("below when another window fills the right", {.owner = {400, 200, 446, 340},
                                                         .size = {200, 100},
                                                         .expected = {400, 548},
                                                         .others = {{854, 0, 426, 800}}});
    // Below are 100 pixels, short of 108, so the right is the one side with room. Keeping off the
    // owner matters more than keeping off another window.
    addRow("over another window when only it leaves no room", {.owner = {0, 0, 1000, 700},
                                                               .size = {200, 100},
                                                               .expected = {1008, 0},
                                                               .others = {{1008, 0, 272, 800}}});
    // The corners hide equal parts of the owner, so the other window breaks the tie. The bottom
    // right is taken ahead of the two corners on the left, which are clear as well.
    addRow("the corner clear of another window", {.owner = {0, 0, 1280, 800},
                                                  .size = {200, 100},
                                                  .expected = {1080, 700},
                                                  .others = {{900, 0, 380, 300}}});
}

void TestPlacement::placeBeside() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QList<QRect>, others);
    QFETCH(QPoint, expected);
    QCOMPARE(kestrix::placeBeside(owner, size, available, others), expected);
}

void TestPlacement::placeBesideShrinking_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QRect>("expected");

    const QSize trace(846, 360);
    addShrinkRow("whole on the right",
                 {.owner = {0, 0, 400, 300}, .size = trace, .expected = {408, 0, 846, 360}});
    // Left gives 860 - 8 - 846 = 6. The 400 free rows below would hold the window too, so this row
    // fixes the order: left before below, whereas placeBeside tries below first.
    addShrinkRow("whole on the left before below",
                 {.owner = {860, 100, 420, 300}, .size = trace, .expected = {6, 100, 846, 360}});
    // The 538 columns on the right could hold a smaller window, but whole on a later side comes
    // before shrunk on an earlier one.
    addShrinkRow("whole below when neither right nor left has room",
                 {.owner = {300, 0, 442, 330}, .size = trace, .expected = {300, 338, 846, 360}});
    // Right and left offer 291 - 8 = 283 columns by 360 rows, above and below 846 columns by 200 -
    // 8 = 192 rows. The second area is larger, and below comes before above. A left edge at 291
    // would end at 1137, so x becomes 1024 - 846 = 178.
    addShrinkRow("as large as the roomiest side holds", {.owner = {291, 200, 442, 368},
                                                         .size = trace,
                                                         .expected = {178, 576, 846, 192},
                                                         .available = {0, 0, 1024, 768}});
    addShrinkRow("narrower on the right", {.owner = {0, 0, 442, 700},
                                           .size = trace,
                                           .expected = {450, 0, 574, 360},
                                           .available = {0, 0, 1024, 768}});
    // Below, 768 - 700 - 8 = 60 rows are short of the smallest height, 120. A bottom corner then
    // hides 700 - 648 = 52 rows of the owner, a top one 120.
    addShrinkRow("no side holds the smallest size: that size in the corner covering least",
                 {.owner = {0, 0, 1024, 700},
                  .size = trace,
                  .expected = {784, 648, 240, 120},
                  .available = {0, 0, 1024, 768}});
    addShrinkRow(
        "larger than the screen beside a full-screen owner: the smallest size",
        {.owner = {0, 0, 1280, 800}, .size = {2000, 1000}, .expected = {1040, 0, 240, 120}});
    // The right side offers 872x800 and the space below 1280x492, a smaller area, so the window
    // takes the right.
    addShrinkRow("larger than the screen with room beside: as large as the room",
                 {.owner = {0, 0, 400, 300}, .size = {2000, 1000}, .expected = {408, 0, 872, 800}});
    addShrinkRow("smaller below another window beside rather than over it",
                 {.owner = {0, 0, 442, 700},
                  .size = trace,
                  .expected = {450, 308, 574, 360},
                  .available = {0, 0, 1024, 768},
                  .others = {{450, 0, 574, 300}}});
    // Under the other window 768 - 700 - 8 = 60 rows are left, fewer than 120, so the result is
    // the same as without that window.
    addShrinkRow("over another window where no room beside it holds the smallest size",
                 {.owner = {0, 0, 442, 700},
                  .size = trace,
                  .expected = {450, 0, 574, 360},
                  .available = {0, 0, 1024, 768},
                  .others = {{450, 0, 574, 700}}});
}

void TestPlacement::placeBesideShrinking() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QList<QRect>, others);
    QFETCH(QRect, expected);
    // The expected rectangles above were worked out with 240x120 as the smallest size.
    QCOMPARE(kestrix::placeBesideShrinking(owner, size, QSize(240, 120), available, others),
             expected);
}

void TestPlacement::stepMessageLeavesTheDiagramInView() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.machine().setCell(1, "11110000"); // a LOAD, then STOP: two step messages

    // Plain values, copied while the box is up, because the checks run after it has closed.
    struct Shown {
        QRect frame;
        QString title;
        int width;
        bool defaultAndEscapeOk;
        bool modalToTheWindow; // it holds the main window (the Trace window stays free)
    };
    QList<Shown> shown;
    // Makes a handler that records the box and then closes it. `close` is captured by value
    // because the handler runs after this call has returned; `shown` and `window` outlive the
    // script.
    const auto look = [&shown, &window](ModalScript::Answer close) {
        return [&shown, &window, close](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            shown.append(
                {box->frameGeometry(), box->windowTitle(), box->width(),
                 ok != nullptr && box->defaultButton() == ok && box->escapeButton() == ok,
                 box->windowModality() == Qt::WindowModal && box->parentWidget() == &window});
            close(modal);
        };
    };
    // The answers have to be queued before the click, since both boxes open and close before it
    // returns. One goes by its button, the other by Escape.
    ModalScript script;
    script.then(look(ModalScript::click(QMessageBox::Ok)))
        .then(look(ModalScript::key(Qt::Key_Escape)));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("stepbtn")), Qt::LeftButton);

    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().at(0).text, QStringLiteral("Step 0: 0000.0000"));
    QCOMPARE(script.seen().at(1).text, QStringLiteral("Step 1: 1111.0000"));
    const QRect area = window.screen()->availableGeometry();
    const QRect mainFrame = window.frameGeometry();
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // The six line heights in the width check below are two sides times two buttons times one and
    // a half lines.
    const QFontMetrics title(titleFont);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const ModalRecord& record = script.seen().at(i);
        QCOMPARE(record.title, QStringLiteral("Kestrix : CPU"));
        QCOMPARE(record.icon, QMessageBox::NoIcon);
        QCOMPARE(record.buttons.size(), 1);
        const Shown& box = shown.at(i);
        QVERIFY(box.defaultAndEscapeOk);
        QVERIFY(box.modalToTheWindow);
        // Room for the title in a bold face, and for two title-bar buttons a line and a half wide
        // on either side of it.
        QVERIFY(box.width >=
                title.horizontalAdvance(QStringLiteral("Kestrix : CPU")) + 6 * title.height());
        QVERIFY2(area.contains(box.frame),
                 qPrintable(describe(box.frame) + QStringLiteral(" off ") + describe(area)));
        // With 8 pixels to spare the box has to be beside the window. Otherwise there must be no
        // room even with none to spare, so a screen between the two limits fails the test instead
        // of passing unjudged.
        if (roomBeside(mainFrame, box.frame.size(), area, 8)) {
            QVERIFY2(
                !box.frame.intersects(mainFrame),
                qPrintable(describe(box.frame) + QStringLiteral(" over ") + describe(mainFrame)));
            for (const QRect& unit : unitBoxesOnScreen(window)) {
                QVERIFY(!box.frame.intersects(unit));
            }
        } else {
            QVERIFY2(!roomBeside(mainFrame, box.frame.size(), area, 0), "room to spare unused");
            QVERIFY2(isInCorner(box.frame, area), qPrintable(describe(box.frame)));
        }
    }
    // Equal frames mean that the box doesn't jump or change its size from one step to the next.
    QCOMPARE(shown.at(0).frame, shown.at(1).frame);
}

void TestPlacement::referenceWindowBesideTheMainWindowThenWhereLeft() {
    Program program;
    program.show();
    QWidget& window = program.mainWindow();
    kestrix::Tref& ref = program.referenceWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));

    const QRect area = window.screen()->availableGeometry();
    const QRect mainFrame = window.frameGeometry();
    const QRect refFrame = ref.frameGeometry();
    QVERIFY2(area.contains(refFrame),
             qPrintable(describe(refFrame) + QStringLiteral(" off ") + describe(area)));
    if (roomBeside(mainFrame, refFrame.size(), area, 8)) {
        QVERIFY2(!refFrame.intersects(mainFrame),
                 qPrintable(describe(refFrame) + QStringLiteral(" over ") + describe(mainFrame)));
    } else {
        QVERIFY(!roomBeside(mainFrame, refFrame.size(), area, 0));
        QVERIFY2(isInCorner(refFrame, area), qPrintable(describe(refFrame)));
    }
    // The whole sheet can be read: the window shows all of it, or scrolls to every part of it.
    auto* sheetArea = ref.findChild<QScrollArea*>();
    QVERIFY(sheetArea != nullptr);
    const QSize sheet(384, 443);
    QCOMPARE(sheetArea->widget()->size(), sheet);
    const QSize shownPart = sheetArea->viewport()->size();
    // A scroll bar's maximum is how far the view can travel: a viewport 300 rows high needs at
    // least 143 to reach the sheet's last row at 443.
    QVERIFY(shownPart.width() + sheetArea->horizontalScrollBar()->maximum() >= sheet.width());
    QVERIFY(shownPart.height() + sheetArea->verticalScrollBar()->maximum() >= sheet.height());
    // Compares two truth values, so it works both ways: the window has the sheet's exact size if
    // and only if the screen holds that plus the decorations, which are the frame's size less the
    // window's.
    QCOMPARE(ref.size() == sheet,
             area.width() >= sheet.width() + refFrame.width() - ref.width() &&
                 area.height() >= sheet.height() + refFrame.height() - ref.height());

    // Moved by the user, closed and shown again: where the user left it.
    const QPoint moved = ref.pos() + QPoint(area.right() - refFrame.right() >= 5 ? 5 : -5, 0);
    ref.move(moved);
    // The window system may carry out a move later, so the position is polled.
    QTRY_COMPARE(ref.pos(), moved);
    QCloseEvent close;
    // Sent to the window handle, the way a click on the title bar's close button arrives, instead
    // of calling close().
    QCoreApplication::sendEvent(ref.windowHandle(), &close);
    QVERIFY(!ref.isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    QCOMPARE(ref.pos(), moved);
}

void TestPlacement::stepMessageClearOfTheReferenceWindow() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    kestrix::Tref& ref = program.referenceWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // STOP in cell 0 ends the run at once, so a single message comes.
    window.machine().setCell(0, "11110000");

    QRect boxFrame;
    ModalScript script;
    script.then([&boxFrame](QWidget* modal) {
        boxFrame = modal->frameGeometry();
        ModalScript::key(Qt::Key_Escape)(modal);
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("stepbtn")), Qt::LeftButton);
    QCOMPARE(script.seen().size(), 1);

    const QRect area = window.screen()->availableGeometry();
    const QRect mainFrame = window.frameGeometry();
    const QRect refFrame = ref.frameGeometry();
    QVERIFY2(area.contains(boxFrame),
             qPrintable(describe(boxFrame) + QStringLiteral(" off ") + describe(area)));
    // Where the screen has room beside the main window clear of the reference window, the box
    // covers neither; the place is the one the rule gives with the reference window open.
    QCOMPARE(boxFrame.topLeft(),
             kestrix::placeBeside(mainFrame, boxFrame.size(), area, {refFrame}));
    // On a small screen one of the two may stand in a corner over the main window, and then they
    // may meet as well.
    if (!boxFrame.intersects(mainFrame) && !refFrame.intersects(mainFrame)) {
        QVERIFY2(!boxFrame.intersects(refFrame),
                 qPrintable(describe(boxFrame) + QStringLiteral(" over ") + describe(refFrame)));
    }
}

void TestPlacement::traceWindowBesideTheMainWindowThenWhereLeft() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    kestrix::TraceWindow& trace = window.traceWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(&trace));

    const QRect area = window.screen()->availableGeometry();
    const QRect mainFrame = window.frameGeometry();
    const QRect traceFrame = trace.frameGeometry();
    QVERIFY2(area.contains(traceFrame),
             qPrintable(describe(traceFrame) + QStringLiteral(" off ") + describe(area)));
    const int margins = traceFrame.width() - trace.width();
    // sizeHint() is without the frame, while roomBeside measures frames, so the decorations are
    // added on each axis.
    const QSize whole = trace.sizeHint() + QSize(margins, traceFrame.height() - trace.height());
    if (roomBeside(mainFrame, whole, area, 8)) {
        QCOMPARE(trace.size(), trace.sizeHint());
    }
    if (roomBeside(mainFrame, QSize(240 + margins, 120 + margins), area, 8)) {
        // Beside, maybe smaller: none of the diagram is covered.
        for (const QRect& unit : unitBoxesOnScreen(window)) {
            QVERIFY2(!traceFrame.intersects(unit),
                     qPrintable(describe(traceFrame) + QStringLiteral(" over ") + describe(unit)));
        }
    } else {
        QVERIFY2(isInCorner(traceFrame, area), qPrintable(describe(traceFrame)));
    }

    // Moved by the user, closed and shown again: where the user left it, at the size it had.
    // (Where it fills the screen, it is moved as far as the screen lets it: not at all.)
    const auto step = [](int before, int after) {
        // The arguments are the free pixels before and after the window on one axis. With 3 after
        // and 20 before the step is -5; with 2 on both sides it is 0.
        return after >= 5 ? 5 : before >= 5 ? -5 : 0;
    };
    const QPoint moved =
        trace.pos() +
        QPoint(step(traceFrame.left() - area.left(), area.right() - traceFrame.right()),
               step(traceFrame.top() - area.top(), area.bottom() - traceFrame.bottom()));
    const QSize size = trace.size();
    trace.move(moved);
    QTRY_COMPARE(trace.pos(), moved);
    trace.close();
    QVERIFY(!trace.isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(&trace));
    QCOMPARE(trace.pos(), moved);
    // The window may have been shrunk to fit; opening it again must not bring back its preferred
    // size.
    QCOMPARE(trace.size(), size);
}

void TestPlacement::practiceWindowBesideTheMainWindowClearOfTheTrace() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    kestrix::TraceWindow& trace = window.traceWindow();
    kestrix::PracticeWindow& practice = window.practiceWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(&trace));
    // Ctrl+P is meant for the main window, and the Trace window has to be on the screen already
    // when the Practice window looks for its place.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(&practice));

    const QRect area = window.screen()->availableGeometry();
    const QRect mainFrame = window.frameGeometry();
    const QRect traceFrame = trace.frameGeometry();
    const QRect frame = practice.frameGeometry();
    QVERIFY2(area.contains(frame),
             qPrintable(describe(frame) + QStringLiteral(" off ") + describe(area)));
    const int margins = frame.width() - practice.width();
    const QSize minimum(240 + margins, 120 + margins);
    if (roomBeside(mainFrame, minimum, area, 8)) {
        // Beside, maybe smaller (it scrolls): none of the diagram is covered.
        for (const QRect& unit : unitBoxesOnScreen(window)) {
            QVERIFY2(!frame.intersects(unit),
                     qPrintable(describe(frame) + QStringLiteral(" over ") + describe(unit)));
        }
    } else {
        QVERIFY2(isInCorner(frame, area), qPrintable(describe(frame)));
    }
    // Clear of the Trace window where a side of the main window has room clear of both.
    const QRect clear =
        kestrix::placeBesideShrinking(mainFrame, minimum, minimum, area, {traceFrame});
    // `clear` was found with the smallest size as both wish and limit, so it tells whether a place
    // beside the main window avoids the Trace window too. Where the rule itself has to cover one
    // of them, nothing more is asked.
    if (!clear.intersects(traceFrame) && !clear.intersects(mainFrame)) {
        QVERIFY2(!frame.intersects(traceFrame),
                 qPrintable(describe(frame) + QStringLiteral(" over ") + describe(traceFrame)));
    }

    // Moved by the user, closed and opened again: where the user left it, at the size it had.
    const auto step = [](int before, int after) {
        return after >= 5 ? 5 : before >= 5 ? -5 : 0;
    };
    const QPoint moved =
        practice.pos() + QPoint(step(frame.left() - area.left(), area.right() - frame.right()),
                                step(frame.top() - area.top(), area.bottom() - frame.bottom()));
    const QSize size = practice.size();
    practice.move(moved);
    QTRY_COMPARE(practice.pos(), moved);
    practice.close();
    QVERIFY(!practice.isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(&practice));
    QCOMPARE(practice.pos(), moved);
    QCOMPARE(practice.size(), size);
}

// Generates main() with the QApplication that widgets need. The Q_OBJECT class is defined in a
// .cpp file, so moc's output is included below.
QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
