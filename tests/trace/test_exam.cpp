// The trace table in the exam's layout: its columns, its starting row and rows of values after
// each instruction, the cells a run uses, and its five formats byte for byte.
#include "fixture.h"
#include "trace/exam.h"

#include <QTest>
#include <string>
#include <vector>

using namespace kestrix;

namespace {

// Loads 3 from cell 6, adds the 4 in cell 7, stores 7 in cell 5 and stops: four instructions, no
// jump.
const ProgramCells adding{"00000110", "00010111", "00100101", "11110000",
                          "00000000", "00000000", "00000011", "00000100"};
// Cell 5 counts down from 2 by the 1 in cell 6. The first pass stores 1 and jumps back to cell 0,
// the second stores 0 and falls through to STOP, so the run takes 4 + 5 = 9 instructions.
const ProgramCells countdown{"00000101", "00110110", "00100101", "10110000",
                             "11110000", "00000010", "00000001", "00000000"};

// The list must not be longer than the store, because the index is not checked. A shorter list
// would leave the remaining cells as empty texts.
ProgramCells cellsOf(const QStringList& texts) {
    ProgramCells cells;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        cells[static_cast<std::size_t>(i)] = texts[i].toStdString();
    }
    return cells;
}

// Passes the key's length along with its data, so the conversion doesn't depend on a terminating
// null.
QStringList keysOf(const std::vector<ExamColumn>& columns) {
    QStringList keys;
    for (const ExamColumn& column : columns) {
        keys << QString::fromUtf8(column.key.data(), static_cast<qsizetype>(column.key.size()));
    }
    return keys;
}

// Gives the cell numbers the same type as the QList columns of the test data, which QCOMPARE needs
// on both sides.
QList<int> listOf(const std::vector<int>& cells) {
    return QList<int>(cells.begin(), cells.end());
}

// Row 0 is the machine before the run, so row r shows it after instruction r, counted from 1. The
// caller keeps r below the number of rows.
QStringList row(const ExamTable& table, std::size_t r) {
    QStringList texts;
    for (const WordText& text : table.rows[r]) {
        texts << QString::fromStdString(text);
    }
    return texts;
}

} // namespace

class TestExam : public QObject {
    Q_OBJECT

private slots:
    // The countdown in the exam's usual columns: PC, CIR, ACC and the cells it uses, from the
    // machine before the first instruction.
    void countdownTable() {
        // The run supplies the rows and also decides the default columns, so the same run goes
        // into both calls below.
        const TraceRun run = traceProgram(countdown);
        const ExamTable table = examTable(countdown, run, defaultExamColumns(run));
        // LOAD and STORE name cell 5 and SUB names cell 6. Cells 0 to 4 are run but never named as
        // operands, so they get no column.
        QCOMPARE(keysOf(table.columns), QStringList({"pc", "cir", "acc", "m5", "m6"}));
        // One row more than there are instructions, for the starting row.
        QCOMPARE(table.rows.size(), run.size() + 1);
        // Registers start at zero, while the two cells already hold the program's data, 2 and 1.
        QCOMPARE(row(table, 0),
                 QStringList({"00000000", "00000000", "00000000", "00000010", "00000001"}));
        // The first STORE leaves 1 in cell 5; the jump back leaves PC at 0.
        QCOMPARE(row(table, 3),
                 QStringList({"00000011", "00100101", "00000001", "00000001", "00000001"}));
        // ACC is 1, so the conditional jump is taken and PC reads 0 instead of the 4 it would have
        // after falling through.
        QCOMPARE(row(table, 4),
                 QStringList({"00000000", "10110000", "00000001", "00000001", "00000001"}));
        // The second pass stored 0, so the jump was not taken and STOP in cell 4 ran, which leaves
        // PC at 5.
        QCOMPARE(row(table, 9),
                 QStringList({"00000101", "11110000", "00000000", "00000000", "00000001"}));
        // The jump instruction ran twice, but just the pass that took it counts as a jump.
        QCOMPARE(table.end, std::string("STOP ended the run after 9 instructions and 1 jump."));
        // What an instruction changed, and never the starting row.
        QVERIFY(!table.changed(0, 0));
        // Column 3 is cell 5, which the STORE in row 3 turns from 2 into 1.
        QVERIFY(table.changed(3, 3));
        // STORE copies ACC without altering it, so the 1 left by SUB is no change here.
        QVERIFY(!table.changed(3, 2));
        // Cell 6 is read by SUB but never written.
        QVERIFY(!table.changed(4, 4));
        // A number carries its decimal value in brackets after the bits. CIR holds an instruction,
        // so the next check expects its bits alone.
        QCOMPARE(examText(table, 1, 0), std::string("00000001 (1)"));
        QCOMPARE(examText(table, 1, 1), std::string("00000101"));
    }

