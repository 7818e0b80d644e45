// The diagram's own paint, which copies from a picture it keeps, against painting the diagram
// directly: the same device pixels for any damaged area, at the window's device pixel ratio
// (CTest runs this at several), after the boxes turn red, after the palette changes, in the safe
// paths and at a zoom.
#include "ui/diagram.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QTest>
#include <functional>

using kestrix::Diagram;

namespace {

QImage blankImage(const QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// What the diagram looks like painted in one go, at the widget's ratio.
QImage paintedDirectly(const Diagram& diagram) {
    QImage image = blankImage(diagram);
    QPainter painter(&image);
    painter.fillRect(diagram.rect(), diagram.palette().brush(QPalette::Button));
    kestrix::paintDiagram(painter, diagram.boxFill(), diagram.zoom(), diagram.pathLook());
    return image;
}

// The device pixels that lie wholly inside the damaged area, in which both must agree.
bool insideWholly(const QRegion& damaged, int x, int y, qreal ratio) {
    const QRectF pixel(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
    for (const QRect& r : damaged) {
        if (QRectF(r).contains(pixel)) {
            return true;
        }
    }
    return false;
}

using Change = std::function<void(Diagram&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestDiagram : public QObject {
    Q_OBJECT

private slots:
    void runsAtTheRatioAsked();
    void paintCopiesTheDamagedArea_data();
    void paintCopiesTheDamagedArea();
};

void TestDiagram::runsAtTheRatioAsked() {
    Diagram diagram;
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    QCOMPARE(diagram.devicePixelRatioF(), scale.isEmpty() ? 1.0 : scale.toDouble());
}

void TestDiagram::paintCopiesTheDamagedArea_data() {
    QTest::addColumn<QRegion>("damaged");
    QTest::addColumn<Change>("change");
    const QRegion whole(QRect(QPoint(0, 0), kestrix::toQt(kestrix::clientSize)));
    const Change none = [](Diagram&) {
    };
    QTest::newRow("whole") << whole << none;
    // Where a register's label and a button are repainted during a run.
    QTest::newRow("a field's area") << QRegion(337, 25, 49, 13) << none;
    QTest::newRow("two areas apart")
        << (QRegion(57, 137, 49, 13) + QRegion(8, 272, 89, 25)) << none;
    QTest::newRow("after the crash turns the boxes red")
        << whole << Change([](Diagram& d) { d.setBoxFill(kestrix::toQt(kestrix::crashedColour)); });
    QTest::newRow("after a palette change") << whole << Change([](Diagram& d) {
        QPalette dark = d.palette();
        dark.setColor(QPalette::Button, QColor(40, 40, 48));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        d.setPalette(dark);
    });
    QTest::newRow("in the colour-blind safe paths")
        << whole << Change([](Diagram& d) { d.setPathLook(kestrix::PathLook::safe); });
    for (const int percent : {125, 150, 300}) {
        const QRegion zoomed(
            QRect(QPoint(0, 0), kestrix::toQt(kestrix::zoomed(kestrix::clientSize, percent))));
        QTest::addRow("zoomed to %d %%", percent)
            << zoomed << Change([percent](Diagram& d) { d.setZoom(percent); });
        QTest::addRow("zoomed to %d %%, safe paths", percent)
            << zoomed << Change([percent](Diagram& d) {
                   d.setZoom(percent);
                   d.setPathLook(kestrix::PathLook::safe);
               });
    }
}

void TestDiagram::paintCopiesTheDamagedArea() {
    QFETCH(QRegion, damaged);
    QFETCH(Change, change);
    Diagram diagram;
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    // A first paint keeps the picture; the change must not leave it stale.
    (void)diagram.grab();
    change(diagram);

    QImage painted = blankImage(diagram);
    // Only the damaged area is painted, put where it lies in the widget.
    diagram.render(&painted, damaged.boundingRect().topLeft(), damaged, QWidget::RenderFlags());
    const QImage expected = paintedDirectly(diagram);
    const qreal ratio = diagram.devicePixelRatioF();
    int compared = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (!insideWholly(damaged, x, y, ratio)) {
                continue;
            }
            ++compared;
            if (painted.pixel(x, y) != expected.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("device pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(painted.pixelColor(x, y).name(QColor::HexArgb),
                                          expected.pixelColor(x, y).name(QColor::HexArgb))));
            }
        }
    }
    QVERIFY(compared > 0);
}

QTEST_MAIN(TestDiagram)
#include "test_diagram.moc"
