// The main window driven as a user drives it: keys, clicks and menus, with every box it shows
// answered and recorded.
#include "modalscript.h"
#include "ui/aboutwindow.h"
#include "ui/celledit.h"
#include "ui/diagram.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "ui/resources.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using kestrix::MachineState;
using kestrix::Program;
using kestrix::TForm1;
using kestrix::test::ModalRecord;
using kestrix::test::ModalScript;

namespace {

// A point inside each unit box that nothing else covers, and inside each bar.
struct DiagramPoint {
    // The name goes into the failure message of verifyBoxes and serves as the row tag in
    // diagramColours_data, so names must stay distinct to tell rows apart. The point is in the
    // client area's own coordinates, which begin below the menu bar.
    const char* name;
    QPoint point;
};
// The points keep close to a corner so that the unit's caption and value don't cover them.
// Shape1's box is 40,8 with size 89 x 41, so its last column is 128 and its last row 48; the point
// 125,45 lies three pixels in from both. Moving a box or enlarging a text means checking its point
// again.
constexpr DiagramPoint boxPoints[] = {
    {"Shape1 CU", {125, 45}},        {"Shape2 ALU", {117, 213}}, {"Shape3 CIR", {253, 149}},
    {"Shape4 MS (RAM)", {429, 277}}, {"Shape5 MWB", {253, 253}}, {"Shape6 MRB", {253, 213}},
    {"Shape7 PC/SCR", {253, 45}},    {"Shape8 MAR", {389, 45}},  {"Shape9 ACCU1", {109, 157}},
    {"Shape10 ACCU2", {109, 205}},
};
// A bar carries its own expected colour, while a box has none: boxes are white in an idle window
// and red after a crash, so verifyBoxes takes the fill as an argument.
struct BarPoint {
    const char* name;
    QPoint point;
    QColor colour;
};
// barPoints copies these three colours while it is initialised. Objects at namespace scope are set
// up from top to bottom within a source file, so the colours have to stay above the table.
const QColor blue(0, 0, 255);
const QColor green(0, 128, 0);
const QColor red(255, 0, 0);
const BarPoint barPoints[] = {
    {"Shape11", {276, 236}, blue}, {"Shape12", {276, 196}, blue}, {"Shape13", {110, 236}, blue},
    {"Shape14", {68, 222}, blue},  {"Shape15", {204, 164}, blue}, {"Shape16", {140, 132}, blue},
    {"Shape17", {244, 84}, green}, {"Shape18", {276, 20}, green}, {"Shape19", {260, 60}, green},
    {"Shape20", {288, 36}, green}, {"Shape21", {276, 48}, green}, {"Shape22", {348, 52}, green},
    {"Shape23", {144, 28}, red},   {"Shape24", {172, 84}, red},   {"Shape25", {60, 72}, red},
    {"Shape26", {136, 60}, red},   {"Shape27", {100, 52}, red},
};

// Builds a program file byte by byte: the heading, the format version 1, then one line for each
// cell. The line break comes before a cell and not after it, so the file ends without one; an
// empty cell still adds its bare "\r\n". Tests use the result both as the expected content of a
// saved file and as a file to open.
QByteArray programImage(const QStringList& cells) {
    QByteArray bytes = "Kestrix : CPU : MS Contents\r\n1";
    for (const QString& cell : cells) {
        bytes += "\r\n" + cell.toLatin1();
    }
    return bytes;
}

// The marker text keeps a file that can't be opened apart from one that is empty, and it shows up
// plainly when a comparison with programImage fails.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// Sets HOME for the life of the object: the crash file lands there.
class HomeFolder {
public:
    // The old value is read in the initialiser list, before the body overwrites it. Objects may be
    // nested: crashWhoseSaveFails puts a second one over the fixture's, and leaving that test
    // brings the fixture's folder back.
    explicit HomeFolder(const QString& path) : saved_(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(path));
    }
    ~HomeFolder() { qputenv("HOME", saved_); }
    // A copy would put the saved value back a second time, at a moment that has nothing to do with
    // the scope that set it, so copying is ruled out.
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray saved_;
};

// Runs `action` inside the application's event loop, as the program runs; true when the program
// ended the loop itself (a watchdog ends it otherwise).
bool endsApplication(const std::function<void()>& action) {
    // A zero timer defers the action until exec() is processing events. Run directly, it could ask
    // the application to quit before there is a loop to end, and exec() would then wait for the
    // watchdog.
    QTimer::singleShot(0, qApp, action);
    // Ten seconds without an end make the loop return 1 and the function false, so a program that
    // stays open fails its test instead of hanging it. The timer is a local object and dies on
    // return, which keeps it from firing into a later test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    return QApplication::exec() == 0;
}

// The relative luminance of a colour and the contrast ratio of two colours, as WCAG 2 defines
// them; 4.5 : 1 is the least that its level AA allows for text.
double luminance(const QColor& colour) {
    // Undoes the sRGB encoding of one channel, given as 0 to 1, before the channels are weighted.
    // The weights 0.2126, 0.7152 and 0.0722 add up to 1, so black comes out as 0 and white as 1.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
// The order of the arguments doesn't matter, since the lighter colour always goes on top of the
// fraction. Equal colours give 1, the least possible; black and white give 1.05 / 0.05 = 21. The
// added 0.05 also keeps the divisor above zero for black.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The application's palette for the life of the object, as a desktop theme sets it.
class DesktopPalette {
public:
    // Widgets take their colours from the application's palette, so an object of this class has to
    // exist before the Program whose look is being tested. The previous palette is saved before
    // the new one replaces it.
    explicit DesktopPalette(const QPalette& palette) : saved_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    // Later tests compare pixels with QApplication::palette(), and all tests share one
    // application, so the original palette has to come back even when a check fails and the test
    // returns early.
    ~DesktopPalette() { QApplication::setPalette(saved_); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette saved_;
};

// A dark theme's colours: light text on dark grey.
QPalette darkPalette() {
    // The cell background (35) differs from the window face (53) so that a test can tell which of
    // the two a pixel came from. Roles not set here keep what a default QPalette gives them.
    QPalette dark;
    const QColor face(53, 53, 53);
    const QColor light(224, 224, 224);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Mid, QPalette::Dark}) {
        dark.setColor(role, face);
    }
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, face);
    // Text in this grey would be lost on a white unit box: 224 has a luminance of about 0.75, and
    // 1.05 / 0.80 is a contrast of about 1.3, far below 4.5. That is what
    // unitTextsReadOnADarkDesktop would catch.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::BrightText, QPalette::Light}) {
        dark.setColor(role, light);
    }
    return dark;
}

// The ways of starting a run that enterClickAndAccessKeys compares. Those ending in InCell leave
// the focus in the memory cell, and the others take it out or start after it has left; that
// decides whether the half-typed cell is checked before the run.
enum class Trigger {
    enterInCell,
    altRInCell,
    altSInCell,
    clickRun,
    clickStep,
    enterOnStep,
    altROnStep
};
// How the question on closing is answered. With none no box is expected at all; enterThenCancel
// stands for two boxes, the question and the save dialog that follows it.
enum class Answer { none, no, escape, enterThenCancel };

} // namespace

// Test data columns hold their values as Qt metatypes, which these two enums become here. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Answer)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds private slots by itself and runs them in the order declared. The names
    // initTestCase, init and cleanup are special: the first runs once before the tests, the other
    // two around each test and each data row. A slot ending in _data supplies the rows for the
    // test it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void startUp();
    void namedControls_data();
    void namedControls();
    void textsFitTheirBoxes();
    void unitTextsReadOnADarkDesktop();
    void assistiveToolsReadUnitsAndValues();
    void diagramColours_data();
    void diagramColours();
    void diagramScalesCrisply();
    void buttonGlyphs();
    void buttonGlyphsAtDoubleDensity();
    void applicationIconSizes();
    void errorReportText_data();
    void errorReportText();

    void typicalRunThenCloseSaves();
    void stepRunShowsEachStepOverItsState();
    void divisionErrorLeavesWindowIdle();
    void crashOfUnsavedProgram();
    void crashOfFiledProgram();
    void crashWhoseSaveFails();
    void fieldsShowTheEndOfEveryRun_data();
    void fieldsShowTheEndOfEveryRun();
    void enterClickAndAccessKeys_data();
    void enterClickAndAccessKeys();
    void loadedLongTextShownWhole();
    void editShortcutsInCell();
    void menuShortcutsFromReferenceWindow();
    void closeAsksOnlyWhenChanged_data();
    void closeAsksOnlyWhenChanged();
    void closeWhoseSaveFailsKeepsWindow();
    void fileDialogsAndNotice();

