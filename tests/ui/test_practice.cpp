// The Practice window beside the real main window: predictions typed and checked against
// kestrix-check's trace of the same program, the wrong rules named, the summary, Export against
// kestrix-check practice, the bundled sets, the keyboard alone, and the main window untouched.
#include "cpu/registers.h"
#include "modalscript.h"
#include "practice/rules.h"
#include "practice/sets.h"
#include "ui/fieldtips.h"
#include "ui/fonts.h"
#include "ui/mainwindow.h"
#include "ui/practicewindow.h"
#include "ui/tracewindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>
#include <optional>

using kestrix::PracticeWindow;
using kestrix::test::DesktopPalette;
using kestrix::test::fileBytes;
using kestrix::test::ModalScript;
using kestrix::test::typicalProgram;
using kestrix::test::WindowFixture;

namespace {

// Plays the learner at the Practice window: a test puts a program into the main window, opens the
// practice, types into the four prediction boxes and presses Enter, once to check a step and once
// to go on. What the window shows is read back from its widgets by object name. The program has to
// be in place before openPractice, because the practice works on a copy taken when it opens. Two
// tests also run kestrix-check and hold the window's facts and marks to its output.
const QString rightMark = QStringLiteral("\u2713 right");
const QString wrongMark = QStringLiteral("\u2717 wrong");

// The four prediction boxes, in the order of the answers file's columns.
constexpr std::array<const char*, 4> boxNames{"predict_accu1", "predict_pc", "predict_cell",
                                              "predict_cell_text"};
// Index i means the same field here as in boxNames, so a field keeps its number throughout: 0
// ACCU1, 1 PC, 2 the cell, 3 its new text.
constexpr std::array<const char*, 4> truthNames{"truth_accu1", "truth_pc", "truth_cell",
                                                "truth_cell_text"};
constexpr std::array<const char*, 4> markNames{"mark_accu1", "mark_pc", "mark_cell",
                                               "mark_cell_text"};

// A string_view need not end in a zero byte, so its length goes along. Latin-1 turns each byte
// into one character, which keeps the lengths equal.
QString text(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// KESTRIX_SOURCE_DIR has to be a string literal set by the build, since the compiler joins it to
// the slash.
QString sourceFile(const char* path) {
    return QStringLiteral(KESTRIX_SOURCE_DIR "/") + QString::fromLatin1(path);
}

// Taken from the rule table, so the wording of a rule may change while the tests fix the sentences
// around it. The id has to be that of an existing rule, as the lookup's result is used directly.
QString belief(const QString& id) {
    const std::string_view text = kestrix::rule(*kestrix::ruleNamed(id.toStdString())).belief;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The other half of the same table entry: what holds in place of the belief. The id is subject to
// the same condition.
QString correction(const QString& id) {
    const std::string_view text = kestrix::rule(*kestrix::ruleNamed(id.toStdString())).truth;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Relative luminance and contrast as the accessibility guidelines define them.
double luminance(const QColor& colour) {
    // Turns one sRGB channel, from 0 to 1, into linear light: 0 stays 0, and 1 gives (1.055 /
    // 1.055) ^ 2.4 = 1.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Sorting the two makes the order of the arguments irrelevant. Black and white give 1.05 / 0.05 =
// 21, equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Inactive is set like Active, so a window without the focus is dark too. The window grey 0x2b is
// 43, well under the 128 by which marksReadableInLightAndDark tells dark from light.
QPalette darkPalette() {
    QPalette dark;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(group, QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
        dark.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    }
    return dark;
}

} // namespace

// QObject has to be the first base for moc. The fixture supplies window(), machine(), named() and
// the other helpers used here without a declaration.
class TestPractice : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and for each row of a
    // data-driven one, so a row starts with a program of its own.
    void init() { showProgram(); }
    void cleanup() { closeProgram(); }

    void practiceCommandOpensTheWindow();
    void mainWindowUntouched_data();
    void mainWindowUntouched();
    void predictionsCheckedAgainstTheTrace();
    void stateBeforeWithItsReadings();
    void longTextsCut();
    void wrongRuleNamedAfterTwoMatchingWrongPredictions_data();
    void wrongRuleNamedAfterTwoMatchingWrongPredictions();
    void summaryAtTheEnd();
    void refusedPredictions_data();
    void refusedPredictions();
    void crashEndsThePractice_data();
    void crashEndsThePractice();
    void exportWritesTheAnswersFile();
    void exportFailureIsReported();
    void keyboardAlone();
    void marksReadableInLightAndDark_data();
    void marksReadableInLightAndDark();
    void followsTheZoom();
    void bundledSets();

private:
    // Asked for on each use instead of kept, because longTextsCut closes the program and shows
    // another, and a stored reference would belong to the old one.
    PracticeWindow& practice() { return window().practiceWindow(); }
    QLineEdit* box(std::size_t field) { return named<QLineEdit>(practice(), boxNames.at(field)); }
    QString label(const char* name) { return named<QLabel>(practice(), name)->text(); }
    // Waits until the window is active, because pressEnter sends its key to whatever widget has
    // the focus.
    void openPractice() {
        QTest::keyClick(&window(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowActive(&practice()));
    }
    // Types a prediction into the boxes as the learner does, each box clicked first.
    void predict(const QStringList& texts) {
        // A list shorter than four leaves the remaining boxes empty, since value() gives an empty
        // string past the end: "3", "1" predicts ACCU1 3, PC 1 and no store. Typing adds to what a
        // box already holds, so the boxes have to be empty beforehand.
        for (std::size_t i = 0; i < boxNames.size(); ++i) {
            QLineEdit* field = box(i);
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, texts.value(static_cast<qsizetype>(i)));
        }
    }
    // What Enter does depends on the focus and the state: it checks a step, goes on to the next,
    // exports at the end, or starts a set from the list.
    void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    QStringList truths() {
        QStringList texts;
        for (const char* name : truthNames) {
            texts << label(name);
        }
        return texts;
    }
    QStringList marks() {
        QStringList texts;
        for (const char* name : markNames) {
            texts << label(name);
        }
        return texts;
    }
};

void TestPractice::practiceCommandOpensTheWindow() {
    auto* command = named<QAction>("Practice1");
    QCOMPARE(command->text(), QStringLiteral("&Practice"));
    QCOMPARE(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QStringList viewActions;
    for (QAction* action : named<QMenu>("View1")->actions()) {
        viewActions << action->objectName();
    }
    // The first three entries are fixed; those after them are free to change.
    QCOMPARE(viewActions.mid(0, 3), (QStringList{"Trace1", "Practice1", "N5"}));

    QVERIFY(!practice().isVisible());
    setCells(typicalProgram);
    openPractice();
    QCOMPARE(practice().objectName(), QStringLiteral("practice"));
    QCOMPARE(practice().windowTitle(), QStringLiteral("Practice - Kestrix : CPU"));
    QVERIFY(!practice().isModal());
    QCOMPARE(label("program"),
             QStringLiteral("Practising a copy of NEW: the main window keeps its own."));
    QCOMPARE(label("heading"), QStringLiteral("Step 1"));
    QCOMPARE(QApplication::focusWidget(), box(0));
    // Again: a new practice in the one window, on the cells as they are now.
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    // Changed after the first opening, so a practice that still used its old copy would have the
    // former text in cell 6.
    machine().setCell(6, "00000101");
    command->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&practice()));
    QCOMPARE(QApplication::topLevelWidgets().count(&practice()), 1);
    // The cells of the first step are those before it runs, so they show what the practice started
    // from.
    QCOMPARE(practice().practice()->steps()[0].cells[6], std::string_view("00000101"));
    // Closing it hides it; the main window still ends the application.
    practice().close();
    QVERIFY(!practice().isVisible());
    QVERIFY(kestrix::test::endsApplication([this] { named<QAction>("Exit1")->trigger(); }));
}

void TestPractice::mainWindowUntouched_data() {
    QTest::addColumn<bool>("opened");
    QTest::newRow("a typed program, changed") << false;
    QTest::newRow("an opened program, unchanged") << true;
}

void TestPractice::mainWindowUntouched() {
    QFETCH(bool, opened);
    // LOAD 0111 fetches 00000101 and STOP ends the run, which leaves ACCU1 other than zero. With
    // zeros alone, a practice that reset the registers could go unnoticed.
    setCells({"00000111", "11110000", "", "", "", "", "", "00000101"});
    QTest::mouseClick(named<QPushButton>("runbtn"), Qt::LeftButton); // registers not all zero
    if (opened) {
        window().openProgram(sourceFile("examples/COUNTDOWN.KXP"));
    } else {
        setCells(typicalProgram);
    }
    // Takes the machine's values and the texts in the window, since one could change without the
    // other, and adds the document's state, the title and the number of trace rows.
    const auto snapshot = [this] {
        QStringList state;
        for (const kestrix::RegisterName& name : kestrix::registerNames) {
            state << text(machine().reg(name.reg)) << shown(name.key.data());
        }
        for (int cell = 0; cell < kestrix::cellCount; ++cell) {
            state << text(machine().cell(cell))
                  << named<QLineEdit>(kestrix::cellKeys.at(static_cast<std::size_t>(cell)).data())
                         ->text();
        }
        state << QString::number(window().document().changed()) << window().document().filename()
              << window().windowTitle()
              << QString::number(window().traceWindow().table().rowCount());
        return state;
    };
    const QStringList before = snapshot();
    // Asked of the window, not of the application: a window remembers its focus widget while
    // another one is active.
    QWidget* focus = window().focusWidget();
    // Makes sure the row starts as its name says: typed cells mark the document as changed, an
    // opened file doesn't.
    QCOMPARE(window().document().changed(), !opened);

    openPractice();
    // Through the whole practice by Enter, every field left empty.
    while (named<QPushButton>(practice(), "checkbtn")->isEnabled()) {
        // An empty prediction is accepted, so Enter alone alternates between checking and going on
        // until the button is disabled, which ends the loop.
        pressEnter();
    }
    QCOMPARE(label("heading"), QStringLiteral("The practice is over"));
    QCOMPARE(snapshot(), before);
    QCOMPARE(window().focusWidget(), focus);
}

void TestPractice::predictionsCheckedAgainstTheTrace() {
    const QString program = sourceFile("examples/COUNTDOWN.KXP");
    window().openProgram(program);
    QProcess check;
    check.start(
        QStringLiteral(KESTRIX_CHECK),
        {QStringLiteral("trace"), program, QStringLiteral("--format"), QStringLiteral("json")});
    // Also false when the tool could not be started.
    QVERIFY(check.waitForFinished());
    QCOMPARE(check.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(check.readAllStandardOutput())
                                .object()[QStringLiteral("runs")]
                                .toArray()
                                .at(0)[QStringLiteral("rows")]
                                .toArray();
    // A fixed count, because missing keys in Qt's JSON classes give empty values, and an empty
    // array would let the loop below pass without a single check.
    QCOMPARE(rows.size(), 9);

    openPractice();
    int right = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QJsonObject registers = row[QStringLiteral("registers")].toObject();
        const QString accu1 = registers[QStringLiteral("accu1")][QStringLiteral("text")].toString();
        const QString pc = registers[QStringLiteral("pc")][QStringLiteral("text")].toString();
        const QJsonValue changed = row[QStringLiteral("changed")];
        // -1 means a step without a store, for which the trace has null. The typed prediction and
        // the expected texts below both go by it.
        const int cell = changed.isNull() ? -1 : changed[QStringLiteral("cell")].toInt();
        const QString cellText =
            changed.isNull() ? QString() : changed[QStringLiteral("new")].toString();
        QCOMPARE(label("heading"), QStringLiteral("Step %1").arg(i + 1));
        QVERIFY2(
            label("instruction")
                .startsWith(
                    QStringLiteral("CIR takes ") + row[QStringLiteral("cir")].toString() +
                    QStringLiteral(" from cell ") +
                    QString::fromLatin1(kestrix::cellAddress(row[QStringLiteral("cell")].toInt())) +
                    QStringLiteral(": ") + row[QStringLiteral("instruction")].toString()),
            qPrintable(label("instruction")));
        // Every odd step right as the trace has it (ACCU1 as a number); every even one with
        // ACCU1 one off.
        const bool predictRight = i % 2 == 0;
        // The wrong value stays one that the box accepts: 255 + 1 wraps to 0, whereas 256 would be
        // refused instead of marked wrong.
        const int value = registers[QStringLiteral("accu1")][QStringLiteral("value")].toInt();
        predict({predictRight ? QString::number(value) : QString::number((value + 1) % 256), pc,
                 cell < 0 ? QString() : QString::number(cell), cellText});
        pressEnter();
        // A step without a store is described in words; otherwise the cell appears as number and
        // address, such as 7 (0111).
        const QStringList truth{accu1, pc,
                                cell < 0 ? QStringLiteral("no store")
                                         : QStringLiteral("%1 (%2)").arg(cell).arg(
                                               QString::fromLatin1(kestrix::cellAddress(cell))),
                                cell < 0 ? QStringLiteral("none") : cellText};
        QCOMPARE(truths(), truth);
        QCOMPARE(marks(), (QStringList{predictRight ? rightMark : wrongMark, rightMark, rightMark,
                                       rightMark}));
        QCOMPARE(
            label("stepscore"),
            QStringLiteral("This instruction: %1 of 4 fields right.").arg(predictRight ? 4 : 3));
        right += predictRight ? 1 : 0;
        // A wrong step has just one wrong field, so the fields right are four for each step so far
        // less the number of wrong steps. After step 2 that is 8 - (2 - 1) = 7 of 8.
        QCOMPARE(label("score"),
                 QStringLiteral("So far: %1 of %2 instructions right, %3 of %4 fields right.")
                     .arg(right)
                     .arg(i + 1)
                     .arg(4 * (i + 1) - (i + 1 - right))
                     .arg(4 * (i + 1)));
        pressEnter();
    }
    // Steps 1, 3, 5, 7 and 9 were right and the other four had one wrong field each: 36 - 4 = 32.
    QCOMPARE(label("heading"), QStringLiteral("The practice is over"));
    QVERIFY2(label("summary").startsWith(
                 QStringLiteral("Instructions right: 5 of 9. Fields right: 32 of 36.")),
             qPrintable(label("summary")));
    QVERIFY(!named<QPushButton>(practice(), "checkbtn")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), named<QPushButton>(practice(), "exportbtn"));
}

// The first step is answered and left behind, so that the window shows a state which a step has
// already changed.
void TestPractice::stateBeforeWithItsReadings() {
    setCells(typicalProgram);
    openPractice();
    predict({"3", "1"});
    pressEnter();
    pressEnter();
    // Step 2: ADD 0111 after LOAD 0110 has left ACCU1 3 and PC 1.
    const auto* accu1 = named<QLabel>(practice(), "before_accu1");
    QCOMPARE(accu1->text(), QStringLiteral("00000011"));
    QCOMPARE(accu1->accessibleName(), QStringLiteral("ACCU1 before"));
    // The expected tips are built with the program's own functions, so the test fixes which
    // reading belongs to which label: `number` for ACCU1, `cell` for memory, `instruction` for the
    // CIR line. The tooltip is rich text, the accessible description plain.
    const std::string tip = kestrix::wordTip("00000011", kestrix::WordField::number);
    QCOMPARE(accu1->toolTip(), kestrix::richToolTip(tip));
    QCOMPARE(accu1->accessibleDescription(), QString::fromStdString(tip));
    const auto* cell = named<QLabel>(practice(), "before_m1");
    QCOMPARE(cell->text(), QStringLiteral("00010111"));
    QCOMPARE(cell->toolTip(),
             kestrix::richToolTip(kestrix::wordTip("00010111", kestrix::WordField::cell)));
    // The arrow is a sign for the eye, so a description says the same to a screen reader. Cell 0,
    // whose step is over, has no arrow any more.
    QCOMPARE(named<QLabel>(practice(), "address_m1")->text(), QStringLiteral("\u25b6 0001"));
    QCOMPARE(named<QLabel>(practice(), "address_m1")->accessibleDescription(),
             QStringLiteral("the instruction's cell"));
    QCOMPARE(named<QLabel>(practice(), "address_m0")->text(), QStringLiteral("0000"));
    QCOMPARE(label("before_pc"), QStringLiteral("00000001"));
    QCOMPARE(label("instruction"), QStringLiteral("CIR takes 00010111 from cell 0001: ADD 0111"));
    QCOMPARE(label("reading"),
             QString::fromStdString(kestrix::wordTip("00010111", kestrix::WordField::instruction)));
    // Checking makes the boxes read-only, so a new step has to empty them and open them for typing
    // again.
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        QVERIFY(box(i)->text().isEmpty());
        QVERIFY(!box(i)->isReadOnly());
    }
    QStringList names;
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        names << box(i)->accessibleName()
              << named<QLabel>(practice(), truthNames.at(i))->accessibleName()
              << named<QLabel>(practice(), markNames.at(i))->accessibleName();
    }
    // Three names for each field in turn, box, fact and mark, so that a screen reader can tell the
    // twelve apart.
    QCOMPARE(names,
             (QStringList{"ACCU1 after", "ACCU1 in fact", "ACCU1 mark", "PC after", "PC in fact",
                          "PC mark", "Stored in cell", "Cell in fact", "Cell mark",
                          "Cell's new text", "Cell's new text in fact", "Cell's new text mark"}));
    QCOMPARE(box(2)->placeholderText(), QStringLiteral("no store"));
    QCOMPARE(box(0)->placeholderText(), QStringLiteral("unchanged"));
}

