// The trace recorder on real runs, and the five table formats byte for byte.
#include "cpu/instructions.h"
#include "fixture.h"
#include "trace/trace.h"

#include <QTest>
#include <array>
#include <string>
#include <vector>

using namespace kestrix;

namespace {

using Cells = ProgramCells;

// Lets a test call run() itself with a recorder it holds, as currentAndTake() does. It never asks
// for step mode and drops the step texts, so the run goes through without waiting.
class QuietFrontEnd : public CycleFrontEnd {
public:
    bool stepmode() override { return false; }
    void showstep(std::string_view) override {}
};

// The checker's trace of a program, run on a fresh machine.
TraceRun trace(const Cells& cells) {
    return traceProgram(cells);
}

// 3 from cell 6 plus 4 from cell 7 goes to cell 5: four rows, the third of them changing a cell.
const Cells adding{"00000110", "00010111", "00100101", "11110000",
                   "00000000", "00000000", "00000011", "00000100"};
// Counts cell 5 down from 2 to 0 in steps of the 1 in cell 6, jumping back once on the way.
const Cells countdown{"00000101", "00110110", "00100101", "10110000",
                      "11110000", "00000010", "00000001", "00000000"};

// Register texts of a row in the order the trace table shows them: PC, MAR, MRB, MWB, CU,
// ACCU1, ACCU2.
QStringList shown(const TraceRow& row) {
    QStringList texts;
    // The order comes from this list and not from the enum, whose values serve as indexes into the
    // row's registers. CIR is left out; the tests read it from the row's own field.
    for (const Register r : {Register::pc, Register::mar, Register::mrb, Register::mwb,
                             Register::cu, Register::accu1, Register::accu2}) {
        texts << QString::fromStdString(row.registers[static_cast<std::size_t>(r)]);
    }
    return texts;
}

} // namespace

class TestTrace : public QObject {
    Q_OBJECT

private slots:
    void countdownRows() {
        const TraceRun run = trace(countdown);
        // Comes before the loop below, whose index must stay within the two nine-element arrays.
        QCOMPARE(run.size(), std::size_t{9});
        QCOMPARE(run.end, RunEnd::stop);
        // JUMPPOS ran twice, but the second time ACCU1 was 0 and it did not jump.
        QCOMPARE(run.jumps, 1);
        // A run ended by STOP carries no message; the crash and division endings do.
        QVERIFY(run.message.empty());
        // After the jump in the fourth row the cells start again at 0. The second pass goes on
        // from 3 to the STOP in 4.
        const std::array<int, 9> cells{0, 1, 2, 3, 0, 1, 2, 3, 4};
        const std::array<std::string_view, 9> names{"LOAD", "SUB",   "STORE",   "JUMPPOS", "LOAD",
                                                    "SUB",  "STORE", "JUMPPOS", "STOP"};
        for (std::size_t i = 0; i < run.size(); ++i) {
            // Steps count from 1, while rows are indexed from 0.
            QCOMPARE(run.row(i).step, static_cast<int>(i) + 1);
            QCOMPARE(run.row(i).cell, cells[i]);
            QCOMPARE(run.row(i).name, names[i]);
        }
        const TraceRow firstStore = run.row(2);
        // The instruction splits in the middle: 0010 is the operation and 0101 the address, cell
        // 5. The row holds both halves and the cell's text before and after the store.
        QCOMPARE(firstStore.cir, std::string("00100101"));
        QCOMPARE(firstStore.operation, std::string("0010"));
        QCOMPARE(firstStore.address, std::string("0101"));
        QCOMPARE(firstStore.changedCell, 5);
        QCOMPARE(firstStore.oldText, std::string("00000010"));
        QCOMPARE(firstStore.newText, std::string("00000001"));
        const TraceRow jump = run.row(3);
        // PC is already 0, the jump's target, as a row is taken after its instruction. CU holds
        // the operation code 1011 filled up to eight bits, MWB still holds the 1 last stored, and
        // ACCU2 the 1 that SUB subtracted.
        QCOMPARE(shown(jump), QStringList({"00000000", "00000000", "10110000", "00000001",
                                           "00001011", "00000001", "00000001"}));
        // -1 stands for "no cell changed", since 0 is a valid cell.
        QCOMPARE(jump.changedCell, -1);
        // The second pass stores 0 over 1, and the last row leaves the machine as the run did.
        QCOMPARE(run.row(6).oldText, std::string("00000001"));
        QCOMPARE(run.row(6).newText, std::string("00000000"));
        // STOP was fetched from cell 4, so MAR is 4 and PC has moved on to 5. MWB and ACCU1 hold
        // the 0 of the second pass.
        QCOMPARE(shown(run.row(8)), QStringList({"00000101", "00000100", "11110000", "00000000",
                                                 "00001111", "00000000", "00000001"}));
    }

