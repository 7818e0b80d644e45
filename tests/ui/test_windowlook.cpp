// The main window's look: the diagram and its colours, the fonts and the controls' geometry, the
// icons, and what assistive tools read, on the real window.
#include "ui/aboutwindow.h"
#include "ui/celledit.h"
#include "ui/diagram.h"
#include "ui/fonts.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "ui/resources.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using kestrix::test::BarPoint;
using kestrix::test::barPoints;
using kestrix::test::boxPoints;
using kestrix::test::DesktopPalette;
using kestrix::test::DiagramPoint;
using kestrix::test::red;
using kestrix::test::verifyBoxes;
using kestrix::test::WindowFixture;

namespace {

// The relative luminance of a colour and the contrast ratio of two colours, as WCAG 2 defines
// them; 4.5 : 1 is the least that its level AA allows for text.
double luminance(const QColor& colour) {
    // Takes a channel from 0 to 1 and undoes its gamma curve, so the weights below apply to linear
    // light: 0.5 becomes about 0.214.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, which puts white at 1 and black at 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
// The brighter colour goes on top whichever argument it is, so the order of the two doesn't
// matter. Equal colours give 1; black and white give 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark theme's colours: light text on dark grey.
QPalette darkPalette() {
    QPalette dark;
    const QColor face(53, 53, 53);
    const QColor light(224, 224, 224);
    // Without a colour group, setColor() sets the role for the active, inactive and disabled
    // states alike, so the colours don't depend on which window has the focus.
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Mid, QPalette::Dark}) {
        dark.setColor(role, face);
    }
    // Base differs from the window's grey (35 against 53), so a pixel of a cell can't be mistaken
    // for the background.
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, face);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::BrightText, QPalette::Light}) {
        dark.setColor(role, light);
    }
    return dark;
}

} // namespace

// Each test, and each data row of a test, gets a newly shown program from init() and has it closed
// by cleanup(), so cells or registers that one test changes don't reach the next. A test that
// needs other starting conditions must close the program and show it again itself.
class TestWindowLook : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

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
};