void TestPractice::longTextsCut() {
    // LOAD 0110 copies a text of 300 characters into ACCU1.
    const QString text = QStringLiteral("0000001") + QString(293, QLatin1Char('1'));
    // The text goes into cell 6, where LOAD 0110 finds it. Its 7 + 293 = 300 characters are more
    // than the 256 that are kept.
    setCells({"00000110", "11110000", "", "", "", "", text});
    openPractice();
    const QString cut = QStringLiteral("000000111111\u2026");
    QCOMPARE(label("before_m6"), cut);
    // Its tooltip reads it as the engine keeps it: the first 256 characters and the length.
    const std::string kept(practice().practice()->steps()[0].cells[6]);
    QCOMPARE(named<QLabel>(practice(), "before_m6")->toolTip(),
             kestrix::richToolTip(kestrix::wordTip(kept, kestrix::WordField::cell)));
    // The empty ACCU1 is a wrong prediction, which doesn't matter here: the step has to be checked
    // for the facts to appear.
    predict({"", "1"});
    pressEnter();
    QCOMPARE(label("truth_accu1"), cut);
    QCOMPARE(named<QLabel>(practice(), "truth_accu1")->toolTip(),
             kestrix::richToolTip(kestrix::wordTip(kept, kestrix::WordField::number)));
    QVERIFY(named<QLabel>(practice(), "truth_pc")->toolTip().isEmpty());
    // The window is no wider for it than for a program of words.
    const int width = practice().sizeHint().width();
    // Starts a second program within the test, which cleanup closes. Both widths are measured just
    // after the first check, with the same labels filled.
    closeProgram();
    showProgram();
    setCells(typicalProgram);
    openPractice();
    predict({"3", "1"});
    pressEnter();
    QCOMPARE(practice().sizeHint().width(), width);
}

