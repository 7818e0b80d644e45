// The View menu's zoom and colour-blind safe paths: the diagram grabbed at known points at every
// zoom in both looks, the window's size, the shortcuts pressed as keys, the bars' tooltips and
// accessible names, and the choices kept for a new window.
#include "layout/diagram.h"
#include "ui/appinfo.h"
#include "ui/diagram.h"
#include "ui/refwindow.h"
#include "ui/tracewindow.h"
#include "ui/viewsettings.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>

using kestrix::DiagramItem;
using kestrix::DiagramKind;
using kestrix::PathLook;
using kestrix::zoomed;

namespace {

// Drives the real window through key presses and menu actions, then compares what it shows with
// expectations computed from the layout tables in kestrix. The expected positions and sizes start
// as layout pixels at 100 % and go through zoomed() or toQt() with the percent, while expected bar
// colours are worked out in layout pixels by barPixel() and looked up in the grabbed image at
// zoomedPoint(). Tests with a _data() partner run once for each row, and init() and cleanup() give
// each row its own window. The saved view choices outlive a window, so they are reset before the
// window is made.
QColor colour(kestrix::Colour c) {
    return kestrix::toQt(c);
}

// The middle of a layout rectangle.
QPoint centre(const kestrix::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The device pixel that shows layout pixel `p` at the zoom: the first of the pixels it becomes.
QPoint zoomedPoint(QPoint p, int percent) {
    return {zoomed(p.x(), percent), zoomed(p.y(), percent)};
}

// What a layout pixel on a bar shows: the ink or the gap of the topmost bar painted there.
QColor barPixel(QPoint p, PathLook look) {
    QColor shown;
    // The search doesn't stop at the first hit: a later item overwrites `shown`, so the last bar
    // in the table wins. This relies on the table being in painting order.
    for (const DiagramItem& item : kestrix::diagramItems) {
        if (item.kind != DiagramKind::bar || !kestrix::toQt(item.rect).contains(p)) {
            continue;
        }
        const kestrix::PathStyle style = kestrix::pathStyle(item.path, look);
        // The dashes run along the longer side; a square bar counts as horizontal.
        const bool across = item.rect.width >= item.rect.height;
        // inked() gets the coordinate in the diagram, not the distance from the bar's own start,
        // so two bars of one path that lie in line share the same dash rhythm.
        shown = colour(kestrix::inked(style, across ? p.x() : p.y()) ? style.colour
                                                                     : kestrix::pathGapColour);
    }
    return shown;
}

// The first gap along a bar's middle line that no other bar covers, where its style has gaps.
std::optional<QPoint> firstGap(const DiagramItem& bar, PathLook look) {
    const QPoint middle = centre(bar.rect);
    const bool across = bar.rect.width >= bar.rect.height;
    const int start = across ? bar.rect.x : bar.rect.y;
    const int length = across ? bar.rect.width : bar.rect.height;
    for (int along = start; along < start + length; ++along) {
        const QPoint p = across ? QPoint(along, middle.y()) : QPoint(middle.x(), along);
        if (barPixel(p, look) == colour(kestrix::pathGapColour)) {
            return p;
        }
    }
    return std::nullopt;
}

} // namespace

// Lets a PathLook be stored in a QVariant, which is how addColumn() and QFETCH carry the rows'
// values.
Q_DECLARE_METATYPE(PathLook)

class TestView : public QObject, public kestrix::test::WindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before each row, not just before each function. The choices must be
    // written before showProgram(), because a new window reads them as it starts.
    void init() {
        kestrix::saveViewChoices({}); // each test starts from the defaults
        showProgram();
    }
    // Also called after a failed row, so the next one doesn't meet a window left open.
    void cleanup() { closeProgram(); }