void TestWindowLook::startUp() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrix : CPU"));
    QCOMPARE(window().windowTitle(), QStringLiteral("Kestrix : CPU"));
    QCOMPARE(window().objectName(), QStringLiteral("Form1"));
    // Compares pointers: the keyboard focus must start on this very button.
    QCOMPARE(QApplication::focusWidget(), named<QPushButton>("runbtn"));
    for (const char* reg : {"mar", "pc", "cir", "cu", "mrb", "mwb", "accu1", "accu2"}) {
        QCOMPARE(shown(reg), QStringLiteral("00000000"));
    }
    for (int i = 0; i < kestrix::cellCount; ++i) {
        // The pointer that qPrintable() gives is good only until the end of the full expression,
        // so the name is built inside the call and not kept in a variable.
        QCOMPARE(named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)))->text(),
                 QStringLiteral("00000000"));
    }
    verifyBoxes(grabDiagram(), Qt::white);
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
    QVERIFY(!program().referenceWindow().isVisible());
    QVERIFY(!program().aboutWindow().isVisible());

    // A fixed client area below the menu bar, a close box only, centred on the screen.
    QWidget* client = window().centralWidget();
    QCOMPARE(client->size(), QSize(442, 305));
    QCOMPARE(client->y(), window().menuBar()->height());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window().minimumSize(), window().maximumSize());
    QVERIFY(!(window().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(window().windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(window().windowFlags() & Qt::WindowCloseButtonHint);
    // The frame, title bar included, is centred in the part of the screen left free by panels.
    // manhattanLength() adds both offsets, so 1,1 still passes and 2,1 fails; the slack takes up
    // the rounding of integer centres.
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

// Qt Test calls a data function before init() runs for the first row, so no window is up yet and
// the rows hold plain strings. Each row's tag is also the object name that the test looks up.
void TestWindowLook::namedControls_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("accessibleName");
    // An empty accessible name is still compared for a widget: the two buttons must have none set.
    // For the actions it goes unused, as they aren't widgets.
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
    // The number in the object name is decimal and the spoken address is four binary digits: m5 is
    // 0101.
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

void TestWindowLook::namedControls() {
    QFETCH(QString, className);
    QFETCH(QString, accessibleName);
    QObject* object = window().findChild<QObject*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(object != nullptr);
    // className() gives the exact class with its namespace, so a plain QLineEdit or a further
    // subclass in place of a CellEdit fails here.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        QCOMPARE(widget->accessibleName(), accessibleName);
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
        // Plain text keeps a label from guessing whether its content is markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestWindowLook::textsFitTheirBoxes() {
    // Each rectangle is x, y, width and height of the unit's box in the diagram, outline included.
    const std::pair<const char*, QRect> fields[] = {
        {"cu", {40, 8, 89, 41}},      {"cir", {160, 112, 97, 41}},  {"mwb", {160, 216, 97, 41}},
        {"mrb", {160, 176, 97, 41}},  {"pc", {160, 8, 97, 41}},     {"mar", {296, 8, 97, 41}},
        {"accu1", {16, 120, 97, 41}}, {"accu2", {16, 168, 97, 41}},
    };
    for (const auto& [name, box] : fields) {
        // One pixel comes off each side for the outline: the box of cu, 40,8 89x41, leaves 41,9
        // 87x39 for the label.
        QVERIFY2(box.adjusted(1, 1, -1, -1).contains(named<QLabel>(name)->geometry()), name);
    }
    auto* cell = named<QLineEdit>("m0");
    QCOMPARE(cell->geometry(), QRect(344, 80, 81, 21));
    QVERIFY(cell->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) <
            cell->contentsRect().width());
}

void TestWindowLook::unitTextsReadOnADarkDesktop() {
    // init() has already shown a program in the normal colours. It is closed first, so that the
    // next one is created with the dark palette already in place.
    closeProgram();
    const QPalette dark = darkPalette();
    // Must be a named variable: a temporary would be destroyed at the end of this line, before the
    // window is shown.
    const DesktopPalette desktop(dark);
    showProgram();
    const QImage image = grabDiagram();

    // Every text on a unit box, in the area its ink can take, on the innermost box under it.
    struct Text {
        QString name;
        QRect area;
    };
    QList<Text> texts;
    QList<QRect> boxes;
    // Boxes and texts are gathered first and matched afterwards, so a text may come before its box
    // in diagramItems.
    for (const kestrix::DiagramItem& item : kestrix::diagramItems) {
        const QString name = QString::fromLatin1(item.name.data(), item.name.size());
        const QString text = QString::fromLatin1(item.text.data(), item.text.size());
        switch (item.kind) {
        case kestrix::DiagramKind::box:
            boxes << kestrix::toQt(item.rect);
            break;
        case kestrix::DiagramKind::caption:
            // The item gives just the top-left corner; the extent is measured in the caption's
            // font.
            texts.append({name, QRect(kestrix::toQt(item.rect).topLeft(),
                                      QFontMetrics(kestrix::blackFont(11)).size(0, text))});
            break;
        case kestrix::DiagramKind::address:
            texts.append({name, QRect(kestrix::toQt(item.rect).topLeft(),
                                      QFontMetrics(kestrix::windowFont()).size(0, text))});
            break;
        case kestrix::DiagramKind::field:
            // A field's text is drawn by a label of its own, so the area comes from the real
            // widget.
            texts.append({name, named<QLabel>(qPrintable(name))->geometry()});
            break;
        case kestrix::DiagramKind::bar:
            break;
        }
    }
    for (const Text& text : texts) {
        QRect box;
        for (const QRect& b : boxes) {
            // The first box that holds the text's corner is taken, then replaced by one lying
            // inside it. With an outer box 0,0 100x100 and an inner one 10,10 50x50, a text at
            // 12,12 ends with the inner box in either order.
            if (b.contains(text.area.topLeft()) && (box.isNull() || box.contains(b))) {
                box = b;
            }
        }
        QVERIFY2(!box.isNull(), qPrintable(text.name));
        // Cut to the inside of the box: a black outline pixel in the area would count as ink and
        // pass at 21 : 1 even with an unreadable text.
        const QRect area = text.area & box.adjusted(1, 1, -1, -1);
        // 1 is the lowest possible ratio, so an empty area or one without ink fails.
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // The boxes stay white on a dark desktop, so white is the background to measure
                // against. The strongest pixel counts because smoothed glyph edges are paler than
                // the stroke. The theme's own light text, 224 grey, would reach only about 1.32 :
                // 1.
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
    const QLineEdit* cell = named<QLineEdit>("m3");
    // Sampled right of the centre, where the cell must show its bare background and no glyph.
    QCOMPARE(image.pixelColor(cell->geometry().center() + QPoint(30, 0)),
             dark.color(QPalette::Base));
}

void TestWindowLook::assistiveToolsReadUnitsAndValues() {
    // What a screen reader reads: a register's unit as its name and its value at the start of
    // its description (the tooltip's reading of the word follows it), a cell's address in its
    // name and its text as its value, all kept current.
    const auto read = [](QObject* object, QAccessible::Text what) {
        // Without an accessible interface the read gives a text that matches no expected value, so
        // the test fails instead of crashing on a null pointer.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        return face != nullptr ? face->text(what) : QStringLiteral("<not accessible>");
    };
    const std::pair<const char*, const char*> fields[] = {
        {"mar", "MAR"}, {"pc", "PC/SCR"}, {"cir", "CIR"},     {"cu", "CU"},
        {"mrb", "MRB"}, {"mwb", "MWB"},   {"accu1", "ACCU1"}, {"accu2", "ACCU2"},
    };
    for (const auto& [name, unit] : fields) {
        QCOMPARE(read(named<QLabel>(name), QAccessible::Name), QString::fromLatin1(unit));
        QVERIFY(read(named<QLabel>(name), QAccessible::Description).startsWith("00000000"));
    }
    setCells({{0, "00000110"}, {1, "11110000"}, {6, "00000011"}}); // LOAD 6, STOP
    // Nothing waits after the click, so the run must be finished when mouseClick() returns.
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    // A literal value comes first: the loop below compares the description with the label, and
    // would also pass if neither had changed.
    QVERIFY(read(named<QLabel>("accu1"), QAccessible::Description).startsWith("00000011"));
    for (const auto& [name, unit] : fields) {
        QCOMPARE(read(named<QLabel>(name), QAccessible::Name), QString::fromLatin1(unit));
        QVERIFY(read(named<QLabel>(name), QAccessible::Description).startsWith(shown(name)));
    }

    for (int i = 0; i < kestrix::cellCount; ++i) {
        auto* cell = named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)));
        // Padded to four digits: 6 gives 110, then 0110.
        const QString address = QString::number(i, 2).rightJustified(4, QLatin1Char('0'));
        QVERIFY(read(cell, QAccessible::Name).contains(address));
        QCOMPARE(read(cell, QAccessible::Value), QString::fromLatin1(machine().cell(i)));
    }
    auto* m7 = named<QLineEdit>("m7");
    QTest::mouseClick(m7, Qt::LeftButton);
    // The click may put the cursor anywhere in the text; End makes sure that Backspace removes the
    // last digit. The value read next has seven digits, so it must follow the typing at once.
    QTest::keyClick(m7, Qt::Key_End);
    QTest::keyClick(m7, Qt::Key_Backspace);
    QCOMPARE(read(m7, QAccessible::Value), QStringLiteral("0000000"));
}