void TestPractice::wrongRuleNamedAfterTwoMatchingWrongPredictions_data() {
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<QList<QStringList>>("predictions");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("namedAt");       // the step whose Check names it; 0: never
    QTest::addColumn<QString>("namedFrom"); // the steps it explains, as the learner is told
    QTest::addColumn<int>("counterStep");   // the step that shows the difference; 0: none
    QTest::addColumn<QString>("counterText");

    // Three LOADs and a STOP. Cells 5, 6 and 7 hold 9, 3 and 20, so fetching the cell and taking
    // the instruction's own digits, 5, 6 and 7, give different results at each LOAD.
    const QStringList loads{"00000101", "00000110", "00000111", "11110000",
                            "00000000", "00001001", "00000011", "00010100"};
    // Steps 1 and 2 predict the instruction's own text, where 9 and 3 arrive: two matches, and the
    // rule is named. Step 3 is predicted right, and the rule would give 7 there instead of 20, so
    // that step shows the difference.
    QTest::newRow("load-immediate")
        << loads << QList<QStringList>{{"00000101", "1"}, {"00000110", "2"}, {"20", "3"}}
        << "load-immediate" << 2 << "steps 1 and 2" << 3
        << "it would leave ACCU1 00000111; in fact it leaves ACCU1 00010100.";
    // Step 1 fits the rule and the later steps are right; one match is not enough.
    QTest::newRow("a single slip is never named")
        << loads << QList<QStringList>{{"00000101", "1"}, {"3", "2"}, {"20", "3"}, {"", "4"}}
        << "load-immediate" << 0 << "" << 0 << "";
    // LOAD leaves 3, and adding cell 7, which holds 4, gives 7, 11 and 15 in ACCU1. Steps 2 and 3
    // predict these sums in cell 7 and ACCU1 unchanged, writing the cell once as 7 and once as
    // 0111. At step 4 the rule would keep ACCU1 at 11 and store 15.
    QTest::newRow("add-stores")
        << QStringList{"00000110", "00010111", "00010111", "00010111",
                       "11110000", "00000000", "00000011", "00000100"}
        << QList<QStringList>{{"3", "1"}, {"", "2", "7", "7"}, {"", "3", "0111", "11"}, {"15", "4"}}
        << "add-stores" << 3 << "steps 2 and 3" << 4
        << "it would leave ACCU1 00001011, cell 7 (0111) 00001111; in fact it leaves ACCU1 "
           "00001111, no store.";
    // ACCU1 is zero, so the jumps to cell 3 are not taken and PC goes on to 1 and 2. The rule is
    // named at step 2, and the one step left is a STOP, which can't show the difference.
    QTest::newRow("jumppos-at-zero, nothing to show after")
        << QStringList{"10110011", "10110011", "11110000", "11110000"}
        << QList<QStringList>{{"", "3"}, {"", "00000011"}, {"", "3"}} << "jumppos-at-zero" << 2
        << "steps 1 and 2" << 0 << "";
}

