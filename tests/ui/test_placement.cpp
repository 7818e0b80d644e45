// Where the step messages and the reference window appear: beside the main window, so that the
// diagram stays in view, and always on the screen. ctest runs this on three screens: the offscreen
// platform's own, and at QT_SCALE_FACTOR=2 a large one and one too small for anything beside.
#include "modalscript.h"
#include "ui/diagram.h"
#include "ui/fixedwindow.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"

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

constexpr QRect screen{0, 0, 1280, 800};

struct Case {
    QRect owner;
    QSize size;
    QPoint expected;
    QRect available = screen;
};

void addRow(const char* name, const Case& c) {
    QTest::newRow(name) << c.owner << c.size << c.available << c.expected;
}

// Whether any side of the owner's frame leaves room for the size, `slack` pixels to spare.
bool roomBeside(const QRect& owner, QSize size, const QRect& area, int slack) {
    const int w = size.width() + slack;
    const int h = size.height() + slack;
    const bool across = h <= area.height();
    const bool along = w <= area.width();
    return (across && area.right() - owner.right() >= w) ||
           (along && area.bottom() - owner.bottom() >= h) ||
           (across && owner.left() - area.left() >= w) || (along && owner.top() - area.top() >= h);
}

bool isCentredOn(const QRect& frame, const QRect& area) {
    const QPoint offset = frame.center() - area.center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

// The main window's ten unit boxes on the screen; the register fields and the memory cells lie
// inside them.
QList<QRect> unitBoxesOnScreen(const kestrix::TForm1& window) {
    QList<QRect> boxes;
    const QWidget* diagram = window.centralWidget();
    for (const kestrix::DiagramItem& item : kestrix::diagramItems) {
        if (item.kind == kestrix::DiagramKind::box) {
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

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void placeBeside_data();
    void placeBeside();

    void stepMessageLeavesTheDiagramInView();
    void referenceWindowBesideTheMainWindowThenWhereLeft();
};

void TestPlacement::placeBeside_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    addRow("right, top edges in line",
           {.owner = {400, 200, 446, 340}, .size = {200, 100}, .expected = {854, 200}});
    addRow("right, moved up to stay on the screen",
           {.owner = {400, 700, 446, 100}, .size = {200, 150}, .expected = {854, 650}});
    addRow("below when the right has no room",
           {.owner = {800, 100, 446, 340}, .size = {200, 100}, .expected = {800, 448}});
    addRow("below, moved left to stay on the screen",
           {.owner = {1000, 100, 280, 300}, .size = {300, 100}, .expected = {980, 408}});
    addRow("left when neither right nor below has room",
           {.owner = {700, 300, 446, 500}, .size = {200, 100}, .expected = {492, 300}});
    addRow("above when only above has room",
           {.owner = {100, 400, 1100, 400}, .size = {200, 100}, .expected = {100, 292}});
    addRow("a gap too narrow for the frame is no room",
           {.owner = {200, 100, 880, 700}, .size = {200, 100}, .expected = {540, 350}});
    addRow("centred when no side has room",
           {.owner = {0, 0, 1280, 800}, .size = {200, 100}, .expected = {540, 350}});
    addRow("larger than the screen keeps its top-left corner on it",
           {.owner = {0, 0, 1280, 800}, .size = {1400, 900}, .expected = {0, 0}});
    addRow("the available area below a panel", {.owner = {400, 32, 446, 340},
                                                .size = {200, 100},
                                                .expected = {854, 32},
                                                .available = {0, 32, 1280, 768}});
    addRow("owner partly off the screen",
           {.owner = {-300, 100, 446, 340}, .size = {200, 100}, .expected = {154, 100}});
}

void TestPlacement::placeBeside() {
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(kestrix::placeBeside(owner, size, available), expected);
}

void TestPlacement::stepMessageLeavesTheDiagramInView() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.machine().setCell(1, "11110000"); // a LOAD, then STOP: two step messages

    struct Shown {
        QRect frame;
        QString title;
        int width;
        bool defaultAndEscapeOk;
        bool modalToTheWindow; // it holds the main window (the Trace window stays free)
    };
    QList<Shown> shown;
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
        if (roomBeside(mainFrame, box.frame.size(), area, 8)) {
            QVERIFY2(
                !box.frame.intersects(mainFrame),
                qPrintable(describe(box.frame) + QStringLiteral(" over ") + describe(mainFrame)));
            for (const QRect& unit : unitBoxesOnScreen(window)) {
                QVERIFY(!box.frame.intersects(unit));
            }
        } else {
            QVERIFY2(!roomBeside(mainFrame, box.frame.size(), area, 0), "room to spare unused");
            QVERIFY2(isCentredOn(box.frame, area), qPrintable(describe(box.frame)));
        }
    }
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
        QVERIFY2(isCentredOn(refFrame, area), qPrintable(describe(refFrame)));
    }
    // The whole sheet can be read: the window shows all of it, or scrolls to every part of it.
    auto* sheetArea = ref.findChild<QScrollArea*>();
    QVERIFY(sheetArea != nullptr);
    const QSize sheet(384, 443);
    QCOMPARE(sheetArea->widget()->size(), sheet);
    const QSize shownPart = sheetArea->viewport()->size();
    QVERIFY(shownPart.width() + sheetArea->horizontalScrollBar()->maximum() >= sheet.width());
    QVERIFY(shownPart.height() + sheetArea->verticalScrollBar()->maximum() >= sheet.height());
    QCOMPARE(ref.size() == sheet,
             area.width() >= sheet.width() + refFrame.width() - ref.width() &&
                 area.height() >= sheet.height() + refFrame.height() - ref.height());

    // Moved by the user, closed and shown again: where the user left it.
    const QPoint moved = ref.pos() + QPoint(area.right() - refFrame.right() >= 5 ? 5 : -5, 0);
    ref.move(moved);
    QTRY_COMPARE(ref.pos(), moved);
    QCloseEvent close;
    QCoreApplication::sendEvent(ref.windowHandle(), &close);
    QVERIFY(!ref.isVisible());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(&ref));
    QCOMPARE(ref.pos(), moved);
}

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
