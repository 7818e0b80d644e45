// Feedback on a failing case: which wrong rule or shape of the run is named, and when none is;
// the reports that carry it, and the two ways of turning it off; and its precision on a class's
// worth of generated slips, each named as intended.
#include "bytesfolder.h"
#include "check/command.h"
#include "check/mark.h"
#include "check/taskfile.h"
#include "checkerrun.h"
#include "files/programfile.h"
#include "fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sstream>

using namespace kestrix;

namespace {

// The length is passed along with the pointer, so the view does not depend on a closing zero byte.
// The name "t.toml" turns up at the front of parse errors, and feedbackMustBeTrueOrFalse compares
// against it.
Task taskFrom(const QByteArray& text) {
    return parseTask(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     "t.toml");
}

// The list must hold at least cellCount texts, because QStringList::at needs a valid index; this
// is why the rows below are padded with empty strings. An empty text stays empty here and is not
// turned into 00000000.
ProgramCells cellsOf(const QStringList& texts) {
    ProgramCells cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = texts.at(i).toLatin1().toStdString();
    }
    return cells;
}

// The feedback on case k as "kind id: text", in its order.
QStringList feedbackOn(const ProgramCells& program, const Task& task, std::size_t k) {
    std::vector<RunOutcome> outcomes;
    // The whole task is run, not just case k, because a wrong rule counts as an explanation only
    // if it fits the other cases too. The outcomes stand in the order of task.cases, so k indexes
    // both.
    for (const TaskCase& c : task.cases) {
        outcomes.push_back(runCells(program, c.presets));
    }
    QStringList lines;
    for (const Feedback& f : feedbackFor(program, task, k, outcomes)) {
        // Kind, id and text go into one string, so a single list comparison checks the three
        // together with their order.
        lines << QString::fromStdString(std::string(feedbackKindName(f.kind)) + " " +
                                        std::string(f.id) + ": " + f.text);
    }
    return lines;
}

const QString cases = QStringLiteral(KESTRIX_CHECK_CASES "/feedback");

// The adding program that scripts/generate-programs.awk varies, and the three cases its
// benchmark marks it with.
const QStringList adding{"00000110", "00010111", "00100101", "11110000"};
// The third case rests on saturation: 200 + 100 = 300 is held at 255. In the second, the limit of
// 4 is exactly what LOAD, ADD, STORE and STOP use. The rows below choose a case by its index here,
// from 0 to 2.
const QByteArray addingTask = "[[case]]\nname = \"3 + 4\"\nset = { m6 = 3, m7 = 4 }\n"
                              "expect = { m5 = 7, end = \"stop\" }\n"
                              "[[case]]\nname = \"20 + 22\"\nset = { m6 = 20, m7 = 22 }\n"
                              "expect = { m5 = 42, end = \"stop\" }\nmax_instructions = 4\n"
                              "[[case]]\nname = \"200 + 100\"\nset = { m6 = 200, m7 = 100 }\n"
                              "expect = { m5 = 255, end = \"stop\", changed = [5] }\n";

// The hypothesis each of the generator's slips is meant to bring out, where its case fails:
// by cell, the slipped text and the feedback's id.
struct Slip {
    // Counted from 0, as an index into ProgramCells.
    int cell;
    const char* text;
    const char* intended; // nullptr: a slip of an address or an operation, which names nothing
};
// The intended ids follow from the run. 10010000 jumps to cell 0, so the program goes round until
// the jump limit; 10110000 in cell 2 does the same while the sum is above 0. Without STOP in cell
// 3 the run goes on into m5, which STORE has just overwritten with the sum.
constexpr std::array<Slip, 13> slips{{
    {0, "00000111", nullptr},
    {0, "00001001", nullptr},
    {0, "10010000", "jump-limit"},
    {1, "00110111", nullptr},
    {1, "01000111", nullptr},
    {1, "01010101", "read-before-set"},
    {1, "00010110", nullptr},
    {2, "00100100", nullptr},
    {2, "00101000", nullptr},
    {2, "10110000", "jump-limit"},
    {3, "00000000", "store-into-code"},
    {3, "10010000", "jump-limit"},
    {3, "10100000", "store-into-code"},
}};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data first fills the rows for the
// slot it is named after. The class has no data members, so nothing carries over from one test to
// the next.
class TestFeedback : public QObject {
    Q_OBJECT

private slots:
    // QFETCH in hypotheses() finds these columns by name and needs the same types, so a change
    // here has to be made there too. The third column is the index of the case whose feedback is
    // asked for.
    void hypotheses_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("feedback");
        // The body continues the table of the single case, so rows built with this ask about case
        // 0.
        const auto one = [](const QByteArray& body) {
            return "[[case]]\nname = \"c\"\n" + body;
        };