void TestPractice::wrongRuleNamedAfterTwoMatchingWrongPredictions() {
    QFETCH(QStringList, program);
    QFETCH(QList<QStringList>, predictions);
    QFETCH(QString, rule);
    QFETCH(int, namedAt);
    QFETCH(QString, namedFrom);
    QFETCH(int, counterStep);
    QFETCH(QString, counterText);
    setCells(program);
    openPractice();
    for (qsizetype i = 0; i < predictions.size(); ++i) {
        // Steps are counted from 1, so a 0 in `namedAt` or `counterStep` matches no step.
        const int step = static_cast<int>(i) + 1;
        predict(predictions.at(i));
        pressEnter();
        // Stays empty for the remaining steps, so feedback that comes too early or is repeated
        // fails the test as well.
        QString expected;
        if (step == namedAt) {
            expected = QStringLiteral("You seem to think: ") + belief(rule) + QStringLiteral(" (") +
                       namedFrom + QStringLiteral(")\nIn fact: ") + correction(rule);
        } else if (step == counterStep) {
            expected = QStringLiteral("Step %1 shows the difference. If \u201c%2\u201d were so, ")
                           .arg(step)
                           .arg(belief(rule)) +
                       counterText;
        }
        QCOMPARE(label("feedback"), expected);
        pressEnter();
    }
}

