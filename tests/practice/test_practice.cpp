// The practice on the bundled sets and the examples: each wrong rule, held by a learner for two
// instructions, is named with the steps it explains; a right prediction or a single slip names
// none. The steps are the rows of the program's trace.
#include "format/programformat.h"
#include "practice/answers.h"
#include "practice/practice.h"
#include "practice/sets.h"
#include "trace/trace.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <string>

using namespace kestrix;

namespace {

// KESTRIX_EXAMPLES has to be defined as a string literal when this is compiled; the tests read
// their programs from that folder.
const QString examplesFolder = QStringLiteral(KESTRIX_EXAMPLES);

// A missing file ends the whole test program through qFatal, because no expectation below means
// anything without its program. The cells own their text, so they outlive the bytes read here.
ProgramCells programAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    const QByteArray bytes = file.readAll();
    return programCells(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

ProgramCells practiceSet(const QString& name) {
    return programAt(examplesFolder + "/practice/" + name);
}

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// LOAD 7, then a STORE past the store, which crashes.
ProgramCells storePastTheStore() {
    // The cells count from 0 to 7, so the address part 1000 of the second instruction, 8, is one
    // past the last. Step 1 puts the 5 of cell 7 into ACCU1; the STORE never becomes a step.
    return {"00000111", "00101000", "", "", "", "", "", "00000101"};
}

// The answers file's rows after its heading, one string per row.
Practice marked(const ProgramCells& program, const QStringList& rows) {
    // The rows pass through readAnswers and markAnswers like a learner's file, so a test's rows
    // must obey the file format: a malformed row or a step the practice lacks throws AnswersError
    // and fails the test.
    Practice practice(program);
    const std::string file = std::string(answersHeading) + "\n" + rows.join('\n').toStdString();
    markAnswers(practice, readAnswers(file));
    return practice;
}

// "load-immediate: 1 2" for each named rule.
QStringList namedText(const Practice& practice) {
    // The steps of a NamedRule are indexes into steps(), counted from 0; the text shows the step
    // numbers, counted from 1. Index 0 is printed as 1.
    QStringList named;
    for (const NamedRule& rule : practice.namedRules()) {
        // The loop variable hides the function rule(), hence the qualified kestrix::rule. The id
        // is a string_view, so its size is passed as well.
        QString line =
            QString::fromLatin1(kestrix::rule(rule.rule).id.data(),
                                static_cast<qsizetype>(kestrix::rule(rule.rule).id.size())) +
            ":";
        for (const std::size_t step : rule.steps) {
            line += " " + QString::number(practice.steps()[step].number);
        }
        named << line;
    }
    return named;
}

// Every step predicted as the processor really does it.
QStringList rightRows(const Practice& practice) {
    // ACCU1 and PC are written out even where the instruction leaves them alone. A cell below 0
    // means that nothing is stored, and both store fields stay empty: step 1 with ACCU1 00001001
    // and PC 00000001 gives 1,00001001,00000001,, as its row.
    QStringList rows;
    for (const PracticeStep& step : practice.steps()) {
        QString row = QString::number(step.number) + "," + bytes(step.truth.accu1) + "," +
                      bytes(step.truth.pc) + ",";
        if (step.truth.cell >= 0) {
            row += QString::number(step.truth.cell) + "," + bytes(step.truth.cellText);
        } else {
            row += ",";
        }
        rows << row;
    }
    return rows;
}

// The right rows with some replaced: {step, row}.
QStringList withRows(const ProgramCells& program, const QList<QPair<int, QString>>& changed) {
    // Row n stands at index n - 1, since rightRows writes the steps in order from 1. A replacement
    // holds the four fields after the step, so {2, "6,2,,"} becomes 2,6,2,, and the step must be
    // one the program has.
    QStringList rows = rightRows(Practice(program));
    for (const auto& [step, row] : changed) {
        rows[step - 1] = QString::number(step) + "," + row;
    }
    return rows;
}

} // namespace

class TestPractice : public QObject {
    Q_OBJECT

private slots:
    // A learner who holds one wrong rule for two instructions, and predicts every other one
    // right: the engine names that rule and no other, with exactly those two steps, and shows
    // what the rule would do with the next instruction it changes.
    void namesTheWrongRule_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("named");
        // Step numbers start at 1, which leaves 0 free to mean that no counterexample is expected.
        QTest::addColumn<int>("counterStep"); // 0: none
        QTest::addColumn<QString>("counter"); // the rule's accu1, pc, cell, cell text there
        // Step 1 is LOAD 0101 and cell 5 holds 9, so 9 is right and 5, the address itself, is what
        // the rule gives. Step 2 repeats the mistake with 6. The counterexample is step 3, where
        // the rule would put 7 into ACCU1; its -1 and empty text mean no store.
        QTest::newRow("load-immediate")
            << "LOAD.KXP" << withRows(practiceSet("LOAD.KXP"), {{1, "00000101,1,,"}, {2, "6,2,,"}})
            << QStringList{"load-immediate: 1 2"} << 3 << "00000111 00000011 -1 ";
        // Step 2 is STORE 0101 with ACCU1 12, and cell 5 holds 1. The learner has the copy go the
        // other way: ACCU1 becomes 1 and the two store fields stay empty.
        QTest::newRow("store-copies-back")
            << "STORE.KXP"
            << withRows(practiceSet("STORE.KXP"), {{2, "1,2,,"}, {3, "0,00000011,,"}})
            << QStringList{"store-copies-back: 2 3"} << 0 << "";
        // The empty first field says that ACCU1 keeps its value, while the result goes into a
        // cell: 5 into cell 6, then 9 into cell 7.
        QTest::newRow("add-stores")
            << "ADD.KXP" << withRows(practiceSet("ADD.KXP"), {{2, ",2,6,5"}, {3, ",3,7,9"}})
            << QStringList{"add-stores: 2 3"} << 0 << "";
        // This row and the next get the same two steps of the same program wrong. The PC predicted
        // is all that tells the rules apart: 1 and 4 for pc-stays, 5 and 3 for jumppos-at-zero.
        QTest::newRow("pc-stays") << "JUMPIF.KXP"
                                  << withRows(practiceSet("JUMPIF.KXP"), {{2, ",1,,"}, {4, ",4,,"}})
                                  << QStringList{"pc-stays: 2 4"} << 0 << "";
        QTest::newRow("jumppos-at-zero")
            << "JUMPIF.KXP" << withRows(practiceSet("JUMPIF.KXP"), {{2, ",5,,"}, {4, ",3,,"}})
            << QStringList{"jumppos-at-zero: 2 4"} << 0 << "";
        // 254 and 255 are what -2 and -1 turn into when they wrap around in eight bits.
        QTest::newRow("sub-negative")
            << "SUB.KXP" << withRows(practiceSet("SUB.KXP"), {{2, "254,2,,"}, {3, "255,3,,"}})
            << QStringList{"sub-negative: 2 3"} << 0 << "";
        QTest::newRow("mul-no-saturate")
            << "MUL.KXP" << withRows(practiceSet("MUL.KXP"), {{2, "4,2,,"}, {3, "254,3,,"}})
            << QStringList{"mul-no-saturate: 2 3"} << 0 << "";
        QTest::newRow("jump-after-address")
            << "JUMP.KXP" << withRows(practiceSet("JUMP.KXP"), {{1, ",3,,"}, {3, ",6,,"}})
            << QStringList{"jump-after-address: 1 3"} << 0 << "";
        // Step 6, between the two mistakes, is predicted right: the steps that lead to a name need
        // not follow each other.
        QTest::newRow("among other instructions, with no later one it changes")
            << "MIXED.KXP" << withRows(practiceSet("MIXED.KXP"), {{5, "6,4,,"}, {7, "3,4,,"}})
            << QStringList{"jump-after-address: 5 7"} << 0 << "";
    }
    void namesTheWrongRule() {
        QFETCH(QString, set);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, named);
        QFETCH(int, counterStep);
        QFETCH(QString, counter);
        const Practice practice = marked(practiceSet(set), rows);
        // This comparison comes first because a failed QCOMPARE leaves the function: with no rule
        // named, front() below would be called on an empty vector.
        QCOMPARE(namedText(practice), named);
        // Kept in a variable because first refers to an element of it.
        const std::vector<NamedRule> rules = practice.namedRules();
        const NamedRule& first = rules.front();
        // A rule is named at the second step it explains, not the first. at() throws if there is
        // no second one, where an index would read past the end.
        QCOMPARE(first.namedAt, first.steps.at(1));
        QCOMPARE(first.counterExample.has_value(), counterStep > 0);
        if (first.counterExample) {
            const CounterExample& c = *first.counterExample;
            QCOMPARE(practice.steps()[c.step].number, counterStep);
            // The four parts are joined by blanks. With no store, the cell is -1 and its text
            // empty, which is why the expected string ends in a blank.
            QCOMPARE(bytes(c.underRule.accu1) + " " + bytes(c.underRule.pc) + " " +
                         QByteArray::number(c.underRule.cell) + " " + bytes(c.underRule.cellText),
                     counter.toLatin1());
        }
        // Only the steps it explains are wrong.
        const Score score = practice.score();
        // The rows predict the whole program, so the steps the rule explains have to be the wrong
        // ones, no more and no fewer. For LOAD.KXP that is 4 steps, 2 of them right, and 16
        // fields.
        const int wrong = static_cast<int>(first.steps.size());
        QCOMPARE(score.steps, static_cast<int>(practice.steps().size()));
        QCOMPARE(score.stepsRight, score.steps - wrong);
        QCOMPARE(score.fields, 4 * score.steps);
        for (const std::size_t step : first.steps) {
            const StepMark* mark = practice.markOf(step);
            QVERIFY(mark != nullptr);
            QVERIFY(!mark->allRight());
            // Another rule may predict the same outcome for a step, so the named rule is searched
            // for in the list and need not be alone in it.
            QVERIFY(std::find(mark->explainedBy.begin(), mark->explainedBy.end(), first.rule) !=
                    mark->explainedBy.end());
        }
    }

    // No rule is named for right predictions, for a single slip, for two slips by two rules, or
    // for wrong predictions that no rule explains.
    void namesNoRule_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("stepsRight");
        QTest::addColumn<QStringList>("explained"); // "step: ids" of each wrong prediction
        // Taken from practiceSets itself, so a set added there is tested here without a new row.
        // The right rows come from running the program, not from a stored file.
        for (const PracticeSet& set : practiceSets) {
            const QString file =
                QString::fromLatin1(set.file.data(), static_cast<qsizetype>(set.file.size()));
            const Practice practice(practiceSet(file));
            // addRow formats like printf, so the %s depends on the set's file name ending in a
            // NUL.
            QTest::addRow("every prediction right in %s", set.file.data())
                << file << rightRows(practice) << static_cast<int>(practice.steps().size())
                << QStringList{};
        }
        // The slip is explained but not named: one step is too little to tell a belief from a
        // mistake.
        QTest::newRow("a single slip")
            << "LOAD.KXP" << withRows(practiceSet("LOAD.KXP"), {{2, "6,2,,"}}) << 3
            << QStringList{"2: load-immediate"};
        // The steps are counted for each rule on its own. Two wrong steps are enough for a name
        // when one rule explains both, and here each rule has one.
        QTest::newRow("two slips by two rules")
            << "JUMPIF.KXP" << withRows(practiceSet("JUMPIF.KXP"), {{2, ",1,,"}, {4, ",3,,"}}) << 3
            << QStringList{"2: pc-stays", "4: jumppos-at-zero"};
        // Nothing after the colon means that explainedBy is empty; two unexplained mistakes do not
        // add up to a rule.
        QTest::newRow("wrong predictions no rule explains")
            << "ADD.KXP" << withRows(practiceSet("ADD.KXP"), {{2, "6,2,,"}, {3, "10,3,,"}}) << 2
            << QStringList{"2:", "3:"};
        // 5 and 6 are the ACCU1 values load-immediate gives, but it leaves the PC at 1 and 2. A
        // rule has to match the whole prediction to explain it, so the wrong PC rules it out.
        QTest::newRow("a rule's ACCU1 with the wrong PC")
            << "LOAD.KXP" << withRows(practiceSet("LOAD.KXP"), {{1, "5,0,,"}, {2, "6,1,,"}}) << 2
            << QStringList{"1:", "2:"};
        // One row gives one marked step, and the steps left out count neither as right nor as
        // wrong. 254 is what sub-negative gives at step 2; at step 3 it gives 255, so the
        // prediction stays unexplained.
        QTest::newRow("only some steps predicted")
            << "SUB.KXP" << QStringList{"3,254,3,,"} << 0 << QStringList{"3:"};
    }
    void namesNoRule() {
        QFETCH(QString, set);
        QFETCH(QStringList, rows);
        QFETCH(int, stepsRight);
        QFETCH(QStringList, explained);
        const Practice practice = marked(practiceSet(set), rows);
        QCOMPARE(namedText(practice), QStringList{});
        QCOMPARE(practice.score().stepsRight, stepsRight);
        QCOMPARE(practice.score().steps, static_cast<int>(rows.size()));
        QStringList wrong;
        for (const StepMark* mark : practice.marks()) {
            if (mark->allRight()) {
                // A right prediction carries no explanation, even where a wrong rule would have
                // led to the same outcome.
                QVERIFY(mark->explainedBy.empty());
                continue;
            }
            QString line = QString::number(practice.steps()[mark->step].number) + ":";
            for (const WrongRule r : mark->explainedBy) {
                line += " " + QString::fromLatin1(rule(r).id.data(),
                                                  static_cast<qsizetype>(rule(r).id.size()));
            }
            wrong << line;
        }
        // The lists must match exactly, so a rule that explains a step without being expected
        // there fails the test too.
        QCOMPARE(wrong, explained);
    }

    // Each field is marked on its own; an empty field predicts no change, no store, or the
    // stored cell keeping its text; predicting no store where the instruction stores, or a store
    // where it does not, gets both store fields wrong.
    void marksEachField_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("right"); // the right fields, in the answers file's order
        // STORE.KXP step 2: STORE 0101 with ACCU1 12 into cell 5, which holds 1.
        QTest::newRow("STORE right") << "STORE.KXP"
                                     << "2,,2,5,12"
                                     << "accu1 pc cell cell_text";
        // The notation makes no difference to the marks: 00001100 is the same prediction as 12.
        QTest::newRow("STORE in binary") << "STORE.KXP"
                                         << "2,00001100,00000010,5,00001100"
                                         << "accu1 pc cell cell_text";
        // One wrong idea costs two fields: neither the cell nor its text counts as right when the
        // store itself was missed.
        QTest::newRow("STORE predicted as no store") << "STORE.KXP"
                                                     << "2,,2,,"
                                                     << "accu1 pc";
        QTest::newRow("STORE into another cell") << "STORE.KXP"
                                                 << "2,,2,4,12"
                                                 << "accu1 pc";
        // With a cell given, the empty text says that cell 5 keeps its 1. The cell is right, and
        // only the text is wrong, as 12 goes into it.
        QTest::newRow("STORE with the cell's text kept") << "STORE.KXP"
                                                         << "2,,2,5,"
                                                         << "accu1 pc cell";
        // The empty field stands for the PC before the step, not for a question left open, so it
        // is marked wrong where the PC moves on to 2.
        QTest::newRow("PC left as it was") << "STORE.KXP"
                                           << "2,,,5,12"
                                           << "accu1 cell cell_text";
        QTest::newRow("ACCU1 changed by a STORE") << "STORE.KXP"
                                                  << "2,1,2,5,12"
                                                  << "pc cell cell_text";
        // LOAD.KXP step 1: LOAD 0101, which holds 9, and stores nothing.
        QTest::newRow("LOAD predicted to store") << "LOAD.KXP"
                                                 << "1,9,1,5,9"
                                                 << "accu1 pc";
        // The empty store fields are right here because a LOAD stores nothing; the empty ACCU1 is
        // wrong because the 9 changes it.
        QTest::newRow("LOAD with ACCU1 unchanged") << "LOAD.KXP"
                                                   << "1,,1,,"
                                                   << "pc cell cell_text";
        QTest::newRow("everything wrong") << "LOAD.KXP"
                                          << "1,1,7,0,0"
                                          << "";
    }
    void marksEachField() {
        QFETCH(QString, set);
        QFETCH(QString, row);
        QFETCH(QString, right);
        const Practice practice = marked(practiceSet(set), {row});
        const std::vector<const StepMark*> marks = practice.marks();
        // Checked before front() is used below, which needs at least one mark.
        QCOMPARE(marks.size(), std::size_t{1});
        QStringList fields;
        // predictedFields gives the order of the names, and the value of each Field is its index
        // into the array right. With no right field the list joins to an empty string, as the last
        // row expects.
        for (const Field field : predictedFields) {
            if (marks.front()->right[static_cast<std::size_t>(field)]) {
                fields << QString::fromLatin1(fieldName(field).data());
            }
        }
        QCOMPARE(fields.join(' '), right);
        QCOMPARE(practice.score().fieldsRight, static_cast<int>(fields.size()));
    }

    // The steps are the rows of the program's trace, the state before each the row before it;
    // an instruction that crashes ends the practice and is no step.
    void stepsAreTheTraceRows_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("unscored"); // trace rows that are no step: the one that crashed
        for (const PracticeSet& set : practiceSets) {
            QTest::addRow("%s", set.file.data())
                << "practice/" + QString::fromLatin1(set.file.data()) << 0;
        }
        for (const char* example : {"ADD.KXP", "COUNTDOWN.KXP", "MAXIMUM.KXP", "MULTIPLY.KXP"}) {
            QTest::addRow("%s", example) << QString::fromLatin1(example) << 0;
        }
        // The trace keeps a row for the instruction that crashed and the practice does not, so the
        // trace is one longer.
        QTest::newRow("CRASH.KXP") << "CRASH.KXP" << 1;
    }
    void stepsAreTheTraceRows() {
        QFETCH(QString, path);
        QFETCH(int, unscored);
        const ProgramCells program = programAt(examplesFolder + "/" + path);
        const Practice practice(program);
        // A run of its own by the trace code, against which the practice's steps, end and message
        // are held.
        const TraceRun run = traceProgram(program);
        QCOMPARE(practice.steps().size() + static_cast<std::size_t>(unscored), run.size());
        QCOMPARE(practice.end(), run.end);
        QCOMPARE(bytes(practice.message()), bytes(run.message));
        // Bounded by the practice's steps, so the row of a crashed instruction, the last of the
        // trace, is counted above but not compared.
        for (std::size_t i = 0; i < practice.steps().size(); ++i) {
            const PracticeStep& step = practice.steps()[i];
            const TraceRow row = run.row(i);
            QCOMPARE(step.number, row.step);
            QCOMPARE(step.cell, row.cell);
            QCOMPARE(bytes(step.instruction), bytes(row.cir));
            QCOMPARE(bytes(step.name), bytes(row.name));
            QCOMPARE(bytes(step.address), bytes(row.address));
            QCOMPARE(bytes(step.truth.accu1),
                     bytes(row.registers[static_cast<std::size_t>(Register::accu1)]));
            QCOMPARE(bytes(step.truth.pc),
                     bytes(row.registers[static_cast<std::size_t>(Register::pc)]));
            // changedCell is below 0 in a row without a changed cell, and then there is no new
            // text to compare.
            if (row.changedCell >= 0) {
                QCOMPARE(step.truth.cell, row.changedCell);
                QCOMPARE(bytes(step.truth.cellText), bytes(row.newText));
            }
            // The registers of a step are those before it runs, while a trace row holds those
            // after it. Step i is therefore compared with row i - 1, and the first step has no
            // such row.
            if (i > 0) {
                const TraceRow previous = run.row(i - 1);
                for (std::size_t r = 0; r < registerCount; ++r) {
                    QCOMPARE(bytes(step.registers[r]), bytes(previous.registers[r]));
                }
            }
        }
    }

    // The summary a learner reads at the end.
    void summary() {
        // Both mistakes are in ACCU1 alone, so 2 of the 16 fields are lost. The named rule adds
        // its belief, with the steps, and then its correction.
        Practice practice = marked(practiceSet("LOAD.KXP"),
                                   withRows(practiceSet("LOAD.KXP"), {{1, "5,1,,"}, {2, "6,2,,"}}));
        QCOMPARE(bytes(practice.summary()),
                 QByteArray("Instructions right: 2 of 4. Fields right: 14 of 16.\n"
                            "You seem to think: LOAD puts its address part itself into ACCU1, as "
                            "if it were the number to load. (steps 1 and 2)\n"
                            "In fact: LOAD goes to the cell with that address and copies what is "
                            "in that cell into ACCU1. The address says where to look, not what to "
                            "load.\n"));
        // mark() takes an index, so 0 is step 1. LOAD 7 leaves 5 in ACCU1 and 1 in the PC, and the
        // two nullopt fields rightly predict no store. The crash is reported after the last step
        // that completed.
        Practice crash(storePastTheStore());
        crash.mark(0, Prediction{5, 1, std::nullopt, std::nullopt});
        QCOMPARE(bytes(crash.summary()),
                 QByteArray("Instructions right: 1 of 1. Fields right: 4 of 4.\n"
                            "After step 1: The processor crashed (Memory address out of range!). "
                            "The practice ends there.\n"));
        // The run ends at its very first instruction, which leaves no step to mark and no step
        // number to name. The totals are 0 of 0, and the wording changes to "At the first
        // instruction".
        const Practice division(ProgramCells{"01010111", "", "", "", "", "", "", ""});
        QCOMPARE(bytes(division.summary()),
                 QByteArray("Instructions right: 0 of 0. Fields right: 0 of 0.\n"
                            "At the first instruction: Division by zero ended the run. The "
                            "practice ends there.\n"));
    }

    // Export writes what was marked, in step order, and the file marks the same again.
    void exportMarksTheSame() {
        const ProgramCells program = practiceSet("MIXED.KXP");
        Practice practice(program);
        // The arguments are indexes: 4, 0 and 6 are steps 5, 1 and 7, marked out of order on
        // purpose. Index 0 is marked twice, and the later prediction replaces the earlier one, so
        // the export has a single row for step 1, with PC 1 and no store in cell 7.
        practice.mark(4, Prediction{6, 4, std::nullopt, std::nullopt});
        practice.mark(0, Prediction{3, std::nullopt, 7, std::nullopt});
        practice.mark(6, Prediction{3, 4, std::nullopt, std::nullopt});
        practice.mark(0, Prediction{3, 1, std::nullopt, std::nullopt});
        const std::string file = writeAnswers(answersOf(practice));
        QCOMPARE(bytes(file), QByteArray("step,accu1,pc,cell,cell_text\n"
                                         "1,00000011,00000001,,\n"
                                         "5,00000110,00000100,,\n"
                                         "7,00000011,00000100,,\n"));
        // A fresh practice, so that the score and the rule can come from the file alone.
        Practice again(program);
        markAnswers(again, readAnswers(file));
        QCOMPARE(again.score(), practice.score());
        QCOMPARE(namedText(again), namedText(practice));
        // The steps between were never marked, and the rule is still named from the two that were.
        QCOMPARE(namedText(again), QStringList{"jump-after-address: 5 7"});
    }

    // A step the practice does not have is refused, and nothing is marked.
    void answersPastTheEnd_data() {
        QTest::addColumn<QString>("set"); // empty: storePastTheStore()
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // The first row is a valid answer. It must stay unmarked as well when the second is
        // refused, which the check after the catch makes sure of.
        QTest::newRow("one past the last") << "LOAD.KXP"
                                           << "1,9,1,,\n5,,5,,"
                                           << "step 5 is not in the practice, which has 4 steps";
        // Step 2 is the STORE that crashes, so the practice has one step. The message then adds
        // why the run ends there.
        QTest::newRow("the instruction that crashes")
            << ""
            << "1,5,1,,\n2,,,,"
            << "step 2 is not in the practice, which has 1 step: then the run ends (crash)";
    }
    void answersPastTheEnd() {
        QFETCH(QString, set);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        Practice practice(set.isEmpty() ? storePastTheStore() : practiceSet(set));
        // Read outside the try: these files are well formed, and the refusal has to come from
        // markAnswers.
        const std::vector<Answer> answers =
            readAnswers(std::string(answersHeading) + "\n" + rows.toStdString());
        try {
            markAnswers(practice, answers);
            QFAIL("the answers were taken");
        } catch (const AnswersError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QVERIFY(practice.marks().empty());
    }

    // Each set trains its instruction: the rules about it change two or more of its steps, so
    // that a learner who holds one can be named; and the whole program, run by the rule, ends
    // otherwise than it really does.
    void eachSetTrainsItsRules_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("rules");
        QTest::newRow("LOAD") << "LOAD.KXP" << QStringList{"load-immediate"};
        QTest::newRow("STORE") << "STORE.KXP" << QStringList{"store-copies-back"};
        QTest::newRow("ADD") << "ADD.KXP" << QStringList{"add-stores"};
        QTest::newRow("SUB") << "SUB.KXP" << QStringList{"sub-negative"};
        QTest::newRow("MUL") << "MUL.KXP" << QStringList{"mul-no-saturate"};
        QTest::newRow("JUMP") << "JUMP.KXP" << QStringList{"jump-after-address"};
        // One program serves two rules, and the test puts each of them through both checks.
        QTest::newRow("JUMPZERO and JUMPPOS")
            << "JUMPIF.KXP" << QStringList{"pc-stays", "jumppos-at-zero"};
        QTest::newRow("mixed") << "MIXED.KXP" << QStringList{"jump-after-address"};
    }
    void eachSetTrainsItsRules() {
        QFETCH(QString, set);
        QFETCH(QStringList, rules);
        const ProgramCells program = practiceSet(set);
        const Practice practice(program);
        for (const QString& id : rules) {
            const std::optional<WrongRule> wrong = ruleNamed(id.toStdString());
            QVERIFY(wrong.has_value());
            int changed = 0;
            for (std::size_t i = 0; i < practice.steps().size(); ++i) {
                // The rule's outcome for one step is held against the real one, and a difference
                // in any of the four fields counts the step as changed.
                const Outcome& under = practice.underRule(i, *wrong);
                const Outcome& truth = practice.steps()[i].truth;
                changed += under.accu1 != truth.accu1 || under.pc != truth.pc ||
                                   under.cell != truth.cell || under.cellText != truth.cellText
                               ? 1
                               : 0;
            }
            // Two is the least that works, since a rule is named at the second step it explains.
            // With one changed step, a learner holding the rule could not be found out.
            QVERIFY2(changed >= 2, qPrintable(id));

            // A front end for run() and runUnder() that never asks for step mode and drops the
            // text it is shown, so both runs go through without display.
            class Silent : public CycleFrontEnd {
            public:
                bool stepmode() override { return false; }
                void showstep(std::string_view) override {}
            } silent;
            // Each run changes the machine it works on, so the real one and the believed one get a
            // state of their own, loaded from the same cells.
            MachineState real;
            loadCells(real, program);
            const RunResult really = run(real, silent);
            MachineState believed;
            loadCells(believed, program);
            const RunResult expected = runUnder(*wrong, believed, silent);
            // Any one difference is enough: how the run ended, how many instructions it took, a
            // cell, or ACCU1. Without one, a learner would see the same end result under the wrong
            // rule and have no reason to doubt it.
            bool differs =
                really.end != expected.end || really.instructions != expected.instructions;
            for (int c = 0; c < cellCount; ++c) {
                differs = differs || real.cell(c) != believed.cell(c);
            }
            differs = differs || real.reg(Register::accu1) != believed.reg(Register::accu1);
            QVERIFY2(differs, qPrintable(id));
        }
    }

    // Each rule's texts: ids as reports use them, a belief and a correction for the learner.
    void rulesAreTheIssuesIds() {
        QStringList ids;
        for (const WrongRuleInfo& info : wrongRules) {
            ids << QString::fromLatin1(info.id.data(), static_cast<qsizetype>(info.id.size()));
            // Looking a rule up by its id has to lead back to the same rule, which would fail if
            // two entries shared an id.
            QCOMPARE(ruleNamed(info.id), std::optional<WrongRule>(info.rule));
            QVERIFY(!info.belief.empty() && !info.truth.empty());
        }
        // The order of wrongRules is compared too, so moving an entry fails the test just as
        // renaming one does.
        QCOMPARE(ids, QStringList({"load-immediate", "store-copies-back", "add-stores", "pc-stays",
                                   "jumppos-at-zero", "sub-negative", "mul-no-saturate",
                                   "jump-after-address"}));
        // The whole id is needed: the beginning of load-immediate finds nothing.
        QCOMPARE(ruleNamed("load"), std::nullopt);
    }

    // A practice of long texts keeps them cut, and marks them as words: never right.
    void longTexts() {
        // Cell 0 is LOAD 7, and cell 7 holds 100000 ones, so the long text reaches ACCU1 in step
        // 1.
        ProgramCells program;
        program[0] = "00000111";
        program[1] = "11110000";
        program[7] = std::string(100000, '1');
        const Practice practice(program);
        QCOMPARE(practice.steps().size(), std::size_t{2});
        // The first 256 characters are kept, followed by the full length, so a practice does not
        // carry the whole text along in its steps.
        QCOMPARE(bytes(practice.steps()[0].truth.accu1),
                 QByteArray(256, '1') + "... (100000 characters)");
        Practice marking(program);
        // Eight ones would be 255, but a text of 100000 ones is no word, so no number predicted
        // for ACCU1 can match it.
        QVERIFY(!marking.mark(0, Prediction{255, 1, std::nullopt, std::nullopt}).allRight());
    }
};

// Runs the tests without an application object; reading the example files with QFile needs none.
QTEST_APPLESS_MAIN(TestPractice)
#include "test_practice.moc"
