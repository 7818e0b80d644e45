// The main window's commands driven as a user drives them: Run and Step, the keys, the menus and
// the file commands, with every box the window shows answered and recorded.
#include "modalscript.h"
#include "ui/aboutwindow.h"
#include "ui/celledit.h"
#include "ui/errorreport.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/refwindow.h"
#include "windowfixture.h"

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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using kestrix::Program;
using kestrix::test::endsApplication;
using kestrix::test::fileBytes;
using kestrix::test::ModalRecord;
using kestrix::test::ModalScript;
using kestrix::test::verifyBars;
using kestrix::test::verifyBoxes;
using kestrix::test::WindowFixture;

namespace {

// Plays a user at the main window and checks what is left behind: registers, cells, focus, the
// document's state and the bytes on disk. Message boxes and file dialogs block the call that opens
// them, so each test queues its answers in a ModalScript before the action and reads the recorded
// boxes afterwards. An answer can also look at the window while its box is up, which is how the
// state behind a box is checked. Actions that should close the program run inside
// endsApplication(). Each row gets a new window, but files in home() can remain from earlier
// tests.
QByteArray programImage(const QStringList& cells) {
    // The second line is the file's version. Each line break is written before a cell, so the
    // image has no line end after the last one, and a byte comparison fails if the program writes
    // one.
    QByteArray bytes = "Kestrix : CPU : MS Contents\r\n1";
    for (const QString& cell : cells) {
        bytes += "\r\n" + cell.toLatin1();
    }
    return bytes;
}

// The ways to start a run from the cell m0 or from the Step button. They differ in whether the
// focus leaves the cell, and that decides whether its text is checked before the run.
enum class Trigger {
    enterInCell,
    altRInCell,
    altSInCell,
    clickRun,
    clickStep,
    enterOnStep,
    altROnStep
};
// How the save question is answered: `none` expects no box at all, and `enterThenCancel` expects a
// second one, the save dialog.
enum class Answer { none, no, escape, enterThenCancel };

} // namespace

// Both enums are column types in the data tables, whose values are carried in QVariants.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Answer)

class TestWindowCommands : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    // Called for every row, so no row sees cells, focus or a filename left by the one before.
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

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
};

// A full stop is added only when the last character's code is above that of the full stop, 46. The
// slash is 47 and gains one; the hyphen is 45, the exclamation mark 33 and the blank 32, so they
// don't. An empty message has no last character and stays empty.
void TestWindowCommands::errorReportText_data() {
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

void TestWindowCommands::errorReportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(kestrix::errorReportText(message), shown);
}

void TestWindowCommands::typicalRunThenCloseSaves() {
    // LOAD 6, ADD 7, STORE 5, STOP; cells 6 and 7 hold 3 and 4. Typed cell by cell, Tab between.
    const QStringList program = {"00000110", "00010111", "00100101", "11110000",
                                 "00000000", "00000000", "00000011", "00000100"};
    // The focus starts on Run. The loop sends one more Tab before each cell, so this one only gets
    // past the buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to Step
    for (int i = 0; i < kestrix::cellCount; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* cell = named<QLineEdit>(qPrintable(QStringLiteral("m%1").arg(i)));
        // Also proves the Tab order: m0 to m7 follow each other with nothing between.
        QCOMPARE(QApplication::focusWidget(), cell);
        QTest::keyClicks(cell, program.at(i));
        // Typed is stored: the machine holds the text at once.
        QCOMPARE(QString::fromLatin1(machine().cell(i)), program.at(i));
    }
    QVERIFY(window().document().changed());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Run, from the cell m7
    // 3 + 4 = 7, so ACCU1 ends with 00000111 while ACCU2 keeps the second operand, 4. STORE sent
    // the 7 through MWB.
    QCOMPARE(shown("accu1"), QStringLiteral("00000111"));
    QCOMPARE(shown("accu2"), QStringLiteral("00000100"));
    QCOMPARE(shown("mwb"), QStringLiteral("00000111"));
    // STOP in cell 3 was the last instruction fetched: PC has moved on to 4, MAR still holds 3,
    // and CU shows the upper four bits of 11110000.
    QCOMPARE(shown("pc"), QStringLiteral("00000100"));
    QCOMPARE(shown("mar"), QStringLiteral("00000011"));
    QCOMPARE(shown("cu"), QStringLiteral("00001111"));
    QCOMPARE(shown("cir"), QStringLiteral("11110000"));
    QCOMPARE(shown("mrb"), QStringLiteral("11110000"));
    QCOMPARE(named<QLineEdit>("m5")->text(), QStringLiteral("00000111"));
    // A run started from the keyboard must not take the focus from the cell.
    QCOMPARE(QApplication::focusWidget(), named<QLineEdit>("m7"));
    QVERIFY(named<QPushButton>("runbtn")->isEnabled());

    const QString path = home() + QStringLiteral("/typical.KXP");
    ModalScript script;
    // The answers are used in the order queued: Yes to the question, then the file for the dialog
    // that Yes opens.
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
    QStringList stored = program;
    // The store is saved as the run left it, so cell 5 holds the computed 7 and not the zeros
    // typed there.
    stored[5] = QStringLiteral("00000111");
    QCOMPARE(fileBytes(path), programImage(stored));
}