// Two wrong ACCU1 fields in four steps leave 2 of 4 instructions and 14 of 16 fields right. The
// summary brings together what came step by step as feedback: the rule named at step 2 and the
// step that shows the difference.
void TestPractice::summaryAtTheEnd() {
    setCells({"00000101", "00000110", "00000111", "11110000", "00000000", "00001001", "00000011",
              "00010100"});
    openPractice();
    for (const QStringList& prediction :
         QList<QStringList>{{"00000101", "1"}, {"00000110", "2"}, {"20", "3"}, {"", "4"}}) {
        predict(prediction);
        pressEnter();
        pressEnter();
    }
    QCOMPARE(label("heading"), QStringLiteral("The practice is over"));
    const QString rule = QStringLiteral("load-immediate");
    QCOMPARE(label("summary"),
             QStringLiteral("Instructions right: 2 of 4. Fields right: 14 of 16.\n"
                            "You seem to think: ") +
                 belief(rule) + QStringLiteral(" (steps 1 and 2)\nIn fact: ") + correction(rule) +
                 QStringLiteral("\nStep 3 shows the difference. If \u201c") + belief(rule) +
                 QStringLiteral("\u201d were so, it would leave ACCU1 00000111; in fact it leaves "
                                "ACCU1 00010100."));
}

// `field` is the index in boxNames of the box that has to get the focus.
void TestPractice::refusedPredictions_data() {
    QTest::addColumn<QStringList>("prediction");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("problem");
    const QString word = QStringLiteral("write eight 0s and 1s, or a number from 0 to 255.");
    QTest::newRow("ACCU1 not a word")
        << QStringList{"0000001x"} << 0 << QStringLiteral("ACCU1: ") + word;
    QTest::newRow("ACCU1 past 255") << QStringList{"256"} << 0 << QStringLiteral("ACCU1: ") + word;
    QTest::newRow("PC not a whole number")
        << QStringList{"", "1.5"} << 1 << QStringLiteral("PC: ") + word;
    QTest::newRow("no cell 8") << QStringList{"", "", "8"} << 2
                               << QStringLiteral("The cell: write its number from 0 to 7 or its "
                                                 "address 0000 to 0111, or leave it empty for no "
                                                 "store.");
    // The focus goes to the empty cell box, 2, and not to box 3 where the text was typed, because
    // the cell is what is missing.
    QTest::newRow("a new text without its cell")
        << QStringList{"", "", "", "5"} << 2
        << QStringLiteral("The cell: say which cell the new text goes into.");
    QTest::newRow("a new text not a word")
        << QStringList{"", "", "5", "2 5"} << 3 << QStringLiteral("The cell's new text: ") + word;
}