void TestWindowLook::diagramColours_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    for (const DiagramPoint& box : boxPoints) {
        QTest::newRow(box.name) << box.point << QColor(Qt::white);
    }
    for (const BarPoint& bar : barPoints) {
        QTest::newRow(bar.name) << bar.point << bar.colour;
    }
    // A point outside the boxes and bars, where the window's own background shows.
    QTest::newRow("button-face background")
        << QPoint(4, 4) << QApplication::palette().color(QPalette::Button);
}

void TestWindowLook::diagramColours() {
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QCOMPARE(grabDiagram().pixelColor(point), colour);
}

void TestWindowLook::diagramScalesCrisply() {
    // Painted at twice the size, every edge falls between device pixels: no blended colours.
    QImage image(window().centralWidget()->size() * 2, QImage::Format_ARGB32);
    // Has to be set before render(): it makes the painter scale by two. Otherwise the window would
    // fill just the top-left quarter of the image.
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    window().centralWidget()->render(&image);
    // Takes device pixels, not window coordinates: column 40 of the window is columns 80 and 81
    // here.
    const auto at = [&image](int x, int y) {
        return image.pixelColor(x, y);
    };
    // Shape1's outline (x 40) is two device pixels wide; Shape23 starts in its last column (128).
    QCOMPARE(at(79, 60), QApplication::palette().color(QPalette::Button));
    QCOMPARE(at(80, 60), QColor(Qt::black));
    QCOMPARE(at(81, 60), QColor(Qt::black));
    QCOMPARE(at(82, 60), QColor(Qt::white));
    QCOMPARE(at(255, 56), QColor(Qt::white));
    // The bar covers window columns 128 to 160, which are device columns 256 to 321. Column 160 is
    // also the left outline of the next box, hence red and not black at 321.
    QCOMPARE(at(256, 56), red);
    QCOMPARE(at(321, 56), red);
    QCOMPARE(at(322, 56), QColor(Qt::white)); // inside Shape7: the bar covers its outline
}