private:
    // Valid only while program_ holds a Program, that is from init() to cleanup(). The _data slots
    // run outside that span, so they must not use this or the helpers built on it.
    TForm1& window() { return program_->mainWindow(); }
    MachineState& machine() { return window().machine(); }
    // Returns a control by its object name and never null: a missing name, or a control of another
    // type, stops the whole test program with a message. A QVERIFY isn't possible here, because on
    // failure it returns without a value.
    template <class T> T* named(const char* name) {
        T* object = window().findChild<T*>(QString::fromLatin1(name));
        if (object == nullptr) {
            qFatal("no control named %s", name);
        }
        return object;
    }
    QString shown(const char* name) { return named<QLabel>(name)->text(); }
    // Only the client area is grabbed, so the coordinates match those of boxPoints, barPoints and
    // the geometry of the controls. They are used as pixel positions unscaled, which holds at a
    // device pixel ratio of 1.
    QImage grabDiagram() { return window().centralWidget()->grab().toImage(); }
    // Writes to the machine directly, without key presses or a change of focus, and leaves cells
    // that aren't listed as they were. Use it when typing isn't the point of the test; typed input
    // also goes through the cell field and its check.
    void setCells(std::initializer_list<std::pair<int, const char*>> cells) {
        for (const auto& [cell, text] : cells) {
            machine().setCell(cell, text);
        }
    }
    void verifyBoxes(const QImage& image, const QColor& fill);
    void verifyBars(const QImage& image);
    QString home() const { return home_.path(); }

    // The order of these members matters at the end. They are destroyed from the last to the
    // first: the program goes while HOME still points to the temporary folder, then HOME is
    // restored, then the folder is removed.
    QTemporaryDir home_;
    std::unique_ptr<HomeFolder> homeFolder_;
    std::unique_ptr<Program> program_;
};

void TestMainWindow::initTestCase() {
    // When a check fails in initTestCase, Qt Test skips the tests that follow. Without the
    // temporary folder, crash files would have nowhere to go but the real home folder.
    QVERIFY(home_.isValid());
    homeFolder_ = std::make_unique<HomeFolder>(home_.path());
}

void TestMainWindow::init() {
    // A new Program for each test and each data row, so cells, file name and focus start from the
    // same state. The temporary home folder isn't renewed: files written there by one test are
    // still there in the next.
    program_ = std::make_unique<Program>();
    program_->show();
    // QApplication::focusWidget() is null until a window is active, and many tests send their
    // first key to it at once.
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void TestMainWindow::cleanup() {
    // The old Program has to be gone before init() makes the next. Assigning over a held one would
    // construct the new program first, and two would exist side by side for a moment. cleanup()
    // also runs after a failed test.
    program_.reset();
}

// A failed check returns from this helper alone: the test is marked as failed, but its remaining
// lines still run. The loop stops at the first wrong box, whose name becomes the message.
void TestMainWindow::verifyBoxes(const QImage& image, const QColor& fill) {
    for (const DiagramPoint& box : boxPoints) {
        QVERIFY2(image.pixelColor(box.point) == fill, box.name);
    }
}

// Compares exact colours, so it also shows that no bar was tinted or blended when the boxes behind
// it changed their fill.
void TestMainWindow::verifyBars(const QImage& image) {
    for (const BarPoint& bar : barPoints) {
        QVERIFY2(image.pixelColor(bar.point) == bar.colour, bar.name);
    }
}

void TestMainWindow::startUp() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrix : CPU"));
    QCOMPARE(window().windowTitle(), QStringLiteral("Kestrix : CPU"));
    QCOMPARE(window().objectName(), QStringLiteral("Form1"));
    // Run has the focus at the start, and the keyboard tests count on it: one Tab leads to Step,
    // the second to m0, and from there each Tab to the next cell.
    QCOMPARE(QApplication::focusWidget(), named<QPushButton>("runbtn"));
    for (const char* reg : {"mar", "pc", "cir", "cu", "mrb", "mwb", "accu1", "accu2"}) {
        QCOMPARE(shown(reg), QStringLiteral("00000000"));
    }
    for (int i = 0; i < kestrix::cellCount; ++i) {
        // The temporary string behind qPrintable lives until the end of the full statement, so the
        // pointer is still good while named() searches. Storing it in a variable first would leave
        // it dangling.
        QCOMPARE(named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)))->text(),
                 QStringLiteral("00000000"));
    }
    verifyBoxes(grabDiagram(), Qt::white);
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
    QVERIFY(!program_->referenceWindow().isVisible());
    QVERIFY(!program_->aboutWindow().isVisible());

    // A fixed client area below the menu bar, a close box only, centred on the screen.
    QWidget* client = window().centralWidget();
    QCOMPARE(client->size(), QSize(442, 305));
    QCOMPARE(client->y(), window().menuBar()->height());
    // Equal minimum and maximum sizes are what makes a window impossible to resize.
    QCOMPARE(window().minimumSize(), window().maximumSize());
    QVERIFY(!(window().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(window().windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(window().windowFlags() & Qt::WindowCloseButtonHint);
    // Uses the frame, title bar included, against the part of the screen that panels leave free.
    // Two pixels in all are allowed, for instance one across and one down, because centring odd
    // and even sizes has to round.
    const QPoint offCentre =
        window().frameGeometry().center() - window().screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off by %1,%2; frame %3,%4 %5x%6")
                            .arg(offCentre.x())
                            .arg(offCentre.y())
                            .arg(window().frameGeometry().x())
                            .arg(window().frameGeometry().y())
                            .arg(window().frameGeometry().width())
                            .arg(window().frameGeometry().height())));
}

void TestMainWindow::namedControls_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("accessibleName");
    // The row tag is the object name itself, which namedControls reads back to find the control.
    // The empty default means that a widget must have no accessible name of its own, as for the
    // two buttons; for actions the column isn't looked at.
    const auto row = [](const char* name, const char* className, const char* accessible = "") {
        QTest::newRow(name) << QString::fromLatin1(className) << QString::fromLatin1(accessible);
    };
    row("mar", "QLabel", "MAR");
    row("pc", "QLabel", "PC/SCR");
    row("cir", "QLabel", "CIR");
    row("cu", "QLabel", "CU");
    row("mrb", "QLabel", "MRB");
    row("mwb", "QLabel", "MWB");
    row("accu1", "QLabel", "ACCU1");
    row("accu2", "QLabel", "ACCU2");
    row("m0", "kestrix::CellEdit", "Memory cell 0000");
    row("m5", "kestrix::CellEdit", "Memory cell 0101");
    row("m7", "kestrix::CellEdit", "Memory cell 0111");
    row("runbtn", "QPushButton");
    row("stepbtn", "QPushButton");
    for (const char* action : {"New1", "Open1", "Save1", "SaveAs1", "Exit1", "Copy1", "Paste1",
                               "MachineCodeReference1", "OnlineManual1", "About1"}) {
        row(action, "QAction");
    }
}