void TestPractice::refusedPredictions() {
    QFETCH(QStringList, prediction);
    QFETCH(int, field);
    QFETCH(QString, problem);
    setCells(typicalProgram);
    openPractice();
    predict(prediction);
    pressEnter();
    QCOMPARE(label("problem"), problem);
    QCOMPARE(QApplication::focusWidget(), box(static_cast<std::size_t>(field)));
    // A refused prediction counts as not given: the step has no mark, the facts stay hidden, and
    // the heading still says Step 1.
    QVERIFY(practice().practice()->markOf(0) == nullptr);
    QCOMPARE(truths(), (QStringList{"", "", "", ""}));
    QCOMPARE(label("heading"), QStringLiteral("Step 1"));
    // Mended, it is checked.
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        // predict types into what is there, so the refused texts have to go first.
        box(i)->clear();
    }
    predict({"3", "1"});
    pressEnter();
    QCOMPARE(label("problem"), QString());
    QCOMPARE(marks(), (QStringList{rightMark, rightMark, rightMark, rightMark}));
}

void TestPractice::crashEndsThePractice_data() {
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("summary");
    // LOAD 0111 runs, then 00001000 asks for address 8, past the last cell, 7. The instruction
    // that crashes is not a step to predict, so one step remains.
    QTest::newRow("a crash after a step")
        << QStringList{"00000111", "00001000", "11110000"} << 1
        << QStringLiteral("Instructions right: 1 of 1. Fields right: 4 of 4.\nAfter step 1: The "
                          "processor crashed (Memory address out of range!). The practice ends "
                          "there.");
    // The crash comes before the first step is done, so the practice is over as soon as it opens,
    // with a score of 0 of 0.
    QTest::newRow("a crash at the first instruction")
        << QStringList{"00001000"} << 0
        << QStringLiteral("Instructions right: 0 of 0. Fields right: 0 of 0.\nAt the first "
                          "instruction: The processor crashed (Memory address out of range!). The "
                          "practice ends there.");
    // The division takes cell 6, which the row doesn't fill. It ends the run like a crash but has
    // a sentence of its own.
    QTest::newRow("a division by zero")
        << QStringList{"00000111", "01010110", "11110000"} << 1
        << QStringLiteral("Instructions right: 1 of 1. Fields right: 4 of 4.\nAfter step 1: "
                          "Division by zero ended the run. The practice ends there.");
}

void TestPractice::crashEndsThePractice() {
    QFETCH(QStringList, program);
    QFETCH(int, steps);
    QFETCH(QString, summary);
    setCells(program);
    ModalScript script; // the main window's crash routine would show its message
    openPractice();
    // The steps can be counted before a prediction is made, as the copy has been run to its end by
    // the time the window is open.
    QCOMPARE(static_cast<int>(practice().practice()->steps().size()), steps);
    for (int i = 0; i < steps; ++i) {
        // The LOAD fetches a cell the row doesn't fill, so ACCU1 stays unchanged, and PC moves on
        // by one.
        predict({"", QString::number(i + 1)});
        pressEnter();
        pressEnter();
    }
    QCOMPARE(label("heading"), QStringLiteral("The practice is over"));
    QCOMPARE(label("summary"), summary);
    QVERIFY(!named<QPushButton>(practice(), "checkbtn")->isEnabled());
    // The main window has not crashed: no message, no red boxes, no crash file.
    QVERIFY(script.seen().isEmpty());
    QVERIFY(window().isVisible());
    kestrix::test::verifyBoxes(grabDiagram(), QColor(255, 255, 255));
    QVERIFY(QDir(home()).entryList(QDir::Files).isEmpty());
    // The desktop turning dark meanwhile finds no marks to colour anew where there was no step.
    const DesktopPalette theme(darkPalette());
    // A new palette reaches the windows as posted events; without this line the summary would be
    // compared before the change had arrived.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(label("summary"), summary);
}