    void columnKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("reg"); // -1: a cell
        // Holds -1 for a register column, so exactly one of the two numbers is set in each data
        // row.
        QTest::addColumn<int>("cell");
        // This key and the next select the same register and differ in the heading alone, so the
        // heading has to be checked as well.
        QTest::newRow("acc is ACCU1") << "acc"
                                      << "ACC" << int(Register::accu1) << -1;
        QTest::newRow("accu1") << "accu1"
                               << "ACCU1" << int(Register::accu1) << -1;
        QTest::newRow("pc") << "pc"
                            << "PC" << int(Register::pc) << -1;
        QTest::newRow("mrb") << "mrb"
                             << "MRB" << int(Register::mrb) << -1;
        // The heading gives the address in the machine's four bits: 5 becomes 0101.
        QTest::newRow("a cell") << "m5"
                                << "Cell 0101" << -1 << 5;
        // Cell 0 is a real cell, which is why "no cell" is marked by -1 and not by 0.
        QTest::newRow("the first cell") << "m0"
                                        << "Cell 0000" << -1 << 0;
    }
    void columnKeys() {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(int, reg);
        QFETCH(int, cell);
        const std::optional<ExamColumn> column = examColumn(key.toStdString());
        // QVERIFY leaves the test when the key is unknown, so the dereferences below always have a
        // column.
        QVERIFY(column);
        QCOMPARE(QString::fromUtf8(column->heading.data(),
                                   static_cast<qsizetype>(column->heading.size())),
                 heading);
        // An absent register becomes -1 to match the data table.
        QCOMPARE(column->reg ? int(*column->reg) : -1, reg);
        QCOMPARE(column->cell, cell);
    }

    void unknownColumns() {
        // Keys are matched whole and in lower case: capitals, a trailing space and the incomplete
        // "accu" all fail, and m8 lies one past the last cell.
        for (const char* key : {"", "ACC", "m8", "accu", "cells", "pc "}) {
            QVERIFY2(!examColumn(key), key);
        }
        QCOMPARE(examColumnKeys(), std::string("mar, pc, cir, cu, mwb, mrb, accu1, accu2, acc, "
                                               "m0 to m7"));
    }

    // The cells a run names as operands, the data among them (read before anything stores
    // into them) and the cells it runs.
    void usedCells_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QList<int>>("operands");
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QList<int>>("instructions");
        // Cell 5 is stored into but never read, so it is an operand and not an input.
        QTest::newRow("adding") << QStringList{"00000110", "00010111", "00100101", "11110000",
                                               "00000000", "00000000", "00000011", "00000100"}
                                << QList<int>{5, 6, 7} << QList<int>{6, 7}
                                << QList<int>{0, 1, 2, 3};
        // LOAD reads the 2 in cell 5 before STORE replaces it, so the later store doesn't remove
        // it from the inputs. The loop runs cells 0 to 3 twice, yet each is listed once.
        QTest::newRow("countdown: a cell read, then stored, is data")
            << QStringList{"00000101", "00110110", "00100101", "10110000",
                           "11110000", "00000010", "00000001", "00000000"}
            << QList<int>{5, 6} << QList<int>{5, 6} << QList<int>{0, 1, 2, 3, 4};
        // LOAD takes 5 from cell 7 and STORE puts it in cell 6 before the third instruction reads
        // cell 6. What it reads was made by the run, which leaves cell 7 as the one input.
        QTest::newRow("a cell stored before it is read is none")
            << QStringList{"00000111", "00100110", "00010110", "11110000",
                           "",         "",         "00000000", "00000101"}
            << QList<int>{6, 7} << QList<int>{7} << QList<int>{0, 1, 2, 3};
        // The address is 1000, or 8, and the store ends at 7. Cell 0 still counts as an
        // instruction, since it was fetched and begun.
        QTest::newRow("an operand out of range names no cell")
            << QStringList{"00001000", "", "", "", "", "", "", ""} << QList<int>{} << QList<int>{}
            << QList<int>{0};
        // The jump goes from cell 0 to the STOP in cell 2. Cell 1 is skipped and so is missing
        // from the instructions.
        QTest::newRow("a jump's address is no operand")
            << QStringList{"10010010", "", "11110000", "", "", "", "", ""} << QList<int>{}
            << QList<int>{} << QList<int>{0, 2};
    }
    void usedCells() {
        QFETCH(QStringList, program);
        QFETCH(QList<int>, operands);
        QFETCH(QList<int>, inputs);
        QFETCH(QList<int>, instructions);
        const TraceRun run = traceProgram(cellsOf(program));
        QCOMPARE(listOf(operandCells(run)), operands);
        QCOMPARE(listOf(inputCells(run)), inputs);
        QCOMPARE(listOf(instructionCells(run)), instructions);
    }

    // Columns in the order given; odd texts shown and escaped as the trace shows them, a long
    // one cut.
    void chosenColumnsAndOddTexts() {
        ProgramCells program = adding;
        // The first instruction loads cell 6, so this text turns up both in the cell's column and
        // in ACC.
        program[6] = "<b>|*";
        program[7] = std::string(300, '1');
        const TraceRun run = traceProgram(program);
        std::vector<ExamColumn> columns;
        // The order differs from that of the default columns, and the column numbers used below
        // follow it: 0 is m6, 1 is ACC, 2 is MAR, 3 is m7. Each key is a known one, so the result
        // can be dereferenced at once.
        for (const char* key : {"m6", "acc", "mar", "m7"}) {
            columns.push_back(*examColumn(key));
        }
        const ExamTable table = examTable(program, run, columns);
        // examText gives the text unescaped; escaping belongs to the writers below. As the text is
        // no binary number, no decimal value follows it.
        QCOMPARE(examText(table, 0, 0), std::string("<b>|*"));
        QCOMPARE(examText(table, 1, 1), std::string("<b>|*"));
        // 256 characters are kept, and the note gives the full length of 300.
        QCOMPARE(examText(table, 0, 3), std::string(256, '1') + "... (300 characters)");
        std::string markdown;
        appendExamMarkdown(markdown, table);
        // Markdown gets a backslash before the opening bracket, the bar and the star, while the
        // closing bracket stays. An unescaped bar would end the table cell early.
        QVERIFY(markdown.find("| Start | \\<b>\\|\\* | 00000000 (0) | 00000000 (0) |") !=
                std::string::npos);
        std::string html;
        appendExamHtml(html, table);
        // HTML replaces the angle brackets and leaves the bar and star, which mean nothing there.
        QVERIFY(html.find("<td>&lt;b&gt;|*</td>") != std::string::npos);
    }

    void formats_data() {
        // The format travels as an int and is cast back to the enum in formats().
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text") << int(TraceFormat::text) << "trace/countdown-exam.txt";
        QTest::newRow("csv") << int(TraceFormat::csv) << "trace/countdown-exam.csv";
        QTest::newRow("markdown") << int(TraceFormat::markdown) << "trace/countdown-exam.md";
        QTest::newRow("html") << int(TraceFormat::html) << "trace/countdown-exam.html";
        QTest::newRow("json") << int(TraceFormat::json) << "trace/countdown-exam.json";
    }
    void formats() {
        QFETCH(int, format);
        QFETCH(QString, fixture);
        const TraceRun run = traceProgram(countdown);
        const ExamTable table = examTable(countdown, run, defaultExamColumns(run));
        QVERIFY(matchesFixture(fixture, writeExamTrace(table, static_cast<TraceFormat>(format))));
    }

    // A worksheet's rows: its blanks in place of values, and no last row.
    void blanks() {
        const TraceRun run = traceProgram(adding);
        const ExamTable table = examTable(adding, run, {*examColumn("acc"), *examColumn("m5")});
        // Returns the text to show in place of a value, or nothing to keep the value. changed() is
        // false throughout row 0, so the starting values stay readable.
        const ExamBlank changed = [&table](std::size_t r, std::size_t c) {
            return table.changed(r, c) ? std::optional<std::string>("?") : std::nullopt;
        };
        std::string markdown;
        // The last argument leaves out the closing row that says how the run ended.
        appendExamMarkdown(markdown, table, changed, false);
        // ACC changes to 3 in step 1 and to 7 in step 2, and cell 5 changes to 7 in step 3. A
        // value is blanked just in the row where it changes, so the row below shows it again.
        QCOMPARE(markdown, std::string("| Step | ACC | Cell 0101 |\n"
                                       "| ---: | --- | --- |\n"
                                       "| Start | 00000000 (0) | 00000000 (0) |\n"
                                       "| 1 | ? | 00000000 (0) |\n"
                                       "| 2 | ? | 00000000 (0) |\n"
                                       "| 3 | 00000111 (7) | ? |\n"
                                       "| 4 | 00000111 (7) | 00000111 (7) |\n"));
        std::string html;
        appendExamHtml(html, table, changed, false);
        // A blanked cell also gets its own class, which lets a style sheet tell it from a value.
        QVERIFY(html.find("<tr><td>3</td><td>00000111 (7)</td><td class=\"blank\">?</td></tr>") !=
                std::string::npos);
        QVERIFY(html.find("class=\"end\"") == std::string::npos);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestExam)
#include "test_exam.moc"