void TestMainWindow::namedControls() {
    QFETCH(QString, className);
    QFETCH(QString, accessibleName);
    QObject* object = window().findChild<QObject*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(object != nullptr);
    // The meta-object gives the object's actual class with its namespace, so this is stricter than
    // a cast: a cell that had become a plain QLineEdit would pass a cast to QLineEdit but fail
    // here.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        QCOMPARE(widget->accessibleName(), accessibleName);
    }
    // These labels show cell contents, which may be any text. With Qt's automatic format, a text
    // that looks like HTML would be laid out as markup instead of being shown character for
    // character.
    if (auto* label = qobject_cast<QLabel*>(object)) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestMainWindow::textsFitTheirBoxes() {
    const std::pair<const char*, QRect> fields[] = {
        {"cu", {40, 8, 89, 41}},      {"cir", {160, 112, 97, 41}},  {"mwb", {160, 216, 97, 41}},
        {"mrb", {160, 176, 97, 41}},  {"pc", {160, 8, 97, 41}},     {"mar", {296, 8, 97, 41}},
        {"accu1", {16, 120, 97, 41}}, {"accu2", {16, 168, 97, 41}},
    };
    for (const auto& [name, box] : fields) {
        // One pixel is taken off each side for the box's outline. For cu the box 40,8 of 89 x 41
        // leaves 41,9 of 87 x 39, and the label has to lie wholly within that or it would paint
        // over the frame.
        QVERIFY2(box.adjusted(1, 1, -1, -1).contains(named<QLabel>(name)->geometry()), name);
    }
    auto* cell = named<QLineEdit>("m0");
    QCOMPARE(cell->geometry(), QRect(344, 80, 81, 21));
    // Eight zeros are a full memory word. If they were wider than the field, the line edit would
    // scroll and hide part of the word.
    QVERIFY(cell->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) <
            cell->contentsRect().width());
}

void TestMainWindow::unitTextsReadOnADarkDesktop() {
    // The program made by init() was built under the ordinary palette. It is dropped first, then
    // the palette is set, then a new program is made, so the window starts under the dark theme as
    // it would on such a desktop.
    program_.reset();
    const QPalette dark = darkPalette();
    const DesktopPalette desktop(dark);
    program_ = std::make_unique<Program>();
    program_->show();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    const QImage image = grabDiagram();

    // Every text on a unit box, in the area its ink can take, on the innermost box under it.
    struct Text {
        QString name;
        QRect area;
    };
    QList<Text> texts;
    QList<QRect> boxes;
    // Sorts the table the diagram is described by into box rectangles and text areas. Boxes are
    // collected in full before any text is matched, so a text may come before its box in the
    // table.
    for (const kestrix::DiagramItem& item : kestrix::diagramItems) {
        const QString name = QString::fromLatin1(item.name.data(), item.name.size());
        const QString text = QString::fromLatin1(item.text.data(), item.text.size());
        switch (item.kind) {
        case kestrix::DiagramKind::box:
            boxes << kestrix::toQt(item.rect);
            break;
        case kestrix::DiagramKind::caption:
            // Only the top left corner is taken from the table; the extent is measured from the
            // text in the font for that kind of item, 11 for captions and the window font for
            // addresses. If the drawing used another font, these areas would no longer fit the
            // ink.
            texts.append({name, QRect(kestrix::toQt(item.rect).topLeft(),
                                      QFontMetrics(kestrix::blackFont(11)).size(0, text))});
            break;
        case kestrix::DiagramKind::address:
            texts.append({name, QRect(kestrix::toQt(item.rect).topLeft(),
                                      QFontMetrics(kestrix::windowFont()).size(0, text))});
            break;
        case kestrix::DiagramKind::field:
            // A field is a live label that sizes itself, so its present geometry is used rather
            // than the table's rectangle.
            texts.append({name, named<QLabel>(qPrintable(name))->geometry()});
            break;
        case kestrix::DiagramKind::bar:
            break;
        }
    }
    for (const Text& text : texts) {
        QRect box;
        // Finds the innermost box in whatever order they come. A candidate replaces the present
        // one only when it lies inside it: after an outer box an inner one takes over, while after
        // an inner box the outer one is passed by. A text on no box leaves the rectangle null and
        // fails below.
        for (const QRect& b : boxes) {
            if (b.contains(text.area.topLeft()) && (box.isNull() || box.contains(b))) {
                box = b;
            }
        }
        QVERIFY2(!box.isNull(), qPrintable(text.name));
        // The outline is cut off before measuring. Its black pixels have a contrast of 21 with
        // white and would make any text seem readable, even one that can't be seen.
        const QRect area = text.area & box.adjusted(1, 1, -1, -1);
        // Starts from 1, the contrast of white with itself, and keeps the strongest pixel found.
        // The edges of smoothed letters are blends with the background, so an average would say
        // little; the darkest pixel comes closest to the true ink colour.
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), Qt::white));
            }
        }
        QVERIFY2(strongest >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1 in %3,%4 %5x%6")
                                                  .arg(text.name)
                                                  .arg(strongest)
                                                  .arg(area.x())
                                                  .arg(area.y())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    }
    // Everything else keeps to the desktop's colours.
    QCOMPARE(image.pixelColor(4, 4), dark.color(QPalette::Button));
    // The point lies 30 pixels right of the field's middle, to miss the digits. In a field as wide
    // as m0, 81 pixels, the middle is column 40 and the point column 70.
    const QLineEdit* cell = named<QLineEdit>("m3");
    QCOMPARE(image.pixelColor(cell->geometry().center() + QPoint(30, 0)),
             dark.color(QPalette::Base));
}

void TestMainWindow::assistiveToolsReadUnitsAndValues() {
    // What a screen reader reads: a register's unit as its name and its value at the start of
    // its description (the tooltip's reading of the word follows it), a cell's address in its
    // name and its text as its value, all kept current.
    const auto read = [](QObject* object, QAccessible::Text what) {
        // The query gives null for an object that has no accessible interface. The marker text
        // turns that into a readable mismatch instead of a crash.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face != nullptr ? face->text(what) : QStringLiteral("<not accessible>");
    };
    const std::pair<const char*, const char*> fields[] = {
        {"mar", "MAR"}, {"pc", "PC/SCR"}, {"cir", "CIR"},     {"cu", "CU"},
        {"mrb", "MRB"}, {"mwb", "MWB"},   {"accu1", "ACCU1"}, {"accu2", "ACCU2"},
    };
    for (const auto& [name, unit] : fields) {
        QCOMPARE(read(named<QLabel>(name), QAccessible::Name), QString::fromLatin1(unit));
        // Only the start is compared, because the reading of the word that follows the value in
        // the description changes with the value.
        QVERIFY(read(named<QLabel>(name), QAccessible::Description).startsWith("00000000"));
    }
    // The upper four bits of a word are the operation and the lower four the address: 0000 0110
    // loads cell 6, and 1111 stops. Cell 6 holds 3, so ACCU1 has to be read out as 00000011 after
    // the run.
    setCells({{0, "00000110"}, {1, "11110000"}, {6, "00000011"}}); // LOAD 6, STOP
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    QVERIFY(read(named<QLabel>("accu1"), QAccessible::Description).startsWith("00000011"));
    // All the units are read again after the run. A description set once at the start would still
    // say 00000000 here, while the label beside it shows the new value.
    for (const auto& [name, unit] : fields) {
        QCOMPARE(read(named<QLabel>(name), QAccessible::Name), QString::fromLatin1(unit));
        QVERIFY(read(named<QLabel>(name), QAccessible::Description).startsWith(shown(name)));
    }

    for (int i = 0; i < kestrix::cellCount; ++i) {
        auto* cell = named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)));
        // The address in binary, filled up to four digits: cell 5 gives "101" and so "0101".
        const QString address = QString::number(i, 2).rightJustified(4, QLatin1Char('0'));
        QVERIFY(read(cell, QAccessible::Name).contains(address));
        QCOMPARE(read(cell, QAccessible::Value), QString::fromLatin1(machine().cell(i)));
    }
    auto* m7 = named<QLineEdit>("m7");
    QTest::mouseClick(m7, Qt::LeftButton);
    // End puts the cursor behind the last digit and drops any selection, so Backspace removes one
    // digit and not the whole text. Seven zeros are left, and the accessible value has to follow
    // while the cell is still being edited.
    QTest::keyClick(m7, Qt::Key_End);
    QTest::keyClick(m7, Qt::Key_Backspace);
    QCOMPARE(read(m7, QAccessible::Value), QStringLiteral("0000000"));
}