    void viewMenu();
    void barsAtEveryZoom_data();
    void barsAtEveryZoom();
    void boxesAndControlsAtEveryZoom_data();
    void boxesAndControlsAtEveryZoom();
    void shortcuts_data();
    void shortcuts();
    void barTooltips_data();
    void barTooltips();
    void barAccessibleNames();
    void theAidsFollowTheZoom();
    void zoomKeysWorkInTheAids();
    void choicesKeptForTheNextStart();

private:
    QAction* action(const char* name) { return named<QAction>(name); }
    // Zoom In pressed until the window shows `percent`.
    void zoomTo(int percent) {
        while (window().zoom() < percent) {
            QTest::keyClick(&window(), Qt::Key_Plus, Qt::ControlModifier);
        }
        QCOMPARE(window().zoom(), percent);
    }
    // trigger() toggles, so it is called only when the state differs; a second call with the same
    // value changes nothing.
    void setSafePaths(bool on) {
        if (action("SafePaths1")->isChecked() != on) {
            action("SafePaths1")->trigger();
        }
    }
};

// Checks the menu as a new window shows it, before a zoom or a change of look.
void TestView::viewMenu() {
    struct Expected {
        const char* name;
        const char* text;
        QKeySequence shortcut;
    };
    const Expected expected[] = {
        {"ZoomIn1", "Zoom &In", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"ZoomOut1", "Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"ZoomReset1", "&Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"SafePaths1", "Colour-Blind &Safe Paths", QKeySequence()},
    };
    for (const Expected& e : expected) {
        QAction* a = action(e.name);
        QCOMPARE(a->text(), QString::fromLatin1(e.text));
        // The empty sequence in the last row demands that the path choice has no shortcut. For an
        // action with several shortcuts, shortcut() gives just the first.
        QCOMPARE(a->shortcut(), e.shortcut);
    }
    QVERIFY(action("SafePaths1")->isCheckable());
    QVERIFY(!action("SafePaths1")->isChecked()); // off by default: the described colours
    QVERIFY(action("ZoomIn1")->isEnabled());
    QVERIFY(!action("ZoomOut1")->isEnabled()); // 100 % is the smallest
    QCOMPARE(window().zoom(), 100);
}

// Pairs every zoom step with both looks, so a dash or an edge that blurs at one zoom alone is
// named by its row.
void TestView::barsAtEveryZoom_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<PathLook>("look");
    for (const int percent : kestrix::zoomSteps) {
        QTest::addRow("described, %d %%", percent) << percent << PathLook::described;
        QTest::addRow("safe, %d %%", percent) << percent << PathLook::safe;
    }
}

void TestView::barsAtEveryZoom() {
    QFETCH(int, percent);
    QFETCH(PathLook, look);
    zoomTo(percent);
    setSafePaths(look == PathLook::safe);
    // Grabbed once, after both the zoom and the look are set; every check below reads this same
    // image.
    const QImage image = grabDiagram();
    int gaps = 0;
    for (const DiagramItem& bar : kestrix::diagramItems) {
        if (bar.kind != DiagramKind::bar) {
            continue;
        }
        // Crisp: every device pixel of the bar is ink or gap of some path, never a blend.
        const QList<QColor> inks{
            colour(kestrix::pathStyle(kestrix::PathKind::data, look).colour),
            colour(kestrix::pathStyle(kestrix::PathKind::address, look).colour),
            colour(kestrix::pathStyle(kestrix::PathKind::control, look).colour),
            colour(kestrix::pathGapColour)};
        const QRect area = kestrix::toQt(bar.rect, percent);
        // QRect's bottom() and right() are the last pixels inside, hence <=; with < the last row
        // and column would go unchecked.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                QVERIFY2(inks.contains(image.pixelColor(x, y)), bar.name.data());
            }
        }
        // The loop above would accept a bar in the wrong path's colour. This check pins the colour
        // at one point to the one the tables give.
        const QPoint middle = centre(bar.rect);
        const QColor expected = barPixel(middle, look);
        QVERIFY2(image.pixelColor(zoomedPoint(middle, percent)) == expected, bar.name.data());
        if (look == PathLook::described) {
            // The colours as described to the learner, as at 100 % today.
            QCOMPARE(expected, colour(kestrix::pathStyle(bar.path, look).colour));
        }
        // A solid bar has no gap and is passed over here; the count after the loop notices if a
        // dashed bar was passed over too.
        if (const auto gap = firstGap(bar, look);
            gap && barPixel(*gap, look) == colour(kestrix::pathGapColour)) {
            QVERIFY2(image.pixelColor(zoomedPoint(*gap, percent)) == colour(kestrix::pathGapColour),
                     bar.name.data());
            ++gaps;
        }
    }
    // Each dashed bar shows a gap; the described bars are solid.
    QCOMPARE(gaps, look == PathLook::safe ? 11 : 0);
}