// A step's message appears before its instruction is carried out, so each box shows the effect of
// the steps before it. The values are collected while each box is up, because they are overwritten
// once the run goes on.
void TestWindowCommands::stepRunShowsEachStepOverItsState() {
    setCells({{0, "00000110"},
              {1, "00010111"},
              {2, "00100101"},
              {3, "11110000"},
              {6, "00000011"},
              {7, "00000100"}});
    struct Behind {
        bool run, step, newProgram, open;
        QString pc, accu1, m5;
    };
    QList<Behind> behind;
    // Wraps a way of closing the box so that the window is read first. `close` is captured by
    // value because the returned function is called after this one has ended.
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
    // Returns only when the run is over, with all four boxes shown and answered inside it.
    QTest::mouseClick(named<QPushButton>("stepbtn"), Qt::LeftButton);

    // The number is the cell's address, and the text is its instruction with a full stop after the
    // first four bits: 00000110 reads 0000.0110.
    const QStringList messages = {"Step 0: 0000.0110", "Step 1: 0001.0111", "Step 2: 0010.0101",
                                  "Step 3: 1111.0000"};
    // PC still names the instruction that the message announces: 0 at Step 0, and 3 at STOP.
    const QStringList pc = {"00000000", "00000001", "00000010", "00000011"};
    // LOAD puts 3 in ACCU1, seen from Step 1 on; ADD makes it 7, seen from Step 2 on.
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
        // While a step run waits, Run is disabled but Step stays enabled.
        QVERIFY(!behind.at(i).run && behind.at(i).step);
        // New and Open are disabled too, so the program can't be replaced in the middle of its
        // run.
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
    // Asks the window for its own focus widget, which it remembers even when a closed box has left
    // it inactive.
    QCOMPARE(window().focusWidget(), named<QPushButton>("stepbtn"));
}

