// The bundled examples in the File menu's Open Example submenu, opened into the real main
// window.
#include "check/taskfile.h"
#include "files/programfile.h"
#include "modalscript.h"
#include "ui/examples.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using kestrix::test::ModalScript;
using kestrix::test::typicalProgram;
using kestrix::test::WindowFixture;

namespace {

// Opens the bundled examples through the File menu of the real main window and compares the
// machine's cells and the fields on screen with the files in the source tree. Each test, and each
// row of a test table, gets its own window from init() and gives it up in cleanup(). The submenu
// has to open before an example's action is looked up, which example() sees to. Dialogs are
// answered by a ModalScript whose steps are queued before an action is triggered, since trigger()
// returns only when the dialog has closed.
QString examplesFolder() {
    return QStringLiteral(KESTRIX_SOURCE_DIR "/examples");
}

} // namespace

class TestExamples : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

    void examplesMenuOrder();
    void examplesLoad_data();
    void examplesLoad();
    void exampleAsksToSaveFirst();

private:
    // The examples as the File menu lists them when its Open Example submenu opens.
    QAction* example(const QString& name) {
        auto* examples = named<QMenu>("OpenExample1");
        // popup() returns at once, unlike exec(), so the menu can be hidden again straight away.
        // Opening it is enough to have the actions listed.
        examples->popup(QPoint(0, 0));
        examples->hide();
        return named<QAction>(qPrintable(QStringLiteral("Example_") + name));
    }
};

void TestExamples::examplesMenuOrder() {
    QStringList items;
    for (QAction* action : named<QMenu>("File1")->actions()) {
        // A submenu's entry is known by the object name of its menu, a plain entry by that of its
        // action.
        items << (action->menu() != nullptr ? action->menu()->objectName() : action->objectName());
    }
    QCOMPARE(items, (QStringList{"New1", "N3", "Open1", "OpenExample1", "N2", "Save1", "SaveAs1",
                                 "N1", "Exit1"}));
    auto* examples = named<QMenu>("OpenExample1");
    QCOMPARE(examples->title(), QStringLiteral("Open &Example"));
    // Called only to open the submenu, so that its actions can be read below. The action returned
    // is not needed.
    example(QStringLiteral("ADD"));
    QStringList titles;
    for (QAction* action : examples->actions()) {
        titles << action->text();
    }
    // An empty list would pass the sorting check below without proving anything.
    QVERIFY(!titles.isEmpty());
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(titles, sorted);
}

void TestExamples::examplesLoad_data() {
    QTest::addColumn<QString>("name");
    QDir folder(examplesFolder());
    // The rows come from the folder itself, so an example added there is tested without a change
    // here. ADD.KXP gives the row "ADD".
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.KXP")}, QDir::Files)) {
        QTest::newRow(qPrintable(file.completeBaseName())) << file.completeBaseName();
    }
}

void TestExamples::examplesLoad() {
    QFETCH(QString, name);
    QAction* action = example(name);
    const QString source = examplesFolder() + QLatin1Char('/') + name;
    // The menu shows the title from the task file beside the program, ADD.toml for ADD.KXP, and
    // not the file name.
    QCOMPARE(action->text(),
             QString::fromStdString(kestrix::readTask(source + QStringLiteral(".toml")).title));

    const std::array<kestrix::WordText, kestrix::cellCount> cells =
        kestrix::readProgram(source + QStringLiteral(".KXP"));
    ModalScript script;
    action->trigger();
    QCOMPARE(script.seen().size(), 0); // unchanged: nothing to ask
    for (int i = 0; i < kestrix::cellCount; ++i) {
        const QString expected = QString::fromStdString(cells.at(static_cast<std::size_t>(i)));
        // The machine and the field on screen are checked apart, as either could miss the load.
        QCOMPARE(QString::fromLatin1(machine().cell(i)), expected);
        QCOMPARE(named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)))->text(), expected);
    }
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());

    // Save asks for a name, proposing the example's.
    QString proposed;
    // The name has to be read while the dialog is open, so the step notes it and then cancels,
    // which leaves nothing saved.
    script.then([&proposed](QWidget* dialog) {
        proposed = qobject_cast<QFileDialog*>(dialog)->selectedFiles().value(0);
        ModalScript::cancelDialog()(dialog);
    });
    named<QAction>("Save1")->trigger();
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Save CPU Program"));
    QCOMPARE(QFileInfo(proposed).fileName(), name + QStringLiteral(".KXP"));
}

void TestExamples::exampleAsksToSaveFirst() {
    // Two Tabs take the focus into the first cell. The second goes to the widget that the first
    // one reached.
    QTest::keyClick(&window(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QVERIFY(window().document().changed());
    ModalScript script;
    // "No" gives up the typed digit and lets the example load.
    script.then(ModalScript::click(QMessageBox::No));
    example(QStringLiteral("ADD"))->trigger();
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Confirm"));
    QCOMPARE(script.seen().at(0).text, QStringLiteral("Save changes to your program?"));
    for (int i = 0; i < kestrix::cellCount; ++i) {
        QCOMPARE(QString::fromLatin1(machine().cell(i)), typicalProgram.at(i));
    }
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
}

QTEST_MAIN(TestExamples)
#include "test_examples.moc"