void TestMainWindow::diagramColours_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    for (const DiagramPoint& box : boxPoints) {
        QTest::newRow(box.name) << box.point << QColor(Qt::white);
    }
    for (const BarPoint& bar : barPoints) {
        QTest::newRow(bar.name) << bar.point << bar.colour;
    }
    // The tables and the application's palette are enough to build the rows; no window exists yet
    // when this slot runs. The point 4,4 lies in the top left corner, outside the boxes.
    QTest::newRow("button-face background")
        << QPoint(4, 4) << QApplication::palette().color(QPalette::Button);
}

// Looks at one point per row, so several wrong colours are reported together, whereas verifyBoxes
// and verifyBars stop at their first.
void TestMainWindow::diagramColours() {
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QCOMPARE(grabDiagram().pixelColor(point), colour);
}

void TestMainWindow::diagramScalesCrisply() {
    // Painted at twice the size, every edge falls between device pixels: no blended colours.
    QImage image(window().centralWidget()->size() * 2, QImage::Format_ARGB32);
    // The ratio has to be set before rendering: the painter then scales the 442 x 305 drawing to
    // fill 884 x 610 pixels. Without it the drawing would take up a quarter of the image.
    image.setDevicePixelRatio(2);
    // A new QImage has undefined contents. Clearing it makes a spot the widget leaves unpainted
    // show as transparent and not as a chance colour.
    image.fill(Qt::transparent);
    window().centralWidget()->render(&image);
    const auto at = [&image](int x, int y) {
        return image.pixelColor(x, y);
    };
    // Shape1's outline (x 40) is two device pixels wide; Shape23 starts in its last column (128).
    QCOMPARE(at(79, 60), QApplication::palette().color(QPalette::Button));
    // Coordinates are device pixels here, and column x of the diagram covers 2x and 2x + 1. The
    // outline in column 40 is therefore 80 and 81, with the background ending at 79 and the white
    // fill starting at 82. A smoothed line would show a grey in one of the four.
    QCOMPARE(at(80, 60), QColor(Qt::black));
    QCOMPARE(at(81, 60), QColor(Qt::black));
    QCOMPARE(at(82, 60), QColor(Qt::white));
    QCOMPARE(at(255, 56), QColor(Qt::white));
    QCOMPARE(at(256, 56), red);
    // 321 is the second half of column 160, where Shape7's box begins, so the red bar runs from
    // column 128 through 160 and replaces the outline there. 322 belongs to column 161 and is
    // already the fill.
    QCOMPARE(at(321, 56), red);
    QCOMPARE(at(322, 56), QColor(Qt::white)); // inside Shape7: the bar covers its outline
}

void TestMainWindow::buttonGlyphs() {
    // Two images each: the normal one and a greyed one, transparent where the bottom-left pixel's
    // colour is.
    for (const char* name : {"runbtn", "stepbtn"}) {
        const QIcon icon = named<QPushButton>(name)->icon();
        const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
        // When an icon has no picture for the disabled mode, Qt derives one from the normal
        // picture through the style, with a result that depends on the style. The exact grey below
        // requires a picture of its own.
        const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QCOMPARE(normal.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(normal.pixelColor(1, 1), QColor(Qt::black));
        QCOMPARE(disabled.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(disabled.pixelColor(1, 1), QColor(0x80, 0x80, 0x80));
    }
}

void TestMainWindow::buttonGlyphsAtDoubleDensity() {
    // At twice the density each glyph is a drawing of its own, finer than its 16 x 16 picture:
    // some 2 x 2 block of device pixels holds two colours.
    for (const char* name : {"runbtn", "stepbtn"}) {
        const QIcon icon = named<QPushButton>(name)->icon();
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage image = icon.pixmap(QSize(16, 16), 2.0, mode).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            QCOMPARE(image.pixelColor(0, 31).alpha(), 0);
            bool finer = false;
            // Goes in steps of two so that each block covers one pixel of the 16 x 16 picture. In
            // a picture that was merely doubled, the four pixels of each block are alike, so a
            // single uneven block is proof enough and ends both loops.
            for (int y = 0; y < 32 && !finer; y += 2) {
                for (int x = 0; x < 32 && !finer; x += 2) {
                    const QRgb corner = image.pixel(x, y);
                    finer = image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner ||
                            image.pixel(x + 1, y + 1) != corner;
                }
            }
            QVERIFY2(finer, name);
        }
    }
    const QImage run = named<QPushButton>("runbtn")->icon().pixmap(QSize(16, 16), 2.0).toImage();
    QCOMPARE(run.pixelColor(2, 2), QColor(Qt::black)); // the frame, two device pixels wide
    QCOMPARE(run.pixelColor(3, 3), QColor(Qt::black));
    QCOMPARE(run.pixelColor(4, 4), QColor(Qt::white));
    // Columns 10 and 11 in row 6 belong to the same block, pixel 5,3 of the small picture. Green
    // beside white there can't come from enlarging it.
    QCOMPARE(run.pixelColor(10, 6), QColor(0x00, 0xA0, 0x00)); // the tip of the triangle's edge
    QCOMPARE(run.pixelColor(11, 6), QColor(Qt::white));
}

void TestMainWindow::applicationIconSizes() {
    // The window icon holds a picture for each size; none is another size scaled.
    const QIcon icon = window().windowIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    }
    // Two QImage objects are equal only if their formats agree too, so the resource is first
    // converted to the format in which the icon delivers its pixels.
    QCOMPARE(icon.pixmap(QSize(32, 32)).toImage(),
             kestrix::resourceImage(QStringLiteral("icon.xpm"))
                 .convertToFormat(icon.pixmap(QSize(32, 32)).toImage().format()));
    // At 16 pixels a simpler picture: a chip with CPU in red across it, no product word.
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    QCOMPARE(small.size(), QSize(16, 16));
    QCOMPARE(small.pixelColor(3, 7), QColor(0xE0, 0x00, 0x00)); // C
    QCOMPARE(small.pixelColor(0, 2), QColor(0x40, 0x40, 0x40)); // the chip's outline
    QCOMPARE(small.pixelColor(0, 0).alpha(), 0);
    // The application's icon is compared as well, since windows without an icon of their own take
    // it from there.
    QCOMPARE(QApplication::windowIcon().availableSizes(), icon.availableSizes());
}

// The rows pin down one rule: a full stop is added when the last character's code is above that of
// the full stop, 0x2E. The slash is 0x2F and gets one, the hyphen is 0x2D and doesn't, and neither
// do the exclamation mark and the blank. An empty message has no last character and stays empty.
void TestMainWindow::errorReportText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gains a full stop") << "Division by zero"
                                              << "Division by zero.";
    QTest::newRow("slash sorts after the full stop") << "Cannot open file /a/"
                                                     << "Cannot open file /a/.";
    QTest::newRow("full stop stays single") << "Stream write error."
                                            << "Stream write error.";
    QTest::newRow("exclamation mark sorts before") << "Oops!"
                                                   << "Oops!";
    QTest::newRow("hyphen sorts before") << "a-"
                                         << "a-";
    QTest::newRow("blank sorts before") << "trailing "
                                        << "trailing ";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestMainWindow::errorReportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(kestrix::errorReportText(message), shown);
}