        QTest::newRow("a passing case gets none")
            << (adding + QStringList{"", "", "", ""}) << addingTask << 0 << QStringList();
        // LOAD 7 in place of LOAD 6 gives 4 + 4 = 8 where 7 is expected. No wrong rule turns that
        // into a pass, so the list must stay empty.
        QTest::newRow("a wrong address names nothing")
            << QStringList{"00000111", "00010111", "00100101", "11110000", "", "", "", ""}
            << addingTask << 0 << QStringList();

        // Each rule, on a program written as a learner holding it would write it.
        QTest::newRow("load-immediate")
            << QStringList{"00000011", "00010111", "00100101", "11110000", "", "", "", ""}
            << one("set = { m7 = 4 }\nexpect = { m5 = 7 }\n") << 0
            << QStringList{"rule load-immediate: passes only if LOAD took its address part as "
                           "the number: look at what each LOAD loads"};
        // Copying m6 into ACCU1 would give 3, and ADD 7 would then make 7. In the real run STORE 6
        // overwrites the 3 in m6, so it never gets into the sum.
        QTest::newRow("store-copies-back")
            << QStringList{"00100110", "00010111", "11110000", "", "", "", "", ""}
            << one("set = { m6 = 3, m7 = 4 }\nexpect = { accu1 = 7 }\n") << 0
            << QStringList{"rule store-copies-back: passes only if STORE copied the cell into "
                           "ACCU1: look at which way each STORE copies"};
        // The real sum 7 stays in ACCU1 and m7 keeps its 4; the expectation on m7 holds only if
        // the sum went there.
        QTest::newRow("add-stores")
            << QStringList{"00000110", "00010111", "11110000", "", "", "", "", ""}
            << one("set = { m6 = 3, m7 = 4 }\nexpect = { m7 = 7 }\n") << 0
            << QStringList{"rule add-stores: passes only if ADD put the sum into its cell: look "
                           "at where the sum goes"};
        // LOAD 6 taken as the number 6 would pass "same" too, but it changes how "larger" runs,
        // which passes anyway: a coincidence, not named.
        QTest::newRow("jumppos-at-zero")
            << QStringList{"00000110", "00110111", "10110100", "11110000", "11110000", "", "", ""}
            << QByteArray("[[case]]\nname = \"larger\"\nset = { m6 = 9, m7 = 3 }\n"
                          "expect = { pc = 5 }\n"
                          "[[case]]\nname = \"same\"\nset = { m6 = 4, m7 = 4 }\n"
                          "expect = { pc = 5 }\n")
            << 1
            << QStringList{"rule jumppos-at-zero: passes only if JUMPPOS also jumped at 0: look "
                           "at the condition"};
        // 3 - 4 is held at 0, while coming round would give 255.
        QTest::newRow("sub-negative")
            << QStringList{"00000110", "00110111", "00100101", "11110000", "", "", "", ""}
            << one("set = { m6 = 3, m7 = 4 }\nexpect = { m5 = 255 }\n") << 0
            << QStringList{"rule sub-negative: passes only if SUB went below 0 and came round "
                           "from 255: look at SUB when the cell holds the larger number"};
        // 20 x 20 = 400 is held at 255, while coming round gives 400 - 256 = 144.
        QTest::newRow("mul-no-saturate")
            << QStringList{"00000110", "01000111", "00100101", "11110000", "", "", "", ""}
            << one("set = { m6 = 20, m7 = 20 }\nexpect = { m5 = 144 }\n") << 0
            << QStringList{"rule mul-no-saturate: passes only if MUL went past 255 and came "
                           "round from 0: look at MUL with a large product"};
        // JUMP 2 lands on the STOP in cell 2, so m5 is never stored. One cell further on is STORE
        // 5, which would put the 3 there.
        QTest::newRow("jump-after-address")
            << QStringList{"00000110", "10010010", "11110000", "00100101", "11110000", "", "", ""}
            << one("set = { m6 = 3 }\nexpect = { m5 = 3 }\n") << 0
            << QStringList{"rule jump-after-address: passes only if a jump went to the cell "
                           "after its address: look at each jump's address"};
        // LOAD 9 taken as the number 9 gives 9 x 100, 255 after saturation: it passes the last
        // case alone, and so explains nothing.
        QTest::newRow("a rule must pass every case")
            << QStringList{"00001001", "01000111", "00100101", "11110000", "", "", "", ""}
            << addingTask << 2 << QStringList();

