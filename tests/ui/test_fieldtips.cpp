// The fields' tooltips on the real main window, and what a screen reader reads: they follow the
// text each field shows.
#include "modalscript.h"
#include "ui/fieldtips.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using kestrix::WordField;
using kestrix::test::WindowFixture;

class TestFieldTips : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

    void tooltipsFollowTheirText();
    void richToolTipKeepsEveryCharacter();
    void aLongTextsTooltipWrapsOnTheScreen();

private:
    void clickRun() { QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton); }
};

void TestFieldTips::tooltipsFollowTheirText() {
    const auto plain = [](const char* text, WordField field) {
        return QString::fromStdString(kestrix::wordTip(text, field));
    };
    const auto rich = [](const char* text, WordField field) {
        return kestrix::richToolTip(kestrix::wordTip(text, field));
    };
    // A tooltip is worked out once the event loop runs again after its field changed.
    const auto eventLoopRuns = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    auto* m0 = named<QLineEdit>("m0");
    QCOMPARE(m0->toolTip(), rich("00000000", WordField::cell));
    QCOMPARE(named<QLabel>("accu1")->toolTip(), rich("00000000", WordField::number));

    // Typed is shown, and the check's completion too; a screen reader reads the same.
    QTest::keyClick(&window(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m0);
    QTest::keyClicks(m0, QStringLiteral("101"));
    eventLoopRuns();
    QCOMPARE(m0->toolTip(), rich("101", WordField::cell));
    QCOMPARE(m0->accessibleDescription(), plain("101", WordField::cell));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m0);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Description), plain("101", WordField::cell));
    // Resting the mouse on the cell shows it.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), m0->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(m0, &hover);
    QCOMPARE(QToolTip::text(), rich("101", WordField::cell));
    QToolTip::hideText();
    QTest::keyClick(m0, Qt::Key_Tab);
    eventLoopRuns();
    QCOMPARE(m0->text(), QStringLiteral("10100000"));
    QCOMPARE(m0->toolTip(), rich("10100000", WordField::cell));

    // A store and the registers after a run; a loop's many stores into one cell end in one tip.
    setCells({"00000101", "00110110", "00100101", "10110000", "11110000", "00001010", "00000001"});
    eventLoopRuns();
    QCOMPARE(named<QLineEdit>("m5")->accessibleDescription(), plain("00001010", WordField::cell));
    clickRun();
    eventLoopRuns();
    QCOMPARE(named<QLineEdit>("m5")->accessibleDescription(), plain("00000000", WordField::cell));
    QCOMPARE(named<QLabel>("cir")->accessibleDescription(),
             plain("11110000", WordField::instruction));
    QCOMPARE(named<QLabel>("mrb")->toolTip(), rich("11110000", WordField::instruction));
    QCOMPARE(named<QLabel>("accu2")->accessibleDescription(), QStringLiteral("00000001 = 1"));
    QCOMPARE(named<QLabel>("cu")->accessibleDescription(), plain("00001111", WordField::number));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(named<QLabel>("pc"))->text(QAccessible::Description),
        QStringLiteral("00000101 = 5"));
}

void TestFieldTips::richToolTipKeepsEveryCharacter() {
    // A cell may hold markup; the tooltip shows it as typed, line breaks and blanks kept.
    QCOMPARE(
        kestrix::richToolTip("<b>1</b>  &\n2"),
        QStringLiteral("<p style=\"white-space:pre-wrap\">&lt;b&gt;1&lt;/b&gt;  &amp;\n2</p>"));
}

void TestFieldTips::aLongTextsTooltipWrapsOnTheScreen() {
    // A cell of a loaded file may hold a long line; its tooltip quotes the first 256 characters.
    const std::string text(1000, '1');
    window().machine().setCell(0, text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    auto* m0 = named<QLineEdit>("m0");
    const QString description = m0->accessibleDescription();
    QVERIFY2(description.startsWith('"' + QString(256, '1') + "... (1000 characters)\" is not"),
             qPrintable(description.left(400)));
    QVERIFY(description.size() < 700);
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), m0->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(m0, &hover);
    QCOMPARE(QToolTip::text(), kestrix::richToolTip(kestrix::wordTip(text, WordField::cell)));
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            tip = widget;
        }
    }
    QVERIFY(tip != nullptr);
    const QRect screen = m0->screen()->availableGeometry();
    QVERIFY2(screen.contains(tip->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2").arg(tip->width()).arg(tip->height())));
    // Wrapped: several lines for the quoted text.
    QVERIFY2(tip->height() > 4 * tip->fontMetrics().height(),
             qPrintable(QStringLiteral("%1x%2").arg(tip->width()).arg(tip->height())));
    QToolTip::hideText();
}

QTEST_MAIN(TestFieldTips)
#include "test_fieldtips.moc"