void TestPractice::exportWritesTheAnswersFile() {
    const QString program = sourceFile("examples/practice/LOAD.KXP");
    window().openProgram(program);
    openPractice();
    for (const QStringList& prediction : QList<QStringList>{
             {"00000101", "1"}, {"6", "00000010"}, {"20", "3", "0101", "1"}, {"", "4"}}) {
        predict(prediction);
        pressEnter();
        pressEnter();
    }
    const QString path = home() + QStringLiteral("/answers.csv");
    // Has to be ready before Enter is pressed, because the file dialog opens and closes within
    // that key press.
    ModalScript script;
    script.then([&path](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Practice"));
        ModalScript::chooseFile(path)(dialog);
    });
    pressEnter(); // the focus is on Export once the practice is over
    QCOMPARE(script.seen().size(), 1);
    // The boxes were filled in mixed notation, but the file has one form: 6 becomes 00000110 and
    // the address 0101 becomes 5. Boxes left empty stay empty columns and are not filled in with
    // the facts. The comparison is of bytes, so the line ends count too.
    QCOMPARE(fileBytes(path), QByteArray("step,accu1,pc,cell,cell_text\n"
                                         "1,00000101,00000001,,\n"
                                         "2,00000110,00000010,,\n"
                                         "3,00010100,00000011,5,00000001\n"
                                         "4,,00000100,,\n"));

    // kestrix-check marks the file as the window did.
    QProcess check;
    check.start(QStringLiteral(KESTRIX_CHECK),
                {QStringLiteral("practice"), program, QStringLiteral("--answers"), path,
                 QStringLiteral("--json")});
    QVERIFY(check.waitForFinished());
    // The file holds wrong predictions, and the exit code says so; the output is complete all the
    // same.
    QCOMPARE(check.exitCode(), 1);
    const QJsonObject marked = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    const QJsonObject score = marked[QStringLiteral("score")].toObject();
    // Taken from the window's own practice, so the two markings are compared with each other and
    // not with fixed numbers.
    const kestrix::Score shownScore = practice().practice()->score();
    QCOMPARE(score[QStringLiteral("fields_right")].toInt(), shownScore.fieldsRight);
    QCOMPARE(score[QStringLiteral("fields")].toInt(), shownScore.fields);
    QCOMPARE(score[QStringLiteral("steps_right")].toInt(), shownScore.stepsRight);
    QCOMPARE(score[QStringLiteral("steps")].toInt(), shownScore.steps);
    QVERIFY2(label("summary").startsWith(
                 QStringLiteral("Instructions right: %1 of %2. Fields right: %3 of %4.")
                     .arg(shownScore.stepsRight)
                     .arg(shownScore.steps)
                     .arg(shownScore.fieldsRight)
                     .arg(shownScore.fields)),
             qPrintable(label("summary")));
    // The rule's steps are counted from 1, while the array in the next check starts at 0, so at(2)
    // is step 3. Its invented store is wrong in both cell fields and belongs to no rule.
    QCOMPARE(marked[QStringLiteral("rules")].toArray(),
             QJsonDocument::fromJson(R"([{"id": "load-immediate", "steps": [1, 2]}])").array());
    QCOMPARE(marked[QStringLiteral("steps")].toArray().at(2)[QStringLiteral("wrong")].toArray(),
             QJsonDocument::fromJson(R"(["cell", "cell_text"])").array());
}

void TestPractice::exportFailureIsReported() {
    setCells(typicalProgram);
    openPractice();
    predict({"3", "1"});
    pressEnter();
    verifyExportFailureReported(practice(), QStringLiteral("answers.csv"));
    // A check that fails inside the helper returns from the helper alone, so the test has to ask
    // for the failure and stop by itself.
    if (QTest::currentTestFailed()) {
        return;
    }
    // The practice goes on where it was.
    QCOMPARE(marks(), (QStringList{rightMark, rightMark, rightMark, rightMark}));
}

void TestPractice::keyboardAlone() {
    setCells(typicalProgram);
    QWidget* mainFocus = window().focusWidget();
    openPractice();
    // The boxes, then the commands, then the sets, and round again.
    QStringList order{QApplication::focusWidget()->objectName()};
    // There are eight stops, so eight Tabs lead back to the start and the list of names ends as it
    // began. The window is compared after each Tab, so a focus that leaves the practice is noticed
    // at once.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->window(), &practice());
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"predict_accu1", "predict_pc", "predict_cell", "predict_cell_text",
                                 "checkbtn", "exportbtn", "sets", "startbtn", "predict_accu1"}));
    QCOMPARE(QApplication::focusWidget(), box(0));
    // Step 1, LOAD 0110: typed, Tab to the next box, Enter checks, Enter goes on.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00000011"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    pressEnter();
    QCOMPARE(marks(), (QStringList{rightMark, rightMark, rightMark, rightMark}));
    // After a check the same button goes on to the next step. The boxes are read-only until then,
    // so a checked prediction can't be altered.
    QCOMPARE(named<QPushButton>(practice(), "checkbtn")->text(), QStringLiteral("&Next"));
    QVERIFY(box(0)->isReadOnly());
    pressEnter();
    QCOMPARE(label("heading"), QStringLiteral("Step 2"));
    QCOMPARE(QApplication::focusWidget(), box(0));
    // An access key reaches a box; the Check button takes the space bar as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), box(1));
    // ACCU1 is left empty, which predicts it unchanged, but ADD makes it 3 + 4 = 7. That gives a
    // wrong mark beside the right ones.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), named<QPushButton>(practice(), "checkbtn"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(marks(), (QStringList{wrongMark, rightMark, rightMark, rightMark}));
    // The result is given in words on the mark and on the box itself, so that it can be heard
    // without leaving the box.
    QCOMPARE(named<QLabel>(practice(), "mark_accu1")->accessibleDescription(),
             QStringLiteral("wrong, in fact 00000111"));
    QCOMPARE(box(0)->accessibleDescription(), QStringLiteral("wrong, in fact 00000111"));
    QCOMPARE(named<QLabel>(practice(), "mark_pc")->accessibleDescription(),
             QStringLiteral("right"));

    // Nothing of it reached the main window: no run, no typing, the focus where it was.
    QCOMPARE(window().traceWindow().table().rowCount(), 0);
    QCOMPARE(shown("pc"), QStringLiteral("00000000"));
    for (int cell = 0; cell < kestrix::cellCount; ++cell) {
        QCOMPARE(text(machine().cell(cell)), typicalProgram.at(cell));
    }
    QCOMPARE(window().focusWidget(), mainFocus);
}