void TestWindowLook::buttonGlyphs() {
    // Two images each: the normal one and a greyed one, transparent where the bottom-left pixel's
    // colour is.
    for (const char* name : {"runbtn", "stepbtn"}) {
        const QIcon icon = named<QPushButton>(name)->icon();
        // The density is given explicitly, so the image is 16 x 16 whatever the screen's own
        // scale.
        const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QCOMPARE(normal.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(normal.pixelColor(1, 1), QColor(Qt::black));
        QCOMPARE(disabled.pixelColor(0, 15).alpha(), 0);
        QCOMPARE(disabled.pixelColor(1, 1), QColor(0x80, 0x80, 0x80));
    }
}

void TestWindowLook::buttonGlyphsAtDoubleDensity() {
    // At twice the density each glyph is a drawing of its own, finer than its 16 x 16 picture:
    // some 2 x 2 block of device pixels holds two colours.
    for (const char* name : {"runbtn", "stepbtn"}) {
        const QIcon icon = named<QPushButton>(name)->icon();
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage image = icon.pixmap(QSize(16, 16), 2.0, mode).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            QCOMPARE(image.pixelColor(0, 31).alpha(), 0);
            // A picture merely enlarged twofold has one colour in each 2 x 2 block. Steps of two
            // keep the blocks aligned with the pixels of the small picture, and one block with two
            // colours is proof enough.
            bool finer = false;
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
    // Columns 10 and 11 would both come from pixel 5,3 of the small picture, so their different
    // colours show the finer drawing.
    QCOMPARE(run.pixelColor(10, 6), QColor(0x00, 0xA0, 0x00)); // the tip of the triangle's edge
    QCOMPARE(run.pixelColor(11, 6), QColor(Qt::white));
}

void TestWindowLook::applicationIconSizes() {
    // The window icon holds a picture for each size; none is another size scaled.
    const QIcon icon = window().windowIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    }
    // Images of different formats never compare equal, so the resource is converted to the icon's
    // format first.
    QCOMPARE(icon.pixmap(QSize(32, 32)).toImage(),
             kestrix::resourceImage(QStringLiteral("icon.xpm"))
                 .convertToFormat(icon.pixmap(QSize(32, 32)).toImage().format()));
    // At 16 pixels a simpler picture: a chip with CPU in red across it, no product word.
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    QCOMPARE(small.size(), QSize(16, 16));
    QCOMPARE(small.pixelColor(3, 7), QColor(0xE0, 0x00, 0x00)); // C
    QCOMPARE(small.pixelColor(0, 2), QColor(0x40, 0x40, 0x40)); // the chip's outline
    QCOMPARE(small.pixelColor(0, 0).alpha(), 0);
    // Compares the sizes on offer, not the pictures.
    QCOMPARE(QApplication::windowIcon().availableSizes(), icon.availableSizes());
}

QTEST_MAIN(TestWindowLook)
#include "test_windowlook.moc"