void TestMainWindow::typicalRunThenCloseSaves() {
    // LOAD 6, ADD 7, STORE 5, STOP; cells 6 and 7 hold 3 and 4. Typed cell by cell, Tab between.
    const QStringList program = {"00000110", "00010111", "00100101", "11110000",
                                 "00000000", "00000000", "00000011", "00000100"};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to Step
    for (int i = 0; i < kestrix::cellCount; ++i) {
        // Reaching a line edit with Tab selects its whole text, so the typed digits replace the
        // eight zeros instead of adding to them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* cell = named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)));
        QCOMPARE(QApplication::focusWidget(), cell);
        QTest::keyClicks(cell, program.at(i));
        // Typed is stored: the machine holds the text at once.
        QCOMPARE(QString::fromLatin1(machine().cell(i)), program.at(i));
    }
    QVERIFY(window().document().changed());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Run, from the cell m7
    // LOAD 6 brings 3 into ACCU1, ADD 7 fetches 4 into ACCU2 and makes 7, and STORE 5 sends 7 out
    // through MWB. STOP is fetched from address 3, which stays in MAR, while PC has already moved
    // on to 4.
    QCOMPARE(shown("accu1"), QStringLiteral("00000111"));
    QCOMPARE(shown("accu2"), QStringLiteral("00000100"));
    QCOMPARE(shown("mwb"), QStringLiteral("00000111"));
    QCOMPARE(shown("pc"), QStringLiteral("00000100"));
    QCOMPARE(shown("mar"), QStringLiteral("00000011"));
    QCOMPARE(shown("cu"), QStringLiteral("00001111"));
    QCOMPARE(shown("cir"), QStringLiteral("11110000"));
    QCOMPARE(shown("mrb"), QStringLiteral("11110000"));
    QCOMPARE(named<QLineEdit>("m5")->text(), QStringLiteral("00000111"));
    QCOMPARE(QApplication::focusWidget(), named<QLineEdit>("m7"));
    QVERIFY(named<QPushButton>("runbtn")->isEnabled());

    const QString path = home() + QStringLiteral("/typical.KXP");
    // The answers are queued before the window is closed, because the boxes open inside close()
    // and control doesn't come back to the test until they are gone.
    ModalScript script;
    script.then(ModalScript::click(QMessageBox::Yes)).then(ModalScript::chooseFile(path));
    QVERIFY(endsApplication([this] { window().close(); }));
    QVERIFY(!window().isVisible());
    QCOMPARE(script.seen().size(), 2);
    const ModalRecord& question = script.seen().at(0);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    QCOMPARE(question.text, QStringLiteral("Save changes to your program?"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons.size(), 2);
    QCOMPARE(script.seen().at(1).title, QStringLiteral("Save CPU Program"));
    // The saved program differs from the typed one in one cell: the run's STORE wrote 7 to cell 5,
    // and a save takes the cells as they are now.
    QStringList stored = program;
    stored[5] = QStringLiteral("00000111");
    QCOMPARE(fileBytes(path), programImage(stored));
}

void TestMainWindow::stepRunShowsEachStepOverItsState() {
    setCells({{0, "00000110"},
              {1, "00010111"},
              {2, "00100101"},
              {3, "11110000"},
              {6, "00000011"},
              {7, "00000100"}});
    // What the main window looks like while a step message is open. It has to be copied at that
    // moment, since the run goes on as soon as the box closes.
    struct Behind {
        bool run, step, newProgram, open;
        QString pc, accu1, m5;
    };
    QList<Behind> behind;
    // Wraps an answer so that the window is recorded first and the box closed afterwards. The
    // answer is captured by value because the returned function outlives this call; the rest is
    // captured by reference and lives as long as the test.
    const auto look = [&](ModalScript::Answer close) {
        return [&, close](QWidget* box) {
            behind.append({named<QPushButton>("runbtn")->isEnabled(),
                           named<QPushButton>("stepbtn")->isEnabled(),
                           named<QAction>("New1")->isEnabled(),
                           named<QAction>("Open1")->isEnabled(), shown("pc"), shown("accu1"),
                           named<QLineEdit>("m5")->text()});
            close(box);
        };
    };
    // OK, Escape, the close box and Enter all go on with the run.
    ModalScript script;
    script.then(look(ModalScript::click(QMessageBox::Ok)))
        .then(look(ModalScript::key(Qt::Key_Escape)))
        .then(look(ModalScript::closeBox()))
        .then(look(ModalScript::key(Qt::Key_Return)));
    // The click returns only when the whole run is over, because each message holds it in an event
    // loop of its own. The lists can therefore be checked straight afterwards.
    QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);

    const QStringList messages = {"Step 0: 0000.0110", "Step 1: 0001.0111", "Step 2: 0010.0101",
                                  "Step 3: 1111.0000"};
    // A message appears before its instruction is carried out, so each entry shows the result of
    // the steps before it. At step 1 ACCU1 holds the 3 loaded in step 0, and at step 2 the sum 7.
    // PC equals the step number and reaches 4 only after the last box.
    const QStringList pc = {"00000000", "00000001", "00000010", "00000011"};
    const QStringList accu1 = {"00000000", "00000011", "00000111", "00000111"};
    // The STORE before the last step has written cell 5, and its field shows it.
    const QStringList m5 = {"00000000", "00000000", "00000000", "00000111"};
    QCOMPARE(script.seen().size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ModalRecord& box = script.seen().at(i);
        QCOMPARE(box.text, messages.at(i));
        QCOMPARE(box.title, QStringLiteral("Kestrix : CPU"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons.size(), 1);
        // While stepping, Step stays enabled, but Run, New and Open are off: they would start a
        // second run or replace the cells under the one in progress.
        QVERIFY(!behind.at(i).run && behind.at(i).step);
        QVERIFY(!behind.at(i).newProgram && !behind.at(i).open);
        QCOMPARE(behind.at(i).pc, pc.at(i));
        QCOMPARE(behind.at(i).accu1, accu1.at(i));
        QCOMPARE(behind.at(i).m5, m5.at(i));
    }
    QCOMPARE(shown("pc"), QStringLiteral("00000100"));
    // Every field is sized to the text it shows now, as a label that sizes itself.
    for (const char* reg : {"mar", "pc", "cir", "cu", "mrb", "mwb", "accu1", "accu2"}) {
        QCOMPARE(named<QLabel>(reg)->size(), named<QLabel>(reg)->sizeHint());
    }
    QVERIFY(named<QPushButton>("runbtn")->isEnabled());
    QVERIFY(named<QAction>("New1")->isEnabled() && named<QAction>("Open1")->isEnabled());
    // Asks the window for its focus widget instead of the application. The application has none
    // while no window is active, which may be so just after a message box has closed.
    QCOMPARE(window().focusWidget(), named<QPushButton>("stepbtn"));
}

void TestMainWindow::divisionErrorLeavesWindowIdle() {
    // LOAD 2, DIV 3 with cell 3 holding 0.
    setCells({{0, "00000010"}, {1, "01010011"}, {2, "00000111"}});
    bool enabledBehind = false;
    QImage behind;
    ModalScript script;
    // Looks at the window while the report is open. Unlike a step message, the report comes when
    // the run is already over, so Run, Step, New and Open have to be enabled behind it.
    script.then([&](QWidget* box) {
        enabledBehind = named<QPushButton>("runbtn")->isEnabled() &&
                        named<QPushButton>("stepbtn")->isEnabled() &&
                        named<QAction>("New1")->isEnabled() && named<QAction>("Open1")->isEnabled();
        behind = grabDiagram();
        ModalScript::click(QMessageBox::Ok)(box);
    });
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);

    QCOMPARE(script.seen().size(), 1);
    const ModalRecord& report = script.seen().at(0);
    QCOMPARE(report.title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(report.text, QStringLiteral("Division by zero."));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons.size(), 1);
    QVERIFY(enabledBehind);
    verifyBoxes(behind, Qt::white);
    // The run stopped at the division: ACCU1 and PC as before it, the divisor in ACCU2.
    QCOMPARE(shown("accu1"), QStringLiteral("00000111"));
    // The divisor had been fetched into ACCU2 before the division failed, but PC still points to
    // cell 1, the DIV itself, because that instruction never finished.
    QCOMPARE(shown("accu2"), QStringLiteral("00000000"));
    QCOMPARE(shown("pc"), QStringLiteral("00000001"));
    QCOMPARE(shown("cu"), QStringLiteral("00000101"));
    QVERIFY(window().document().changed());
    // The home folder is shared by all tests and the file isn't removed here first, so this test
    // has to stay ahead of crashOfUnsavedProgram, which leaves one behind.
    QVERIFY(!QFile::exists(home() + QStringLiteral("/cpu1.kxp")));
    QCOMPARE(window().focusWidget(), named<QPushButton>("runbtn"));

    // Idle again: the next Run works.
    machine().setCell(1, "11110000");
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    QCOMPARE(shown("pc"), QStringLiteral("00000010"));
    QCOMPARE(script.seen().size(), 1);
}