// A division by zero is reported as an error and isn't treated as a crash: the boxes stay white,
// no crash file is written and the program stays open.
void TestWindowCommands::divisionErrorLeavesWindowIdle() {
    // LOAD 2, DIV 3 with cell 3 holding 0.
    setCells({{0, "00000010"}, {1, "01010011"}, {2, "00000111"}});
    bool enabledBehind = false;
    QImage behind;
    ModalScript script;
    script.then([&](QWidget* box) {
        // Unlike in a step run, the buttons and menus must be enabled again by the time this box
        // shows, because the run is already over.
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
    // Uses the image taken behind the box, so boxes that turned red and then white again would
    // still be noticed.
    verifyBoxes(behind, Qt::white);
    // The run stopped at the division: ACCU1 and PC as before it, the divisor in ACCU2.
    QCOMPARE(shown("accu1"), QStringLiteral("00000111"));
    QCOMPARE(shown("accu2"), QStringLiteral("00000000"));
    QCOMPARE(shown("pc"), QStringLiteral("00000001"));
    QCOMPARE(shown("cu"), QStringLiteral("00000101"));
    QVERIFY(window().document().changed());
    QVERIFY(!QFile::exists(home() + QStringLiteral("/cpu1.kxp")));
    QCOMPARE(window().focusWidget(), named<QPushButton>("runbtn"));

    // Idle again: the next Run works.
    machine().setCell(1, "11110000");
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    QCOMPARE(shown("pc"), QStringLiteral("00000010"));
    // Still the one box from the first run; an unexpected second one would raise the count.
    QCOMPARE(script.seen().size(), 1);
}

// A program without a file is saved as cpu1.kxp in the home folder before the application ends.
void TestWindowCommands::crashOfUnsavedProgram() {
    const QString crashFile = home() + QStringLiteral("/cpu1.kxp");
    // Clears what an earlier test may have left, so the bytes read below can only come from this
    // crash.
    QFile::remove(crashFile);
    // Two Tabs lead from Run over Step to m0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The cells are 0 to 7, so address 8 is the first one out of range.
    QTest::keyClicks(named<QLineEdit>("m0"), QStringLiteral("00001000")); // LOAD 8: no such cell
    QVERIFY(window().document().changed());

    QImage behind;
    QString marBehind;
    ModalScript script;
    // The image and MAR are taken before OK, since the application ends once the box is closed.
    script.then([&](QWidget* box) {
        behind = grabDiagram();
        marBehind = shown("mar");
        ModalScript::click(QMessageBox::Ok)(box);
    });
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
    // Seven cells were never touched and are written as eight zeros, not as empty lines.
    QCOMPARE(fileBytes(crashFile), programImage({"00001000", "00000000", "00000000", "00000000",
                                                 "00000000", "00000000", "00000000", "00000000"}));
    // The crash file doesn't become the document's file, so the name stays NEW. The document still
    // counts as unchanged, which is why closing asks nothing.
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
    QCOMPARE(marBehind, QStringLiteral("00001000")); // the state at the crash
    // Only the unit boxes turn red: the bars and the cell fields keep their colours.
    verifyBoxes(behind, Qt::red);
    verifyBars(behind);
    const QLineEdit* cell = named<QLineEdit>("m3");
    // Base is the field's background colour, so the sample is taken to the right of the middle,
    // where it must miss the digits.
    QCOMPARE(behind.pixelColor(cell->geometry().center() + QPoint(30, 0)),
             cell->palette().color(QPalette::Base));
}

// A program that has a file is saved back to it, and cpu1.kxp isn't created. The run is ended by
// the check for endless iteration, as the jump back to 0 leaves no other way out.
void TestWindowCommands::crashOfFiledProgram() {
    QFile::remove(home() + QStringLiteral("/cpu1.kxp"));
    const QString path = home() + QStringLiteral("/filed.KXP");
    ModalScript script;
    // Filing the program first gives the document its path; the cells set afterwards exist only in
    // memory until the crash saves them.
    script.then(ModalScript::chooseFile(path));
    named<QAction>("SaveAs1")->trigger();
    QCOMPARE(window().document().filename(), path);

    // LOAD 6, STORE 5, JUMP 0, for ever.
    setCells({{0, "00000110"}, {1, "00100101"}, {2, "10010000"}, {6, "10101010"}});
    QString m5Behind;
    // The same script goes on: the save dialog was its box 0, so the crash text is box 1.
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
    // STORE 5 has copied cell 6 into cell 5 before the crash, and the saved file includes it.
    QCOMPARE(fileBytes(path), programImage({"00000110", "00100101", "10010000", "00000000",
                                            "00000000", "10101010", "10101010", "00000000"}));
    QCOMPARE(m5Behind, QStringLiteral("10101010")); // the crash text shows over the stored cell
    QVERIFY(!QFile::exists(home() + QStringLiteral("/cpu1.kxp")));
    QCOMPARE(window().document().filename(), path);
    QVERIFY(!window().document().changed());
    QVERIFY(!window().isVisible());
}

// When the crash file can't be written, the application doesn't end: the window stays open with
// the program still marked as changed, so the work isn't lost.
void TestWindowCommands::crashWhoseSaveFails() {
    // A home folder that is a plain file: nothing can be created in it.
    const QString notAFolder = home() + QStringLiteral("/plain-file");
    {
        // The scope closes the file again; creating it is enough, so nothing is written.
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The path was taken from home() before HOME is replaced, so it still lies in the test's own
    // folder.
    const ScopedVariable homeFolder("HOME", QFile::encodeName(notAFolder));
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
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);

    QCOMPARE(script.seen().size(), 1); // the write failure, no crash text
    const ModalRecord& report = script.seen().at(0);
    QCOMPARE(report.title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    // The last full stop isn't part of the path. errorReportText() adds it because the message
    // ends in a letter.
    QCOMPARE(report.text,
             QStringLiteral("Cannot create file ") + notAFolder + QStringLiteral("/cpu1.kxp."));
    QVERIFY(enabledBehind);
    verifyBoxes(behind, Qt::red);
    QVERIFY(window().isVisible());
    QVERIFY(window().document().changed());
    // Grabbed again after the box is closed: the boxes stay red and don't turn white when the
    // failure is confirmed.
    verifyBoxes(grabDiagram(), Qt::red);
}

// Each row ends the run in a different way with the instruction put in cell 2. Whatever ends it,
// the fields must show what STORE wrote just before.
void TestWindowCommands::fieldsShowTheEndOfEveryRun_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("report"); // the error report; %1 is the home folder
    QTest::newRow("STOP") << "11110000" << false << "";
    QTest::newRow("end of the store") << "00000000" << false << "";
    // The lower four bits are 7, and cell 7 keeps its starting value of zero.
    QTest::newRow("division error") << "01010111" << false << "Division by zero.";
    // LOAD 8 is out of range; the crash then tries to save and fails, and only that failure is
    // reported.
    QTest::newRow("crash whose save fails")
        << "00001000" << true << "Cannot create file %1/cpu1.kxp.";
}

void TestWindowCommands::fieldsShowTheEndOfEveryRun() {
    QFETCH(QString, last);
    QFETCH(bool, saveFails);
    QFETCH(QString, report);
    // A home folder that is a plain file: the crash file cannot be created in it.
    const QString notAFolder = home() + QStringLiteral("/plain-file");
    // Filled only in the row that needs it, and declared outside the `if` so that it lasts until
    // the test ends and not just to the end of the block.
    std::optional<ScopedVariable> homeFolder;
    if (saveFails) {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        homeFolder.emplace("HOME", QFile::encodeName(notAFolder));
    }
    // LOAD 6, STORE 5, then the instruction that ends the run; cell 7 holds the divisor 0.
    window().machine().setCell(2, last.toStdString());
    setCells({{0, "00000110"}, {1, "00100101"}, {6, "10101010"}});
    // A list rather than a string: it stays empty when no box appears and shows each box if there
    // are several.
    QStringList m5Behind;
    ModalScript script;
    script.then([&](QWidget* box) {
        m5Behind << named<QLineEdit>("m5")->text();
        ModalScript::click(QMessageBox::Ok)(box);
    });
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);

    // The rows without a report must show no box at all, so their queued answer stays unused.
    if (report.isEmpty()) {
        QVERIFY(script.seen().isEmpty());
    } else {
        QCOMPARE(script.seen().size(), 1);
        // arg() puts the folder in place of %1 and leaves a text without %1 as it is.
        QCOMPARE(script.seen().at(0).text, report.arg(notAFolder));
        QCOMPARE(m5Behind, QStringList{"10101010"}); // the report shows over the stored cell
    }
    QCOMPARE(named<QLineEdit>("m5")->text(), QStringLiteral("10101010"));
    // MWB still holds the value STORE wrote, whichever instruction came after it.
    QCOMPARE(shown("mwb"), QStringLiteral("10101010"));
    QVERIFY(window().document().changed());
    QVERIFY(named<QPushButton>("runbtn")->isEnabled());
}

// Checking a cell fills it with zeros on the right to eight characters: "11" becomes "11000000".
// It happens when the focus leaves the cell, so `cellAfter` shows whether the trigger moved it.
void TestWindowCommands::enterClickAndAccessKeys_data() {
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

void TestWindowCommands::enterClickAndAccessKeys() {
    QFETCH(Trigger, trigger);
    QFETCH(bool, stepping);
    QFETCH(QString, cellAfter);
    QFETCH(QString, focusAfter);
    // Typing starts in m0 after two Tabs, past Step. The text is two characters long, so a check
    // leaves a visible mark.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* m0 = named<QLineEdit>("m0");
    QTest::keyClicks(m0, QStringLiteral("11"));
    QCOMPARE(m0->text(), QStringLiteral("11"));

    // Every cell after m0 is LOAD 0, so ACCU1 ends with what the run read in m0.
    ModalScript script;
    // With no STOP in the store, a step run visits all eight cells and shows eight boxes. Without
    // stepping nothing is queued, and a box would be an error.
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
        // Shift+Tab goes back from m0 to Step, and leaving the cell has it checked before the key
        // is pressed.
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
    QCOMPARE(shown("accu1"), cellAfter);
    // Back from the step messages, the focus is where it was and no cell was checked.
    window().activateWindow();
    // The step boxes took the activation from the window. The application has no focus widget
    // until it is back, and the checks below would fail for that reason alone.
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QCOMPARE(m0->text(), cellAfter);
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    // No answer is left over, so a step run showed as many boxes as there are cells.
    QCOMPARE(script.pending(), 0);
    if (stepping) {
        // The full stop comes after the first four characters or after the whole text if it is
        // shorter: "11" gives "11." with nothing behind it.
        QCOMPARE(script.seen().constFirst().text, cellAfter == QLatin1String("11")
                                                      ? QStringLiteral("Step 0: 11.")
                                                      : QStringLiteral("Step 0: 1100.0000"));
    } else {
        QVERIFY(script.seen().isEmpty());
    }
}

// Text longer than eight characters passes from the file through the registers and back into a
// cell without being cut or changed.
void TestWindowCommands::loadedLongTextShownWhole() {
    // LOAD 5, STORE 4, STOP; cell 5 holds thirteen characters.
    const QString path = home() + QStringLiteral("/long.KXP");
    const QString longText = QStringLiteral("0101010101010");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The empty strings become empty lines, so the file still has eight cells and the long
        // text lands in cell 5. The scope closes the file before the program opens it.
        file.write(programImage({"00000101", "00100100", "11110000", "", "", longText, "", ""}));
    }
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    named<QAction>("Open1")->trigger();
    QCOMPARE(window().document().filename(), path);
    QCOMPARE(named<QLineEdit>("m5")->text(), longText);
    // displayText() is what the field really draws, so this would notice a mask that text()
    // doesn't show.
    QCOMPARE(named<QLineEdit>("m5")->displayText(), longText);

    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton);
    QCOMPARE(shown("accu1"), longText);
    QCOMPARE(shown("mwb"), longText);
    // The label must grow with its text, or the end of the long value would be hidden.
    QCOMPARE(named<QLabel>("accu1")->size(), named<QLabel>("accu1")->sizeHint());
    QCOMPARE(named<QLineEdit>("m4")->text(), longText);
    QCOMPARE(named<QLineEdit>("m5")->text(), longText);
}