void TestPractice::marksReadableInLightAndDark_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("turnedAfterCheck"); // the desktop changes its scheme meanwhile
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << false;
    QTest::newRow("turned dark after Check") << true << true;
}

void TestPractice::marksReadableInLightAndDark() {
    QFETCH(bool, dark);
    QFETCH(bool, turnedAfterCheck);
    // Optional, so that the palette can be put in place either before the window opens or after
    // the check, and still last to the end of the test.
    std::optional<DesktopPalette> theme;
    if (!turnedAfterCheck) {
        theme.emplace(dark ? darkPalette() : QApplication::palette());
    }
    setCells(typicalProgram);
    openPractice();
    predict({"4", "1"});
    pressEnter();
    if (turnedAfterCheck) {
        theme.emplace(dark ? darkPalette() : QApplication::palette());
        QCoreApplication::sendPostedEvents(); // the change reaches the windows as events
    }
    const QColor window = practice().palette().color(QPalette::Window);
    // Makes sure the palette has reached the window; otherwise a dark row could pass on light
    // colours.
    QCOMPARE(window.lightness() < 128, dark);
    for (const auto& [name, right] : {std::pair("mark_accu1", false), std::pair("mark_pc", true)}) {
        auto* mark = named<QLabel>(practice(), name);
        QCOMPARE(mark->text(), right ? rightMark : wrongMark);
        const QColor colour = mark->palette().color(QPalette::WindowText);
        // Compared with the colour for the present palette, so a mark that kept its colour from
        // the time of the check fails in the row that turns dark later.
        QCOMPARE(colour, kestrix::practiceMarkColour(practice().palette(), right));
        QVERIFY2(contrast(colour, window) >= 4.5, name);
        // The mark is drawn in that colour.
        const QImage image = mark->grab().toImage();
        // One pixel of exactly that colour is enough, and the search stops there. The smoothed
        // edges of the strokes have mixed colours, so the number of matching pixels would depend
        // on the font.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                drawn = image.pixelColor(x, y) == colour;
            }
        }
        QVERIFY2(drawn, name);
    }
}

void TestPractice::followsTheZoom() {
    setCells(typicalProgram);
    openPractice();
    // Measured at 100 first, so that the checks after the key press show a change in a window that
    // was already open.
    QCOMPARE(practice().font().pixelSize(), kestrix::windowFont(100).pixelSize());
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(&window(), Qt::Key_Plus, Qt::ControlModifier);
    // Guards the two comparisons below, which would pass on the old size if the zoom had not
    // changed.
    QVERIFY(window().zoom() > 100);
    QCOMPARE(practice().font().pixelSize(), kestrix::windowFont(window().zoom()).pixelSize());
    QCOMPARE(box(0)->font().pixelSize(), kestrix::windowFont(window().zoom()).pixelSize());
}

void TestPractice::bundledSets() {
    setCells(typicalProgram);
    openPractice();
    auto* sets = named<QComboBox>(practice(), "sets");
    QStringList titles;
    for (const kestrix::PracticeSet& set : kestrix::practiceSets) {
        titles << QString::fromUtf8(set.title.data(), static_cast<qsizetype>(set.title.size()));
    }
    QStringList listed;
    for (int i = 0; i < sets->count(); ++i) {
        listed << sets->itemText(i);
    }
    // The order counts as well as the titles: below, index i has to mean the same set in the list
    // and in `titles`.
    QCOMPARE(listed, titles);

    // Every set is there, and each is a practice that ends by STOP, not by a crash.
    for (int i = 0; i < sets->count(); ++i) {
        // Starting a set moves the focus to the first box, so it is brought back to the list in
        // each round. Home then picks the first entry, and Down goes on by one.
        sets->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sets, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        QCOMPARE(sets->currentIndex(), i);
        pressEnter(); // Enter on the list starts the set
        QCOMPARE(label("program"), QStringLiteral("Practising a copy of ") + titles.at(i) +
                                       QStringLiteral(": the main window keeps its own."));
        const kestrix::Practice* started = practice().practice();
        // Steps and ending are known as soon as the set is started, so none of it has to be played
        // through here.
        QVERIFY(!started->steps().empty());
        QCOMPARE(started->end(), kestrix::RunEnd::stop);
        QCOMPARE(label("heading"), QStringLiteral("Step 1"));
        QCOMPARE(QApplication::focusWidget(), box(0));
    }
    // The main window's program is still its own.
    for (int cell = 0; cell < kestrix::cellCount; ++cell) {
        QCOMPARE(text(machine().cell(cell)), typicalProgram.at(cell));
    }
}

// Generates main() with a QApplication. The include after it brings in moc's code for the class,
// which is defined here and not in a header.
QTEST_MAIN(TestPractice)
#include "test_practice.moc"