void TestMainWindow::crashOfUnsavedProgram() {
    const QString crashFile = home() + QStringLiteral("/cpu1.kxp");
    // Clears away a file from an earlier test, so the content compared below can only have been
    // written by this crash.
    QFile::remove(crashFile);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(named<QLineEdit>("m0"), QStringLiteral("00001000")); // LOAD 8: no such cell
    QVERIFY(window().document().changed());

    // Both values are taken while the crash text is open, since the window closes once the box has
    // been answered.
    QImage behind;
    QString marBehind;
    ModalScript script;
    script.then([&](QWidget* box) {
        behind = grabDiagram();
        marBehind = shown("mar");
        ModalScript::click(QMessageBox::Ok)(box);
    });
    // A crash whose program could be saved ends the application, so the click has to happen inside
    // an event loop that can be ended.
    QVERIFY(endsApplication(
        [this] { QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton); }));

    QVERIFY(!window().isVisible());
    QCOMPARE(script.seen().size(), 1); // the crash text, and no save question
    const ModalRecord& text = script.seen().at(0);
    QCOMPARE(text.title, QStringLiteral("Error"));
    QCOMPARE(text.icon, QMessageBox::Critical);
    QCOMPARE(text.buttons.size(), 1);
    QCOMPARE(text.text, QStringLiteral("Your CPU has crashed, returning error message: "
                                       "\"Memory address out of range!\" Your program was saved "
                                       "to ") +
                            crashFile + QLatin1Char('.'));
    QCOMPARE(fileBytes(crashFile), programImage({"00001000", "00000000", "00000000", "00000000",
                                                 "00000000", "00000000", "00000000", "00000000"}));
    // Writing the crash file doesn't rename the program, which is still NEW, but it does count as
    // saving: nothing is left unsaved, and so the closing window asks no question.
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
    QCOMPARE(marBehind, QStringLiteral("00001000")); // the state at the crash
    // Only the unit boxes turn red: the bars and the cell fields keep their colours.
    verifyBoxes(behind, Qt::red);
    verifyBars(behind);
    const QLineEdit* cell = named<QLineEdit>("m3");
    QCOMPARE(behind.pixelColor(cell->geometry().center() + QPoint(30, 0)),
             cell->palette().color(QPalette::Base));
}

void TestMainWindow::crashOfFiledProgram() {
    QFile::remove(home() + QStringLiteral("/cpu1.kxp"));
    const QString path = home() + QStringLiteral("/filed.KXP");
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    // Saving first gives the program a file name, the one thing that sets this crash apart from
    // crashOfUnsavedProgram. The trigger returns when the scripted dialog has been answered.
    named<QAction>("SaveAs1")->trigger();
    QCOMPARE(window().document().filename(), path);

    // LOAD 6, STORE 5, JUMP 0, for ever.
    setCells({{0, "00000110"}, {1, "00100101"}, {2, "10010000"}, {6, "10101010"}});
    QString m5Behind;
    // Added to the same script after its first answer has been used up, so the records go on
    // counting: the save dialog is number 0 and the crash text number 1.
    script.then([&](QWidget* box) {
        m5Behind = named<QLineEdit>("m5")->text();
        ModalScript::click(QMessageBox::Ok)(box);
    });
    QVERIFY(
        endsApplication([this] { QTest::keyClick(named<QPushButton>("runbtn"), Qt::Key_Return); }));

    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().at(1).text,
             QStringLiteral("Your CPU has crashed, returning error message: \"Your program has "
                            "entered infinite iteration! Please add a stop command!\" Your "
                            "program was saved to ") +
                 path + QLatin1Char('.'));
    // Cell 5 holds the value copied from cell 6 by STORE, so the file shows the program as it was
    // at the crash and not as it was when first saved.
    QCOMPARE(fileBytes(path), programImage({"00000110", "00100101", "10010000", "00000000",
                                            "00000000", "10101010", "10101010", "00000000"}));
    QCOMPARE(m5Behind, QStringLiteral("10101010")); // the crash text shows over the stored cell
    // A program with a file name is saved to that file, and nothing is written to the home folder.
    QVERIFY(!QFile::exists(home() + QStringLiteral("/cpu1.kxp")));
    QCOMPARE(window().document().filename(), path);
    QVERIFY(!window().document().changed());
    QVERIFY(!window().isVisible());
}

void TestMainWindow::crashWhoseSaveFails() {
    // A home folder that is a plain file: nothing can be created in it.
    const QString notAFolder = home() + QStringLiteral("/plain-file");
    {
        // Opening for writing creates the empty file, and the end of the block closes it again.
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const HomeFolder homeFolder(notAFolder);
    setCells({{0, "00001000"}});

    QImage behind;
    bool enabledBehind = false;
    ModalScript script;
    script.then([&](QWidget* box) {
        behind = grabDiagram();
        enabledBehind =
            named<QPushButton>("runbtn")->isEnabled() && named<QPushButton>("stepbtn")->isEnabled();
        ModalScript::click(QMessageBox::Ok)(box);
    });
    // Clicked without endsApplication: with the program unsaved, the window has to stay open and
    // the application must not end.
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);

    QCOMPARE(script.seen().size(), 1); // the write failure, no crash text
    const ModalRecord& report = script.seen().at(0);
    QCOMPARE(report.title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.text,
             QStringLiteral("Cannot create file ") + notAFolder + QStringLiteral("/cpu1.kxp."));
    QVERIFY(enabledBehind);
    // The boxes are red although no crash text appears. The same check after the report has closed
    // shows that they stay red, and the document still counts as changed, so the user can save it
    // elsewhere.
    verifyBoxes(behind, Qt::red);
    QVERIFY(window().isVisible());
    QVERIFY(window().document().changed());
    verifyBoxes(grabDiagram(), Qt::red);
}

void TestMainWindow::fieldsShowTheEndOfEveryRun_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("report"); // the error report; %1 is the home folder
    // After the common LOAD and STORE, 11110000 stops at once, 00000000 is LOAD 0 and lets the run
    // go on through the last cell, 01010111 divides by the 0 in cell 7, and 00001000 loads from
    // cell 8, which doesn't exist.
    QTest::newRow("STOP") << "11110000" << false << "";
    QTest::newRow("end of the store") << "00000000" << false << "";
    QTest::newRow("division error") << "01010111" << false << "Division by zero.";
    QTest::newRow("crash whose save fails")
        << "00001000" << true << "Cannot create file %1/cpu1.kxp.";
}

