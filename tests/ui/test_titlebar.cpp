// The step message's title shows whole under a real window manager: run by under-openbox.sh on an
// X server of its own (Xvfb) under openbox, at scale 1 and 2. The box's frame must be at least as
// wide as openbox lays out its title bar: the title in the theme's title font, and the buttons.
#include "modalscript.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>

using kestrix::Program;
using kestrix::test::ModalScript;

namespace {

// The title font of openbox's configuration ("sans", 8 pt, bold unless it says otherwise).
QFont openboxTitleFont(const QString& rcFile) {
    QFont font(QStringLiteral("sans"));
    font.setPointSizeF(8);
    font.setBold(true);
    QFile file(rcFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return font;
    }
    QXmlStreamReader xml(&file);
    bool active = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("font")) {
            active =
                xml.attributes().value(QLatin1String("place")) == QLatin1String("ActiveWindow");
        } else if (xml.isEndElement() && xml.name() == QLatin1String("font")) {
            active = false;
        } else if (active && xml.isStartElement()) {
            const QString element = xml.name().toString();
            const QString value = xml.readElementText().trimmed();
            if (element == QLatin1String("name")) {
                font.setFamily(value);
            } else if (element == QLatin1String("size")) {
                font.setPointSizeF(value.toDouble());
            } else if (element == QLatin1String("weight")) {
                font.setBold(value == QLatin1String("bold"));
            }
        }
    }
    return font;
}

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT

private slots:
    void stepMessageTitleShowsWhole();
};

void TestTitleBar::stepMessageTitleShowsWhole() {
    Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.machine().setCell(0, "11110000");

    QRect frame;
    QRect client;
    QString title;
    bool framed = false;
    ModalScript script;
    script.then([&](QWidget* modal) {
        // Answered whatever the window manager does, so that a message it never frames fails
        // the test rather than leaving the Step run waiting for OK.
        const auto answer = qScopeGuard([modal] { ModalScript::click(QMessageBox::Ok)(modal); });
        // Framed once the window manager has reparented it; a loaded machine may take a while.
        framed =
            QTest::qWaitForWindowExposed(modal, 60000) &&
            QTest::qWaitFor([modal] { return modal->frameGeometry() != modal->geometry(); }, 60000);
        frame = modal->frameGeometry();
        client = modal->geometry();
        title = modal->windowTitle();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("stepbtn")), Qt::LeftButton);
    QCOMPARE(script.seen().size(), 1);
    QVERIFY2(framed, "the window manager framed the step message");
    QCOMPARE(title, QStringLiteral("Kestrix : CPU"));

    // openbox's default theme, Clearlooks, lays the title bar out as NLIMC: a window icon, the
    // label, iconify, maximize and close. The label is the font's height and 4 pixels high, the
    // icon as wide, each button 2 pixels narrower; the five parts stand 4 pixels apart and from
    // the frame's edges, and the label keeps 4 pixels either side of its text.
    const QFontMetrics wm(openboxTitleFont(qEnvironmentVariable("KESTRIX_OPENBOX_RC")));
    const int label = wm.height() + 4;
    const int buttons = label + 3 * (label - 2) + 6 * 4;
    const int needed = wm.horizontalAdvance(title) + 2 * 4 + buttons;
    QVERIFY2(frame.width() >= needed,
             qPrintable(QStringLiteral("frame %1 wide, the title bar needs %2")
                            .arg(frame.width())
                            .arg(needed)));
    QVERIFY(client.width() <= frame.width());
}

QTEST_MAIN(TestTitleBar)
#include "test_titlebar.moc"