// Ctrl+C and Ctrl+V in a cell must go through the menu's actions and still work on the cell's
// text. The spies count the actions, and the clipboard and the machine show the effect.
void TestWindowCommands::editShortcutsInCell() {
    machine().setCell(2, "10101010");
    QSignalSpy copies(named<QAction>("Copy1"), &QAction::triggered);
    QSignalSpy pastes(named<QAction>("Paste1"), &QAction::triggered);
    // From Run the four Tabs reach Step, m0, m1 and m2.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // to m2, whole text selected
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10101010"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab has selected the whole text of m3, so the paste replaces it instead of adding to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pastes.size(), 1);
    // Read from the machine, not the field: pasted text is stored at once, like typed text.
    QCOMPARE(QString::fromLatin1(machine().cell(3)), QStringLiteral("10101010"));
}

// The menu's keys must work while the reference window is active, though the actions belong to the
// main window.
void TestWindowCommands::menuShortcutsFromReferenceWindow() {
    kestrix::Tref& ref = program().referenceWindow();
    QTest::keyClick(&window(), Qt::Key_F1);
    QVERIFY(ref.isVisible());
    ref.activateWindow();
    // The keys below are meant for an active window, so the test waits for the activation instead
    // of assuming it.
    QVERIFY(QTest::qWaitForWindowActive(&ref));

    // Gives Paste something it could insert; with an empty clipboard the unchanged document would
    // prove nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("11111111"));
    // Created after the first F1, so the count of 1 stands for the key pressed in the reference
    // window.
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

// The close box and Exit must behave alike, so the rows mix both ways with the possible answers.
void TestWindowCommands::closeAsksOnlyWhenChanged_data() {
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

// Every row ends with the window closed: even a cancelled save dialog doesn't stop the closing,
// and the program is then left unsaved.
void TestWindowCommands::closeAsksOnlyWhenChanged() {
    QFETCH(bool, typed);
    QFETCH(bool, byExit);
    QFETCH(Answer, answer);
    if (typed) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One character in m0 is enough to mark the document as changed.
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
        // Enter presses the default button, Yes, which opens the save dialog as a second box.
        script.then(ModalScript::key(Qt::Key_Return)).then(ModalScript::cancelDialog());
        break;
    }
    QVERIFY(endsApplication([this, byExit] {
        if (byExit) {
            named<QAction>("Exit1")->trigger();
        } else {
            window().close();
        }
    }));
    QVERIFY(!window().isVisible());
    // A count of boxes seen can't tell that an answer was never used; this does.
    QCOMPARE(script.pending(), 0);
    QCOMPARE(script.seen().size(), answer == Answer::none              ? 0
                                   : answer == Answer::enterThenCancel ? 2
                                                                       : 1);
    if (typed) {
        QCOMPARE(script.seen().at(0).title, QStringLiteral("Confirm"));
    }
    if (answer == Answer::enterThenCancel) {
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Save CPU Program"));
    }
    // No row gives the program a file, so the name never changes from NEW.
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
}

// Closing is given up when the save that the user asked for fails. In contrast to a cancelled save
// dialog, the window stays open and the program still counts as changed.
void TestWindowCommands::closeWhoseSaveFailsKeepsWindow() {
    // Filed in a folder that then turns into a plain file.
    const QString folder = home() + QStringLiteral("/gone");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/prog.KXP");
    ModalScript script;
    script.then(ModalScript::chooseFile(path));
    named<QAction>("SaveAs1")->trigger();
    QCOMPARE(window().document().filename(), path);
    // The folder has to go first, since a file can't be created under a name that a folder still
    // has.
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The program was just saved, so it needs a new change to bring up the question.
    machine().setCell(0, "11110000");

    // Yes starts the save to the known path, with no dialog for the name; OK then closes the
    // report of its failure.
    script.then(ModalScript::click(QMessageBox::Yes)).then(ModalScript::click(QMessageBox::Ok));
    // close() gives false when the window refuses to close, so this call doesn't need
    // endsApplication().
    QVERIFY(!window().close());
    // The count includes the dialog from Save As at the start: box 0, then the question and the
    // report.
    QCOMPARE(script.seen().size(), 3);
    QCOMPARE(script.seen().at(1).title, QStringLiteral("Confirm"));
    QCOMPARE(script.seen().at(2).text, QStringLiteral("Cannot create file ") + path + '.');
    QVERIFY(window().isVisible());
    QVERIFY(window().document().changed());
}

void TestWindowCommands::fileDialogsAndNotice() {
    // The settings of one dialog, copied while it is open, because the dialog may be gone once it
    // has been answered.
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
        // The answer is copied into the returned function, which the script calls long after
        // look() has ended.
        return [&dialogs, then](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            // This is the object name Qt gives the box in its own dialog. If it isn't found, the
            // text stays empty and the comparison below fails instead of the lookup crashing.
            const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            dialogs.append({dialog->acceptMode(), dialog->fileMode(),
                            !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                            dialog->defaultSuffix(), dialog->nameFilters(),
                            types != nullptr ? types->currentText() : QString(),
                            dialog->selectedFiles()});
            // Comes last, since answering closes the dialog whose settings were just read.
            then(modal);
        };
    };
    // A file of another version is refused with a plain notice, and the program is new again.
    const QString refused = home() + QStringLiteral("/version2.KXP");
    {
        QFile file(refused);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The same layout as programImage() writes, but with 2 on the second line where that has
        // 1.
        file.write("Kestrix : CPU : MS Contents\r\n2\r\n11110000");
    }
    ModalScript script;
    // Three boxes are expected from two commands: Open shows its dialog and the notice, and Save
    // As shows a dialog that is cancelled.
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
    // Neither the refused file nor the cancelled save gives the document a name.
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));

    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).mode, QFileDialog::AcceptOpen);
    // Open accepts only a file that exists; for saving, the question before overwriting is checked
    // instead.
    QCOMPARE(dialogs.at(0).fileMode, QFileDialog::ExistingFile);
    QCOMPARE(dialogs.at(1).mode, QFileDialog::AcceptSave);
    QVERIFY(dialogs.at(1).confirmsOverwrite);
    for (const Seen& dialog : dialogs) {
        // With the default suffix, a name typed without one gets .KXP.
        QCOMPARE(dialog.suffix, QStringLiteral("KXP"));
        QCOMPARE(dialog.filters.size(), 1);
        // Shown by its name alone; the patterns still pick the files.
        QCOMPARE(dialog.filterShown, QStringLiteral("Kestrix : CPU Programs"));
        // The filter still needs its patterns in brackets to select files, although the box above
        // shows only the part before them.
        QVERIFY(dialog.filters.constFirst().startsWith(QStringLiteral("Kestrix : CPU Programs (")));
        QVERIFY(dialog.filters.constFirst().contains(QStringLiteral("*.KXP")));
    }
}

QTEST_MAIN(TestWindowCommands)
#include "test_windowcommands.moc"