void TestView::boxesAndControlsAtEveryZoom_data() {
    QTest::addColumn<int>("percent");
    for (const int percent : kestrix::zoomSteps) {
        QTest::addRow("%d %%", percent) << percent;
    }
}

void TestView::boxesAndControlsAtEveryZoom() {
    QFETCH(int, percent);
    zoomTo(percent);
    // 442 by 305 is the diagram's size at 100 %; at 200 % it becomes 884 by 610.
    const QSize client(zoomed(442, percent), zoomed(305, percent));
    QCOMPARE(window().centralWidget()->size(), client);
    // The menu bar doesn't zoom with the diagram, so its height is read from the window and added
    // unscaled.
    QCOMPARE(window().size(), client + QSize(0, window().menuBar()->height()));
    const QImage image = grabDiagram();
    // A grabbed image is measured in device pixels, which differ from widget pixels when the
    // screen's ratio isn't 1.
    QCOMPARE(image.size(), client * window().devicePixelRatio());
    const int outline = zoomed(1, percent);
    for (const DiagramItem& box : kestrix::diagramItems) {
        if (box.kind != DiagramKind::box) {
            continue;
        }
        // The top-left corner: the outline whole pixels wide, then the white fill, no blend.
        const QPoint corner(zoomed(box.rect.x, percent), zoomed(box.rect.y, percent));
        // At 200 % the outline is 2 wide: the points (0,3) and (1,3) cross the left edge and (3,0)
        // and (3,1) the top edge, all black. The point (2,2) is the first inside both edges and
        // must be white.
        for (int i = 0; i < outline; ++i) {
            QVERIFY2(image.pixelColor(corner + QPoint(i, outline + 1)) == Qt::black,
                     box.name.data());
            QVERIFY2(image.pixelColor(corner + QPoint(outline + 1, i)) == Qt::black,
                     box.name.data());
        }
        QVERIFY2(image.pixelColor(corner + QPoint(outline, outline)) == Qt::white, box.name.data());
    }
    for (int i = 0; i < kestrix::cellCount; ++i) {
        auto* cell = named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)));
        QCOMPARE(cell->geometry(), kestrix::toQt(kestrix::cellRect(i), percent));
        // The font size is set in pixels and scaled like the geometry, so the text keeps its
        // proportion to the cell.
        QCOMPARE(cell->font().pixelSize(), zoomed(11, percent));
    }
    QCOMPARE(named<QPushButton>("runbtn")->geometry(),
             kestrix::toQt(kestrix::runButtonRect, percent));
    QCOMPARE(named<QPushButton>("stepbtn")->geometry(),
             kestrix::toQt(kestrix::stepButtonRect, percent));
    for (const DiagramItem& field : kestrix::diagramItems) {
        if (field.kind == DiagramKind::field) {
            auto* label = named<QLabel>(field.name.data());
            // Only the position is compared, because a label's size follows the text it shows.
            QCOMPARE(label->pos(), kestrix::toQt(field.rect, percent).topLeft());
            QCOMPARE(label->font().pixelSize(), zoomed(11, percent));
        }
    }
}