void TestMainWindow::fieldsShowTheEndOfEveryRun() {
    QFETCH(QString, last);
    QFETCH(bool, saveFails);
    QFETCH(QString, report);
    // A home folder that is a plain file: the crash file cannot be created in it.
    const QString notAFolder = home() + QStringLiteral("/plain-file");
    // Empty unless the save is to fail, yet declared outside the block so that the changed HOME
    // lasts until the test ends. An object inside the block would restore it before the run.
    std::optional<HomeFolder> homeFolder;
    if (saveFails) {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        homeFolder.emplace(notAFolder);
    }
    // LOAD 6, STORE 5, then the instruction that ends the run; cell 7 holds the divisor 0.
    window().machine().setCell(2, last.toStdString());
    setCells({{0, "00000110"}, {1, "00100101"}, {6, "10101010"}});
    QStringList m5Behind;
    ModalScript script;
    // The answer is queued for each row, also for the two in which no box is expected; there it is
    // simply left over, and the empty record list below is what counts.
    script.then([&](QWidget* box) {
        m5Behind << named<QLineEdit>("m5")->text();
        ModalScript::click(QMessageBox::Ok)(box);
    });
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);

    if (report.isEmpty()) {
        QVERIFY(script.seen().isEmpty());
    } else {
        QCOMPARE(script.seen().size(), 1);
        // Puts the folder into the one report that has a %1; the division report has no such place
        // and comes back unchanged.
        QCOMPARE(script.seen().at(0).text, report.arg(notAFolder));
        QCOMPARE(m5Behind, QStringList{"10101010"}); // the report shows over the stored cell
    }
    QCOMPARE(named<QLineEdit>("m5")->text(), QStringLiteral("10101010"));
    QCOMPARE(shown("mwb"), QStringLiteral("10101010"));
    QVERIFY(window().document().changed());
    QVERIFY(named<QPushButton>("runbtn")->isEnabled());
}

void TestMainWindow::enterClickAndAccessKeys_data() {
    // The column cellAfter is used twice, for the text of m0 and for the final ACCU1. The check on
    // leaving a cell fills it up with zeros on the right, turning 11 into 11000000. The column
    // stepping tells whether step messages are to be expected.
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("stepping");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<QString>("focusAfter");
    // Keys that leave the focus in the cell run on "11" as typed; moving the focus checks first.
    QTest::newRow("Enter in the cell runs it as typed") << Trigger::enterInCell << false << "11"
                                                        << "m0";
    QTest::newRow("Alt+R in the cell runs it as typed") << Trigger::altRInCell << false << "11"
                                                        << "m0";
    QTest::newRow("Alt+S in the cell steps it as typed") << Trigger::altSInCell << true << "11"
                                                         << "m0";
    QTest::newRow("click on Run checks the cell first") << Trigger::clickRun << false << "11000000"
                                                        << "runbtn";
    QTest::newRow("click on Step checks the cell first") << Trigger::clickStep << true << "11000000"
                                                         << "stepbtn";
    QTest::newRow("Enter on Step steps") << Trigger::enterOnStep << true << "11000000"
                                         << "stepbtn";
    // Run disables Step, which has the focus: the focus stays with it rather than pass on.
    QTest::newRow("Alt+R on Step runs and leaves the focus on Step")
        << Trigger::altROnStep << false << "11000000"
        << "stepbtn";
}

void TestMainWindow::enterClickAndAccessKeys() {
    QFETCH(Trigger, trigger);
    QFETCH(bool, stepping);
    QFETCH(QString, cellAfter);
    QFETCH(QString, focusAfter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* m0 = named<QLineEdit>("m0");
    QTest::keyClicks(m0, QStringLiteral("11"));
    QCOMPARE(m0->text(), QStringLiteral("11"));

    // Every cell after m0 is LOAD 0, so ACCU1 ends with what the run read in m0.
    ModalScript script;
    // No cell holds a STOP, so a step run passes through each of them and shows one message per
    // cell. The answers must match that number exactly: one left over is caught by pending()
    // below.
    for (int i = 0; stepping && i < kestrix::cellCount; ++i) {
        script.then(ModalScript::click(QMessageBox::Ok));
    }
    switch (trigger) {
    case Trigger::enterInCell:
        QTest::keyClick(m0, Qt::Key_Return);
        break;
    case Trigger::altRInCell:
        QTest::keyClick(m0, Qt::Key_R, Qt::AltModifier);
        break;
    case Trigger::altSInCell:
        QTest::keyClick(m0, Qt::Key_S, Qt::AltModifier);
        break;
    case Trigger::clickRun:
        QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
        break;
    case Trigger::clickStep:
        QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);
        break;
    case Trigger::enterOnStep:
        // Shift+Tab moves back from m0 to Step. Leaving the cell checks it, which is why the two
        // rows that start on Step expect 11000000 even though neither uses the mouse.
        QTest::keyClick(m0, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(named<QPushButton>("stepbtn"), Qt::Key_Return);
        break;
    case Trigger::altROnStep:
        QTest::keyClick(m0, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(named<QPushButton>("stepbtn"), Qt::Key_R, Qt::AltModifier);
        break;
    }
    // An access key clicks its button a moment later.
    QTRY_COMPARE(shown("pc"), QStringLiteral("00001000"));
    // ACCU1 is the evidence for what the machine read: had the cell been checked only after the
    // run, m0 would show the filled-up word and ACCU1 still 11.
    QCOMPARE(shown("accu1"), cellAfter);
    // Back from the step messages, the focus is where it was and no cell was checked.
    window().activateWindow();
    // The message boxes took the activation away, and without an active window the focus checks
    // below would find no widget.
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QCOMPARE(m0->text(), cellAfter);
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(script.pending(), 0);
    if (stepping) {
        // The word is shown with a full stop after its fourth character. 11000000 gives 1100.0000,
        // while the short 11 has nothing after it and ends as "11.".
        QCOMPARE(script.seen().constFirst().text, cellAfter == QLatin1String("11")
                                                      ? QStringLiteral("Step 0: 11.")
                                                      : QStringLiteral("Step 0: 1100.0000"));
    } else {
        QVERIFY(script.seen().isEmpty());
    }
}

void TestMainWindow::loadedLongTextShownWhole() {
    // LOAD 5, STORE 4, STOP; cell 5 holds thirteen characters.
    const QString path = home() + QStringLiteral("/long.KXP");
    const QString longText = QStringLiteral("0101010101010");
    {
        // The block closes the file, so its content is on disk before the program opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(programImage({"00000101", "00100100", "11110000", "", "", longText, "", ""}));
    }
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    named<QAction>("Open1")->trigger();
    QCOMPARE(window().document().filename(), path);
    QCOMPARE(named<QLineEdit>("m5")->text(), longText);
    // The stored text and the text on screen are compared separately: a line edit can hold one and
    // display another, for instance under an input mask or an echo mode.
    QCOMPARE(named<QLineEdit>("m5")->displayText(), longText);

    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    // LOAD and STORE pass all thirteen characters on unshortened, so the label has to grow with
    // them and cell 4 receives the complete text.
    QCOMPARE(shown("accu1"), longText);
    QCOMPARE(shown("mwb"), longText);
    QCOMPARE(named<QLabel>("accu1")->size(), named<QLabel>("accu1")->sizeHint());
    QCOMPARE(named<QLineEdit>("m4")->text(), longText);
    QCOMPARE(named<QLineEdit>("m5")->text(), longText);
}

void TestMainWindow::editShortcutsInCell() {
    machine().setCell(2, "10101010");
    // A line edit has its own handling of Ctrl+C and Ctrl+V. The spies show that the keys went
    // through the menu's actions; the clipboard alone couldn't tell the two apart.
    QSignalSpy copies(named<QAction>("Copy1"), &QAction::triggered);
    QSignalSpy pastes(named<QAction>("Paste1"), &QAction::triggered);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to m2, whole text selected
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10101010"));
    // Tab selects the whole of m3, so the paste replaces its zeros. Pasting into an unselected
    // text would join the two.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pastes.size(), 1);
    // The machine is read and not the field, which shows that pasted text is stored just as typed
    // text is.
    QCOMPARE(QString::fromLatin1(machine().cell(3)), QStringLiteral("10101010"));
}

void TestMainWindow::menuShortcutsFromReferenceWindow() {
    kestrix::Tref& ref = program_->referenceWindow();
    QTest::keyClick(&window(), Qt::Key_F1);
    QVERIFY(ref.isVisible());
    ref.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ref));

    // The clipboard gets a word that differs from the zeros in the cells, so a paste that wrongly
    // reached one would show as a change.
    QGuiApplication::clipboard()->setText(QStringLiteral("11111111"));
    // Created after the first F1, so the counts cover only the keys sent to the reference window.
    QSignalSpy references(named<QAction>("MachineCodeReference1"), &QAction::triggered);
    QSignalSpy copies(named<QAction>("Copy1"), &QAction::triggered);
    QSignalSpy pastes(named<QAction>("Paste1"), &QAction::triggered);
    QTest::keyClick(&ref, Qt::Key_F1);
    QTest::keyClick(&ref, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&ref, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(references.size(), 1);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(pastes.size(), 1);
    QVERIFY(ref.isVisible());
    // No cell had the focus: nothing was pasted.
    QVERIFY(!window().document().changed());

    // Closing the main window ends the application although the reference window is open.
    QVERIFY(endsApplication([this] { named<QAction>("Exit1")->trigger(); }));
    QVERIFY(!window().isVisible());
}

void TestMainWindow::closeAsksOnlyWhenChanged_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("unchanged, close box") << false << false << Answer::none;
    QTest::newRow("unchanged, Exit") << false << true << Answer::none;
    QTest::newRow("changed, close box, No") << true << false << Answer::no;
    QTest::newRow("changed, Exit, Escape means No") << true << true << Answer::escape;
    QTest::newRow("changed, Enter means Yes, save dialog cancelled")
        << true << false << Answer::enterThenCancel;
}