        // The shapes.
        QTest::newRow("no STOP, and the sum run as an instruction")
            << (QStringList{"00000110", "00010111", "00100101", "00000000"} +
                QStringList{"", "", "", ""})
            << addingTask << 0
            << QStringList{
                   "shape no-stop: STOP is never reached: the run goes on past the last cell",
                   "shape store-into-code: a STORE writes into m5, which then runs as an "
                   "instruction"};
        // The case fails on m0, which is 3 and not 4, while its ending is the one asked for. STORE
        // 0 writes into a cell that has already run and is not reached again, so store-into-code
        // is not named either.
        QTest::newRow("the end of the store expected is no missing STOP")
            << QStringList{"00000110", "00100000", "", "", "", "", "", ""}
            << one("set = { m6 = 3 }\nexpect = { end = \"end\", m0 = 4 }\n") << 0 << QStringList();
        // m5 has the text 00000000 in the program and still counts as not set. The division by it
        // ends the run, so the later STORE 5 does not come into play.
        QTest::newRow("a cell read while empty")
            << QStringList{"00000110", "01010101", "00100101", "11110000", "", "00000000", "", ""}
            << one("set = { m6 = 3 }\nexpect = { m5 = 3 }\n") << 0
            << QStringList{"shape read-before-set: m5 is read before anything sets it"};
        // Two unset cells are read, and both get a line, in the order of reading.
        QTest::newRow("an empty text read is read before it is set")
            << QStringList{"00000100", "00010101", "00100110", "11110000", "", "", "", ""}
            << one("expect = { m6 = 1 }\n") << 0
            << QStringList{"shape read-before-set: m4 is read before anything sets it",
                           "shape read-before-set: m5 is read before anything sets it"};
        // m7 starts empty, but STORE 7 comes before ADD 7 reads it. The case still fails, with 0 +
        // 0 = 0 against 1, so the empty list is not due to a pass.
        QTest::newRow("a cell stored first is set")
            << QStringList{"00000110", "00100111", "00010111", "00100101", "11110000", "", "", ""}
            << one("set = { m6 = 0 }\nexpect = { m5 = 1 }\n") << 0 << QStringList();
        // Unlike the zero text two rows up, a 0 given by the task's set counts as a value, so
        // reading m6 is no mistake.
        QTest::newRow("a preset cell is set, even to 0")
            << QStringList{"00000110", "00100101", "11110000", "", "", "", "", ""}
            << one("set = { m6 = 0 }\nexpect = { m5 = 1 }\n") << 0 << QStringList();
        // m5 is already right at 7; it is the ending that fails. STOP is not reached here either,
        // but the run never leaves the last cell, so no-stop is not named.
        QTest::newRow("the jump limit")
            << (QStringList{"00000110", "00010111", "00100101", "10010000"} +
                QStringList{"", "", "", ""})
            << addingTask << 0
            << QStringList{"shape jump-limit: the jump limit is reached: a loop that never ends"};
        // The loop is what the task asks for, and the failure comes from m5 alone. Naming the jump
        // limit would point the learner at something that is right.
        QTest::newRow("the jump limit expected is no hypothesis")
            << QStringList{"10010000", "", "", "", "", "", "", ""}
            << one("expect = { message = \"Your program has entered infinite iteration! Please "
                   "add a stop command!\", m5 = 1 }\n")
            << 0 << QStringList();
    }

    void hypotheses() {
        QFETCH(QStringList, program);
        QFETCH(QByteArray, task);
        QFETCH(int, failing);
        QFETCH(QStringList, feedback);
        // Comparing whole lists makes a surplus or misplaced hypothesis fail as surely as a
        // lacking one.
        QCOMPARE(feedbackOn(cellsOf(program), taskFrom(task), static_cast<std::size_t>(failing)),
                 feedback);
    }

    // The reports that speak in words say the hypotheses after the reasons; JSON gives each
    // failing case its kinds and ids; CSV, TAP and the gradebook stay as they were.
    void reports_data() {
        // The formats that carry no feedback have fixtures too, so a hint that strays into them is
        // caught.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text") << "text"
                              << "expected.txt";
        QTest::newRow("json") << "json"
                              << "expected.json";
        QTest::newRow("junit") << "junit"
                               << "expected.xml";
        QTest::newRow("gradescope") << "gradescope"
                                    << "expected.gradescope.json";
        QTest::newRow("csv") << "csv"
                             << "expected.csv";
        QTest::newRow("tap") << "tap"
                             << "expected.tap";
    }

    void reports() {
        QFETCH(QString, format);
        QFETCH(QString, fixture);
        // The arguments below are relative paths, so this object has to live until check() has
        // run.
        const InFolder in(cases);
        const Result result = check({"test", "task.toml", "programs", "--report", format});
        // Feedback leaves the exit code alone: switchedOff() expects the same 1 for the same
        // hand-ins.
        QCOMPARE(result.exit, 1);
        QVERIFY(matchesFixture("feedback/" + fixture, result.out));
    }

    // --no-feedback and feedback = false give the report without a word of feedback: JSON
    // without the key, as before feedback was made.
    void switchedOff_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("inTheTask");
        QTest::addColumn<QString>("fixture");
        // Both ways of switching off are compared with the same fixture for a format, so their
        // reports must agree with each other as well.
        QTest::newRow("--no-feedback, text") << "text" << false << "no-feedback.txt";
        QTest::newRow("--no-feedback, json") << "json" << false << "no-feedback.json";
        QTest::newRow("feedback = false, text") << "text" << true << "no-feedback.txt";
        QTest::newRow("feedback = false, json") << "json" << true << "no-feedback.json";
    }

    void switchedOff() {
        QFETCH(QString, format);
        QFETCH(bool, inTheTask);
        QFETCH(QString, fixture);
        // A copy is needed because the task file itself changes in half of the rows. The other
        // rows use a copy too, so that the switch is the one difference.
        BytesFolder folder;
        QVERIFY(QDir().mkpath(folder.qpath() + "/programs"));
        for (const QString& name : {QStringLiteral("ana.KXP"), QStringLiteral("ben.KXP")}) {
            QVERIFY(QFile::copy(cases + "/programs/" + name, folder.qpath() + "/programs/" + name));
        }
        QFile original(cases + "/task.toml");
        QVERIFY(original.open(QIODevice::ReadOnly));
        QFile task(folder.qpath() + "/task.toml");
        QVERIFY(task.open(QIODevice::WriteOnly));
        // The key goes in front of the file's own text: in TOML, a key written after a [[case]]
        // header would belong to that case and not to the task.
        task.write((inTheTask ? QByteArray("feedback = false\n") : QByteArray()) +
                   original.readAll());
        // Closing writes out what is still buffered; check() opens the file by its name
        // afterwards.
        task.close();
        const InFolder in(folder.qpath());
        QStringList args{"test", "task.toml", "programs", "--report", format};
        if (!inTheTask) {
            args << "--no-feedback";
        }
        const Result result = check(args);
        QCOMPARE(result.exit, 1);
        QVERIFY(matchesFixture("feedback/" + fixture, result.out));
    }

    void feedbackMustBeTrueOrFalse() {
        QVERIFY_THROWS_EXCEPTION(TaskError, taskFrom("feedback = \"no\"\n[[case]]\nname = \"c\"\n"
                                                     "expect = { m5 = 1 }\n"));
        try {
            taskFrom("feedback = 0\n[[case]]\nname = \"c\"\nexpect = { m5 = 1 }\n");
            // Reached only if nothing was thrown; the exception would have left the try block on
            // the line before.
            QFAIL("feedback = 0 was taken");
        } catch (const TaskError& e) {
            // Column 12 is where the value begins: "feedback = " takes up the first 11 characters.
            QCOMPARE(QString::fromUtf8(e.what()),
                     "t.toml:1:12: \"feedback\" must be true or false");
        }
    }

    // A class's worth of the benchmark's generated hand-ins: every program with one slip whose
    // case fails gets the hypothesis the slip is meant to bring out, no slip of theirs is
    // mistaken for a wrong rule, and the right programs get no feedback at all.
    void generatedSlips() {
        BytesFolder folder;
        QProcess awk;
        awk.start("awk", {"-v", "DIR=" + folder.qpath(), "-v", "COUNT=1500", "-f",
                          QStringLiteral(KESTRIX_GENERATOR)});
        // False also when awk could not be started, so a machine without it fails here and not
        // with an empty folder further on.
        QVERIFY(awk.waitForFinished(60000));
        QCOMPARE(awk.exitCode(), 0);
        const Task task = taskFrom(addingTask);
        // The first and third count programs, while named counts failing cases, of which one
        // program can have several.
        int slipped = 0;
        int named = 0;
        int right = 0;
        QDirIterator it(folder.qpath(), {"*.KXP"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string path = it.next().toStdString();
            const ProgramCells program = readProgramAt(path);
            std::vector<const Slip*> found;
            // A slip is recognised by the exact text in its cell. A cell equals at most one listed
            // text, so two finds mean two slipped cells.
            for (const Slip& slip : slips) {
                if (program[static_cast<std::size_t>(slip.cell)] == slip.text) {
                    found.push_back(&slip);
                }
            }
            const ProgramResult result = markProgram({path, {}}, task);
            for (const CaseResult& c : result.cases) {
                // This stands before the skips below, so programs with two slips or with a slip
                // that names nothing are also held to it: none may be blamed on a wrong rule.
                for (const Feedback& f : c.feedback) {
                    QVERIFY2(f.kind == FeedbackKind::shape, (path + ": " + f.text).c_str());
                }
            }
            if (found.empty()) {
                ++right;
                for (const CaseResult& c : result.cases) {
                    QVERIFY2(c.passed() && c.feedback.empty(), path.c_str());
                }
                continue;
            }
            // With two slips one can hide the effect of the other, so no single id can be
            // demanded. The null test also protects the comparison and the message below, which
            // use the pointer.
            if (found.size() > 1 || found.front()->intended == nullptr) {
                continue;
            }
            ++slipped;
            for (const CaseResult& c : result.cases) {
                if (c.passed()) {
                    continue;
                }
                // Other hypotheses may stand beside the intended one: a lost STOP, for instance,
                // can bring no-stop as well as store-into-code.
                const bool intended =
                    std::any_of(c.feedback.begin(), c.feedback.end(),
                                [&](const Feedback& f) { return f.id == found.front()->intended; });
                QVERIFY2(intended,
                         (path + ", " + c.name + ": no " + found.front()->intended).c_str());
                ++named;
            }
        }
        // The generator's mix: most hand-ins right, a good number with one meaningful slip.
        QVERIFY(right > 500);
        QVERIFY(slipped > 50);
        // A slipped program that passes its cases adds nothing to named, so too many harmless
        // slips would show here.
        QVERIFY(named >= slipped);
    }
};

// The main function this makes sets up no GUI application, so the test runs without a display. The
// moc file is included after it because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestFeedback)
#include "test_feedback.moc"