// Each row starts at 100 %. The steps are 125, 150, 175, 200, 250 and 300, so six presses reach
// the end and the last two of eight do nothing.
void TestView::shortcuts_data() {
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<int>("percent");
    const QKeyCombination in(Qt::ControlModifier, Qt::Key_Plus);
    const QKeyCombination equals(Qt::ControlModifier, Qt::Key_Equal);
    const QKeyCombination out(Qt::ControlModifier, Qt::Key_Minus);
    const QKeyCombination reset(Qt::ControlModifier, Qt::Key_0);
    QTest::newRow("in") << QList{in} << 125;
    // Ctrl with = zooms in as well, though the menu names only Ctrl with +; on many keyboards plus
    // is the shifted = key.
    QTest::newRow("in with =") << QList{equals} << 125;
    QTest::newRow("in twice, out") << QList{in, in, out} << 125;
    QTest::newRow("out at 100 %") << QList{out} << 100;
    QTest::newRow("in to the end") << QList{in, in, in, in, in, in} << 300;
    QTest::newRow("in past the end") << QList{in, in, in, in, in, in, in, in} << 300;
    QTest::newRow("in four times") << QList{in, in, in, in} << 200;
    QTest::newRow("actual size") << QList{in, in, in, reset} << 100;
}

void TestView::shortcuts() {
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(int, percent);
    for (const QKeyCombination key : keys) {
        QTest::keyClick(&window(), key.key(), key.keyboardModifiers());
    }
    QCOMPARE(window().zoom(), percent);
    QCOMPARE(window().centralWidget()->width(), zoomed(442, percent));
    // Each zoom action is disabled at its own end of the range and enabled everywhere else.
    QCOMPARE(action("ZoomIn1")->isEnabled(), percent != 300);
    QCOMPARE(action("ZoomOut1")->isEnabled(), percent != 100);
}

void TestView::barTooltips_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("tip");
    // 100 and 300 are whole factors; 175 adds one where the scaled coordinates can fall between
    // pixels.
    for (const int percent : {100, 175, 300}) {
        for (const DiagramItem& bar : kestrix::diagramItems) {
            if (bar.kind == DiagramKind::bar) {
                QTest::addRow("%s at %d %%", bar.name.data(), percent)
                    << percent << zoomedPoint(centre(bar.rect), percent)
                    << QString::fromLatin1(kestrix::pathName(bar.path).data());
            }
        }
    }
}

void TestView::barTooltips() {
    QFETCH(int, percent);
    QFETCH(QPoint, point);
    QFETCH(QString, tip);
    zoomTo(percent);
    QWidget* diagram = window().centralWidget();
    // The widget under the pointer is the diagram itself: the bars' children leave it the mouse.
    QCOMPARE(diagram->childAt(point), nullptr);
    // Sending the event directly asks for the tooltip at once, without moving the pointer or
    // waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, point, diagram->mapToGlobal(point));
    QApplication::sendEvent(diagram, &help);
    QCOMPARE(QToolTip::text(), tip);
    // The tooltip belongs to the application, not to this window, so it is dismissed here rather
    // than left to the next row.
    QToolTip::hideText();
}

// Bars of one path share a name, so a name alone can't tell them apart. Each is looked for as a
// pair of name and screen rectangle.
void TestView::barAccessibleNames() {
    zoomTo(200);
    QWidget* diagram = window().centralWidget();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(diagram);
    QVERIFY(face != nullptr);
    QList<std::pair<QString, QRect>> children;
    for (int i = 0; i < face->childCount(); ++i) {
        children.append({face->child(i)->text(QAccessible::Name), face->child(i)->rect()});
    }
    for (const DiagramItem& bar : kestrix::diagramItems) {
        if (bar.kind != DiagramKind::bar) {
            continue;
        }
        const QRect area = kestrix::toQt(bar.rect, 200);
        const std::pair<QString, QRect> expected{
            QString::fromLatin1(kestrix::pathName(bar.path).data()),
            QRect(diagram->mapToGlobal(area.topLeft()), area.size())};
        // The diagram may have other accessible children, so the bars need only be among them.
        QVERIFY2(children.contains(expected), bar.name.data());
    }
}