    // A STORE of the text the cell holds already writes nothing, so it changes nothing.
    void storeOfTheSameTextChangesNoCell() {
        // LOAD takes the 5 from cell 7 and STORE puts it back into cell 7.
        const TraceRun run = trace({"00000111", "00100111", "11110000", "00000000", "00000000",
                                    "00000000", "00000000", "00000101"});
        QCOMPARE(run.size(), std::size_t{3});
        QCOMPARE(run.row(1).name, std::string_view("STORE"));
        QCOMPARE(run.row(1).changedCell, -1);
    }

    void endings_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastName");
        const QString outOfRange = "Memory address out of range!";
        // Eight zero bits are LOAD from cell 0, so each of the eight cells gives a row. Running
        // past the last cell is an ending of its own, without a message.
        QTest::newRow("new program runs to the end of the store")
            << QStringList(8, "00000000") << 8 << int(RunEnd::endOfStore) << ""
            << "LOAD";
        // The fetch at address 9 fails: no instruction begun, no row for it.
        QTest::newRow("jump to 9 crashes at the next fetch")
            << QStringList({"10011001", "", "", "", "", "", "", ""}) << 1 << int(RunEnd::crash)
            << outOfRange << "JUMP";
        // The address is 8. Unlike the jump to 9, this instruction was fetched and begun before
        // the access failed, so it gets its row.
        QTest::newRow("operand out of range has its row")
            << QStringList({"00001000", "", "", "", "", "", "", ""}) << 1 << int(RunEnd::crash)
            << outOfRange << "LOAD";
        // DIV reads its divisor 0 from cell 7. The run ends there and the STOP in cell 1 never
        // gets a row.
        QTest::newRow("division by zero has its row")
            << QStringList({"01010111", "11110000", "", "", "", "", "", "00000000"}) << 1
            << int(RunEnd::divisionError) << "Division by zero"
            << "DIV";
        // The jump in cell 0 goes to itself, so just the machine's own limit ends the run.
        QTest::newRow("endless jump crashes after 258 rows")
            << QStringList({"10010000", "", "", "", "", "", "", ""}) << 258 << int(RunEnd::crash)
            << QString::fromLatin1(infiniteIterationMessage.data()) << "JUMP";
        // 0110 names no instruction, yet the run goes on to STOP, which makes two rows and a
        // normal ending.
        QTest::newRow("unknown code and a short text")
            << QStringList({"0110", "11110000", "", "", "", "", "", ""}) << 2 << int(RunEnd::stop)
            << ""
            << "STOP";
    }
    void endings() {
        QFETCH(QStringList, program);
        QFETCH(int, rows);
        QFETCH(int, end);
        QFETCH(QString, message);
        QFETCH(QString, lastName);
        Cells cells;
        // Each data row must list a text for every cell, since at() does not accept an index past
        // the end of the list.
        for (int i = 0; i < cellCount; ++i) {
            cells[static_cast<std::size_t>(i)] = program.at(i).toStdString();
        }
        const TraceRun run = trace(cells);
        QCOMPARE(static_cast<int>(run.size()), rows);
        QCOMPARE(int(run.end), end);
        QCOMPARE(QString::fromStdString(run.message), message);
        // Needs at least one row, because size() - 1 would wrap around on an empty run. The data
        // rows all expect one or more.
        const TraceRow last = run.row(run.size() - 1);
        QCOMPARE(QString::fromLatin1(last.name.data(), static_cast<qsizetype>(last.name.size())),
                 lastName);
    }

    void noInstruction() {
        // The first text has four characters. They make up the operation, and nothing remains for
        // the address.
        const TraceRun run = trace({"0110", "11110000", "", "", "", "", "", ""});
        QCOMPARE(run.row(0).name, std::string_view("no instruction"));
        QCOMPARE(run.row(0).operation, std::string("0110"));
        QCOMPARE(run.row(0).address, std::string());
    }

    // A cell may hold a megabyte; the trace keeps a text of up to 256 characters whole and a
    // longer one as its first 256 and its length, in the registers and the changed cell alike.
    void longTexts_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("kept");
        // Character 256 is a b, so the expected text shows the cut falls right after it and not
        // one character earlier.
        const QString text = QString(255, 'a') + "bc";
        // Exactly at the limit: the text stays whole and gets no note of its length.
        QTest::newRow("256 characters") << 256 << text.left(256);
        QTest::newRow("300 characters") << 300 << text.left(256) + "... (300 characters)";
    }
    void longTexts() {
        QFETCH(int, length);
        QFETCH(QString, kept);
        // Gives one b for length 256 and 45 for 300. The length must not be below 255, as a
        // negative count would turn into a huge one.
        const std::string text = std::string(255, 'a') + std::string(length - 255, 'b');
        // LOAD takes the long text from cell 7 and STORE writes it to cell 6, so it passes through
        // MRB and ACCU1 before it changes a cell.
        const TraceRun run = trace({"00000111", "00100110", "11110000", "", "", "", "", text});
        const TraceRow load = run.row(0);
        QCOMPARE(QString::fromStdString(load.registers[static_cast<std::size_t>(Register::mrb)]),
                 kept);
        QCOMPARE(QString::fromStdString(load.registers[static_cast<std::size_t>(Register::accu1)]),
                 kept);
        const TraceRow store = run.row(1);
        QCOMPARE(store.changedCell, 6);
        // Cell 6 began empty, and the row still names it as the changed cell.
        QCOMPARE(store.oldText, std::string());
        QCOMPARE(QString::fromStdString(store.newText), kept);
        // The writer gets a list of one run. It must pass on the shortened text as recorded,
        // without cutting it again.
        QVERIFY(QString::fromStdString(writeTrace({&run, 1}, TraceFormat::csv)).contains(kept));
    }

    // The window's trace shows rows as they come and starts afresh after take().
    void currentAndTake() {
        MachineState state;
        // Cell 0 holds STOP, so a run makes exactly one row.
        state.setCell(0, "11110000");
        TraceRecorder recorder(state);
        QVERIFY(!recorder.ended());
        QVERIFY(recorder.current().empty());
        QuietFrontEnd frontEnd;
        // The recorder collects rows while run() works, but it counts as ended only once finish()
        // is given run()'s result.
        recorder.finish(run(state, frontEnd, &recorder));
        QVERIFY(recorder.ended());
        QCOMPARE(recorder.current().size(), std::size_t{1});
        // take() hands over the finished run and leaves the recorder empty and not ended, ready
        // for another.
        const TraceRun first = recorder.take();
        QCOMPARE(first.size(), std::size_t{1});
        QVERIFY(!recorder.ended());
        QVERIFY(recorder.current().empty());
        // This run is not finished on purpose of reading current() without finish(): its row is
        // there all the same, and its step number starts again at 1.
        run(state, frontEnd, &recorder);
        QCOMPARE(recorder.current().row(0).step, 1);
    }

    // Two runs, the second with texts that each format must quote or escape: a Latin-1 byte, a
    // bar, a comma, quotes, angle brackets and a tab; it ends by division by zero.
    void formats_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text") << int(TraceFormat::text) << "trace/two-runs.txt";
        QTest::newRow("csv") << int(TraceFormat::csv) << "trace/two-runs.csv";
        QTest::newRow("markdown") << int(TraceFormat::markdown) << "trace/two-runs.md";
        QTest::newRow("html") << int(TraceFormat::html) << "trace/two-runs.html";
        QTest::newRow("json") << int(TraceFormat::json) << "trace/two-runs.json";
    }
    void formats() {
        QFETCH(int, format);
        QFETCH(QString, fixture);
        // The second run loads the odd text from cell 7 and stores it in cell 6, so it shows up in
        // registers and as a changed cell. The third instruction then divides by the 0 in cell 5,
        // before STOP is reached.
        const std::vector<TraceRun> runs{
            trace(adding),
            trace({"00000111", "00100110", "01010101", "11110000", "", "00000000", "",
                   "a|b,\"<\xe9>\t*"}),
        };
        // Both runs go into one output, so the fixture also covers how a format sets one run apart
        // from the next.
        QVERIFY(matchesFixture(fixture, writeTrace(runs, static_cast<TraceFormat>(format))));
    }

    void endWords() {
        // JUMP to address 9, whose fetch then crashes: one instruction, one jump.
        const TraceRun run = trace({"10011001", "00000000", "00000000", "00000000", "00000000",
                                    "00000000", "00000000", "00000000"});
        // A count of 1 takes the singular, and the crash message stands in brackets within the
        // sentence.
        QCOMPARE(describeEnd(run), std::string("The processor crashed (Memory address out of "
                                               "range!) after 1 instruction and 1 jump."));
        // These are the short names of the endings, as opposed to the full sentence above.
        QCOMPARE(endName(RunEnd::endOfStore), std::string_view("end"));
        QCOMPARE(endName(RunEnd::divisionError), std::string_view("divzero"));
    }

    void instructionTable() {
        QCOMPARE(instructionName("0000"), std::string_view("LOAD"));
        QCOMPARE(instructionName("1111"), std::string_view("STOP"));
        // A code without an instruction gets a readable name instead of an empty one.
        QCOMPARE(instructionName("1101"), std::string_view("no instruction"));
        // Three zeros are not filled up to 0000, so they are not taken for LOAD.
        QCOMPARE(instructionName("000"), std::string_view("no instruction"));
        // The address starts after the fourth character, so a text of just four has none.
        QCOMPARE(addressPart("0000"), std::string_view());
        // The address is characters 5 to 8, here 0001. What follows them is ignored.
        QCOMPARE(addressPart("000000011111"), std::string_view("0001"));
        // A text shorter than four characters is returned as it is, not padded or rejected.
        QCOMPARE(operationCode("01"), std::string_view("01"));
    }
};

// As these tests need no window, they run under a QCoreApplication. The moc output for the class
// above has to be included in this same source file.
QTEST_GUILESS_MAIN(TestTrace)
#include "test_trace.moc"