void TestMainWindow::closeAsksOnlyWhenChanged() {
    QFETCH(bool, typed);
    QFETCH(bool, byExit);
    QFETCH(Answer, answer);
    // One typed digit is enough to mark the document as changed. Two Tabs lead from Run past Step
    // to m0.
    if (typed) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    }
    ModalScript script;
    switch (answer) {
    case Answer::none:
        break;
    case Answer::no:
        script.then(ModalScript::click(QMessageBox::No));
        break;
    case Answer::escape:
        script.then(ModalScript::key(Qt::Key_Escape));
        break;
    case Answer::enterThenCancel:
        script.then(ModalScript::key(Qt::Key_Return)).then(ModalScript::cancelDialog());
        break;
    }
    // Both ways out have to end the application as well as close the window. endsApplication is
    // false if the loop goes on, for example because of a question that the script has no answer
    // for.
    QVERIFY(endsApplication([this, byExit] {
        if (byExit) {
            named<QAction>("Exit1")->trigger();
        } else {
            window().close();
        }
    }));
    QVERIFY(!window().isVisible());
    QCOMPARE(script.pending(), 0);
    // Exact numbers of boxes: none for an unchanged program, one for a plain No or Escape, and two
    // when Yes leads on to the save dialog.
    QCOMPARE(script.seen().size(), answer == Answer::none              ? 0
                                   : answer == Answer::enterThenCancel ? 2
                                                                       : 1);
    if (typed) {
        QCOMPARE(script.seen().at(0).title, QStringLiteral("Confirm"));
    }
    if (answer == Answer::enterThenCancel) {
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Save CPU Program"));
    }
    // Cancelling the save dialog doesn't keep the window open; it closes with the program unsaved
    // and still called NEW. A save that fails is treated differently, see
    // closeWhoseSaveFailsKeepsWindow.
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
}

void TestMainWindow::closeWhoseSaveFailsKeepsWindow() {
    // Filed in a folder that then turns into a plain file.
    const QString folder = home() + QStringLiteral("/gone");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/prog.KXP");
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    named<QAction>("SaveAs1")->trigger();
    QCOMPARE(window().document().filename(), path);
    // The folder is replaced by a file of the same name, so the path the document remembers can no
    // longer be created. This makes the save fail without relying on access rights, which a
    // privileged user could pass over.
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Storing a cell directly marks the document as changed; without that the window would close
    // with no question asked.
    machine().setCell(0, "11110000");

    script.then(ModalScript::click(QMessageBox::Yes)).then(ModalScript::click(QMessageBox::Ok));
    // close() returns false when the window refuses to close. The application goes on running, so
    // endsApplication has no place here.
    QVERIFY(!window().close());
    // Three records, because the same script also answered the earlier Save As: number 0 is that
    // dialog, 1 the question and 2 the error report.
    QCOMPARE(script.seen().size(), 3);
    QCOMPARE(script.seen().at(1).title, QStringLiteral("Confirm"));
    QCOMPARE(script.seen().at(2).text, QStringLiteral("Cannot create file ") + path + '.');
    QVERIFY(window().isVisible());
    QVERIFY(window().document().changed());
}

void TestMainWindow::fileDialogsAndNotice() {
    // A copy of the dialog's settings, taken while it is open, so the checks at the end don't
    // touch a dialog that may be gone.
    struct Seen {
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode fileMode;
        bool confirmsOverwrite;
        QString suffix;
        QStringList filters;
        QString filterShown; // what the file type box shows
        QStringList proposed;
    };
    QList<Seen> dialogs;
    const auto look = [&dialogs](ModalScript::Answer then) {
        return [&dialogs, then](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // On failure this leaves the lambda, not the test, and the dialog isn't answered by
            // it.
            QVERIFY(dialog != nullptr);
            // The box is found by the object name it has inside Qt's own dialog; a dialog drawn by
            // the platform has no such child. The empty text used in that case fails the later
            // comparison instead of following a null pointer.
            const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            dialogs.append({dialog->acceptMode(), dialog->fileMode(),
                            !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                            dialog->defaultSuffix(), dialog->nameFilters(),
                            types != nullptr ? types->currentText() : QString(),
                            dialog->selectedFiles()});
            then(modal);
        };
    };
    // A file of another version is refused with a plain notice, and the program is new again.
    const QString refused = home() + QStringLiteral("/version2.KXP");
    {
        QFile file(refused);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Differs from what programImage writes in the version line, 2 instead of 1, so the
        // refusal can only come from the version.
        file.write("Kestrix : CPU : MS Contents\r\n2\r\n11110000");
    }
    ModalScript script;
    // Three boxes in a row: the open dialog picks the file, the notice is confirmed, and the save
    // dialog is cancelled. The notice isn't wrapped in look(), which accepts file dialogs only.
    script.then(look(ModalScript::chooseFile(refused)))
        .then(ModalScript::click(QMessageBox::Ok))
        .then(look(ModalScript::cancelDialog()));
    named<QAction>("Open1")->trigger();
    named<QAction>("SaveAs1")->trigger();

    QCOMPARE(script.seen().size(), 3);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Open CPU Program"));
    const ModalRecord& notice = script.seen().at(1);
    QCOMPARE(notice.title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(notice.text, QStringLiteral("This program was made with a different version of "
                                         "Kestrix : CPU. It cannot be loaded."));
    QCOMPARE(notice.icon, QMessageBox::NoIcon);
    QCOMPARE(notice.buttons.size(), 1);
    QCOMPARE(script.seen().at(2).title, QStringLiteral("Save CPU Program"));
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));

    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).mode, QFileDialog::AcceptOpen);
    QCOMPARE(dialogs.at(0).fileMode, QFileDialog::ExistingFile);
    QCOMPARE(dialogs.at(1).mode, QFileDialog::AcceptSave);
    // Asked of the save dialog alone, since opening a file overwrites nothing.
    QVERIFY(dialogs.at(1).confirmsOverwrite);
    for (const Seen& dialog : dialogs) {
        QCOMPARE(dialog.suffix, QStringLiteral("KXP"));
        QCOMPARE(dialog.filters.size(), 1);
        // Shown by its name alone; the patterns still pick the files.
        QCOMPARE(dialog.filterShown, QStringLiteral("Kestrix : CPU Programs"));
        QVERIFY(dialog.filters.constFirst().startsWith(QStringLiteral("Kestrix : CPU Programs (")));
        QVERIFY(dialog.filters.constFirst().contains(QStringLiteral("*.KXP")));
    }
}

// Supplies main() with an application object, runs the slots and returns the number of failures.
// The moc file is included below because a Q_OBJECT class defined in a source file needs its
// generated code in that same file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