void TestView::theAidsFollowTheZoom() {
    zoomTo(250);
    // The trace window hasn't been opened by this test, yet its font must already have the new
    // size.
    QCOMPARE(window().traceWindow().font().pixelSize(), zoomed(11, 250));
    // The reference sheet opens zoomed, and follows a zoom while it is open.
    QTest::keyClick(&window(), Qt::Key_F1);
    kestrix::Tref& reference = program().referenceWindow();
    QVERIFY(reference.isVisible());
    // The sheet is looked up afresh at each call, so the checks after a zoom don't depend on a
    // pointer taken before it.
    const auto sheet = [&reference] {
        return reference.findChild<QScrollArea*>()->widget();
    };
    const auto heading = [&sheet] {
        for (auto* label : sheet()->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Command")) {
                return label;
            }
        }
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<QLabel*>(nullptr);
    };
    // At 250 % the width is 960, but 443 becomes 1107.5; the expected values go through zoomed()
    // to be rounded as the program rounds them.
    QCOMPARE(sheet()->size(), QSize(zoomed(384, 250), zoomed(443, 250)));
    QCOMPARE(heading()->pos(), QPoint(zoomed(8, 250), zoomed(8, 250)));
    QCOMPARE(heading()->font().pixelSize(), zoomed(11, 250));
    QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(window().traceWindow().font().pixelSize(), 11);
    QCOMPARE(sheet()->size(), QSize(384, 443));
    QCOMPARE(reference.size(), QSize(384, 443)); // the whole sheet, as before
    QCOMPARE(heading()->pos(), QPoint(8, 8));
    QCOMPARE(heading()->font().pixelSize(), 11);
}

// One zoom is shared by all the windows. The presses alternate between the trace and reference
// windows, and each result is read from the main window: 125, 150, 125, 100.
void TestView::zoomKeysWorkInTheAids() {
    QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
    QWidget& trace = window().traceWindow();
    QVERIFY(trace.isVisible());
    // A real key press goes to the widget with the focus inside the window, so that one gets it if
    // there is one.
    QTest::keyClick(trace.focusWidget() != nullptr ? trace.focusWidget() : &trace, Qt::Key_Plus,
                    Qt::ControlModifier);
    QCOMPARE(window().zoom(), 125);
    QTest::keyClick(&window(), Qt::Key_F1);
    QWidget& reference = program().referenceWindow();
    QTest::keyClick(&reference, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(window().zoom(), 150);
    QTest::keyClick(&reference, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window().zoom(), 125);
    QTest::keyClick(&trace, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(window().zoom(), 100);
}

void TestView::choicesKeptForTheNextStart() {
    zoomTo(175);
    setSafePaths(true);
    // Read while the window is still open, so the choices must be written when they are made and
    // not at closing. The exact bytes also fix the key names and their order.
    QCOMPARE(
        kestrix::test::fileBytes(home() + "/.config/" + kestrix::applicationId() + "/view.ini"),
        QByteArray("[General]\nsafePaths=true\nzoom=175\n"));
    // From here on window() is the new window, which knows the choices only from the file.
    closeProgram();
    showProgram();
    QCOMPARE(window().zoom(), 175);
    QVERIFY(action("SafePaths1")->isChecked());
    QCOMPARE(window().centralWidget()->size(), QSize(zoomed(442, 175), zoomed(305, 175)));
    // The last item is painted on top, so no other bar can hide its middle.
    const QPoint middle = centre(kestrix::diagramItems.back().rect); // a control path bar
    QCOMPARE(grabDiagram().pixelColor(zoomedPoint(middle, 175)), barPixel(middle, PathLook::safe));
    QCOMPARE(window().traceWindow().font().pixelSize(), zoomed(11, 175));
}

QTEST_MAIN(TestView)
#include "test_view.moc"
