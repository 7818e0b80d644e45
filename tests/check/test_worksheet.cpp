// kestrix-check worksheet as a teacher uses it: the sheets and their key in each format against
// the files in worksheet/, the key equal to the exam layout of kestrix-check trace, variants
// that keep the program's path, the same sheets from the same seed, texts from a program
// escaped, and the refusals and usage errors with their exit codes.
#include "check/command.h"
#include "check/worksheet.h"
#include "checkerrun.h"
#include "fixture.h"
#include "trace/trace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrix;

namespace {

// Opening with WriteOnly empties a file that is already there, so old and new bytes never mix. The
// QFile closes when it goes out of scope, so the bytes are written out before a caller runs the
// checker on the path. A file that cannot be opened ends the whole test program through qFatal, so
// no test goes on without its input.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(bytes);
}

// A line break goes before each cell, not after it, so the file ends with the last cell's text.
// Cells are written as they are: an empty cell gives an empty line, and a text that is no binary
// word goes in unchanged, which escapedTexts and refusals rely on.
void writeProgram(const QString& path, const ProgramCells& cells) {
    QByteArray bytes("Kestrix : CPU : MS Contents\r\n1");
    for (const WordText& cell : cells) {
        bytes += "\r\n" + QByteArray(cell.data(), static_cast<qsizetype>(cell.size()));
    }
    writeFile(path, bytes);
}

// KESTRIX_EXAMPLES must be defined by the build as a string literal, since QStringLiteral accepts
// nothing else.
const QString examplesFolder = QStringLiteral(KESTRIX_EXAMPLES);

// LOAD 6, ADD 7, STORE 5, STOP: 3 + 4 leaves 7 in cell 5. No jump depends on the data, so other
// numbers in cells 6 and 7 keep the path 0, 1, 2, 3.
const ProgramCells adding{"00000110", "00010111", "00100101", "11110000",
                          "00000000", "00000000", "00000011", "00000100"};
// LOAD 5, SUB 6, STORE 5, JUMPPOS 0, STOP. With 2 and 1 the first pass stores 1 and jumps back,
// the second stores 0 and falls through to the STOP: nine instructions and one jump.
const ProgramCells countdown{"00000101", "00110110", "00100101", "10110000",
                             "11110000", "00000010", "00000001", "00000000"};
// LOAD 7, SUB 6, JUMPZERO 5, LOAD 7, STORE 6, STOP. With 3 in cell 6 and 9 in cell 7 the
// difference is 6, so JUMPZERO falls through and 9 is stored over the 3. The instruction 00000111
// stands in both cell 0 and cell 3.
const ProgramCells maximum{"00000111", "00110110", "10100101", "00000111",
                           "00100110", "11110000", "00000011", "00001001"};
// Cells 5 and 6 are read and, after the jump, run as instructions: they stay as they are, and
// only cell 7 differs.
const ProgramCells readAndRun{"00000101", "00010111", "10110101", "00000000",
                              "00000000", "00000110", "11110000", "00000001"};

// The cells a run fetched its instructions from, in order, and how it ended.
struct Path {
    std::vector<int> cells;
    RunEnd end;
    std::string message;
    int jumps;
    // The default comparison takes in all four fields, so two runs through the same cells still
    // differ if they end in another way, with another message or after another number of jumps.
    bool operator==(const Path&) const = default;
};

Path pathOf(const ProgramCells& program) {
    const TraceRun run = traceProgram(program);
    // The braces fill the fields in the order they are declared, so a new field in Path has to be
    // added here at the same place. The cells start empty and are filled from the trace below, one
    // for each instruction.
    Path path{{}, run.end, run.message, run.jumps};
    for (std::size_t i = 0; i < run.size(); ++i) {
        path.cells.push_back(run.cell(i));
    }
    return path;
}

// Counts places that do not overlap, because each search starts behind the piece found last. The
// piece must not be empty: the search would then find the same place again and never end.
std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++n;
    }
    return n;
}

} // namespace

// Qt Test calls each private slot as a test and runs it once for each row of the slot with the
// same name and _data, if there is one. Most tests run the whole command through check() and look
// at its exit code, standard output and standard error; seededNumbers, steps and
// variantsKeepThePath call the functions behind it directly. Tests share no state but the
// constants above, so they can run alone or in another order.
class TestWorksheet : public QObject {
    Q_OBJECT

private slots:
    // SplitMix64's published first numbers: the generator is the same wherever it runs.
    void seededNumbers() {
        SeededRandom random(0);
        QCOMPARE(random.next(), std::uint64_t{0xe220a8397b1dcdaf});
        QCOMPARE(random.next(), std::uint64_t{0x6e789e6aa1b965f4});
        QCOMPARE(random.next(), std::uint64_t{0x06c45d188009454f});
        // The drawn numbers lie from 0 to 15, below the bound given, and may repeat, as the two 5s
        // show. Worksheets made from a seed depend on this sequence, so a change in how below()
        // draws would give a teacher other sheets for an old seed.
        SeededRandom one(1);
        std::vector<std::uint64_t> drawn;
        for (int i = 0; i < 8; ++i) {
            drawn.push_back(one.below(16));
        }
        QCOMPARE(drawn, (std::vector<std::uint64_t>{1, 7, 14, 11, 9, 0, 5, 5}));
        // With a bound of 1 the only number left is 0, so this edge case must neither fail nor
        // return the bound itself.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(one.below(1), std::uint64_t{0});
        }
    }

    // An empty list stands for a refused text. That is unambiguous here because no row expects a
    // text to be accepted and yield no steps: the empty text is itself refused.
    void steps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("steps"); // empty: refused
        QTest::newRow("one") << "1" << QList<int>{1};
        // Both ends of a range belong to it, so 5-7 gives 5, 6 and 7.
        QTest::newRow("a list with a range") << "1,3,5-7" << QList<int>{1, 3, 5, 6, 7};
        // 4 is named twice, and 2 both alone and in the range 1-2. The result is sorted and holds
        // each step once.
        QTest::newRow("in any order, each once") << "4,2,4,1-2" << QList<int>{1, 2, 4};
        // 30 is the limit from both sides: this row accepts it and the row with 31 refuses it. It
        // is the same 30 that the refusal of a long run names as the most a worksheet holds.
        QTest::newRow("the last step a sheet holds") << "30" << QList<int>{30};
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("step 0") << "0" << QList<int>{};
        QTest::newRow("past a sheet") << "31" << QList<int>{};
        QTest::newRow("a range backwards") << "3-2" << QList<int>{};
        QTest::newRow("a word") << "some" << QList<int>{};
        QTest::newRow("a comma at the end") << "1," << QList<int>{};
        QTest::newRow("two dashes") << "1--2" << QList<int>{};
        QTest::newRow("a space") << "1, 2" << QList<int>{};
    }
    void steps() {
        QFETCH(QString, text);
        QFETCH(QList<int>, steps);
        const std::optional<std::vector<int>> parsed = parseSteps(text.toStdString());
        if (steps.isEmpty()) {
            QVERIFY(!parsed);
        } else {
            // A failed QVERIFY leaves the function, so the line below never reads an empty
            // optional. The copy into a QList gives both sides of the comparison the same type.
            QVERIFY(parsed);
            QCOMPARE(QList<int>(parsed->begin(), parsed->end()), steps);
        }
    }

    // Every variant, traced again here by the one cycle, fetches the same cells in the same
    // order and ends as the program does; the variants' data all differ.
    void variantsKeepThePath_data() {
        // The number is the place of the program in the array that the test builds, so the order
        // there and the numbers in these rows have to change together.
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("variants");
        QTest::newRow("adding") << 0 << 20;
        // To keep this path, cell 5 must be greater than cell 6 and at most twice as large: the
        // first difference has to be above 0 and the second has to reach 0. The program's own 2
        // and 1 fit, as do 5 and 3, while 5 and 2 would take a third pass.
        QTest::newRow("countdown: a loop that runs twice") << 1 << 10;
        QTest::newRow("maximum: a jump taken") << 2 << 10;
        // The path is 0, 1, 2, 5, 6: LOAD 5 reads cell 5 as the number 6, ADD 7 makes the sum
        // greater than 0 and JUMPPOS goes to cell 5, which now runs as LOAD 6 and reads the STOP
        // in cell 6. Any number in cell 7 keeps the sum positive, so five different variants
        // exist.
        QTest::newRow("cells read and run stay") << 3 << 5;
    }
    void variantsKeepThePath() {
        QFETCH(int, program);
        QFETCH(int, variants);
        const ProgramCells cells =
            std::array{adding, countdown, maximum, readAndRun}[static_cast<std::size_t>(program)];
        SeededRandom random(20);
        const std::vector<ProgramCells> made = pathVariants(cells, variants, random);
        QCOMPARE(made.size(), static_cast<std::size_t>(variants));
        // A set drops equal programs, so its size matches the number made only if no two variants
        // are the same.
        std::set<ProgramCells> distinct;
        for (const ProgramCells& variant : made) {
            QVERIFY(pathOf(variant) == pathOf(cells));
            // Only the data differ: the instructions are the program's own.
            for (const int cell : instructionCells(traceProgram(cells))) {
                QCOMPARE(variant[static_cast<std::size_t>(cell)],
                         cells[static_cast<std::size_t>(cell)]);
            }
            distinct.insert(variant);
        }
        QCOMPARE(distinct.size(), made.size());
        // The first generator has moved on by now, so the same variants can come only from a fresh
        // one with the same seed. Another seed has to give another list; single variants in it may
        // still coincide.
        SeededRandom again(20);
        QCOMPARE(pathVariants(cells, variants, again), made);
        SeededRandom other(21);
        QVERIFY(pathVariants(cells, variants, other) != made);
    }

    // A fixture holds the whole output, so a change in wording, layout or random order shows up
    // here. Rows that draw at random name their seed, which keeps their files stable. A task file
    // brings a title for the sheets; a bare program lends them its file name.
    void files_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("html, two variants, the task's title")
            << QStringList{"COUNTDOWN.toml", "--variants", "2", "--seed", "7"}
            << "worksheet/countdown.html";
        QTest::newRow("markdown, two variants")
            << QStringList{"COUNTDOWN.toml", "--variants", "2", "--seed", "7",
                           "--format",       "markdown"}
            << "worksheet/countdown.md";
        QTest::newRow("moodle, two variants")
            << QStringList{"COUNTDOWN.toml", "--variants", "2", "--seed", "7", "--format", "moodle"}
            << "worksheet/countdown.xml";
        QTest::newRow("every value blank, the columns chosen, the program's name")
            << QStringList{"ADD.KXP",  "--blanks", "all", "--columns", "acc,accu2,m5,m6,m7",
                           "--format", "markdown"}
            << "worksheet/add-all.md";
        // The list 2,4-5 blanks steps 2, 4 and 5 and leaves the other rows of the table filled in.
        QTest::newRow("the steps given blank")
            << QStringList{"MAXIMUM.KXP", "--blanks", "2,4-5", "--format", "markdown"}
            << "worksheet/maximum-steps.md";
        QTest::newRow("parsons, markdown")
            << QStringList{"ADD.toml", "--parsons", "--seed", "3", "--format", "markdown"}
            << "worksheet/add-parsons.md";
        QTest::newRow("parsons, an instruction listed twice fits either cell")
            << QStringList{"MAXIMUM.toml", "--parsons", "--seed", "4", "--format", "moodle"}
            << "worksheet/maximum-parsons.xml";
        QTest::newRow("parsons, moodle")
            << QStringList{"ADD.toml", "--parsons", "--seed", "3", "--format", "moodle"}
            << "worksheet/add-parsons.xml";
    }
    void files() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fixture);
        // The arguments name their files without a folder, so the command has to run inside the
        // examples folder. The exit code and standard error are checked before the fixture, so a
        // refusal is reported as one and not as a long difference in text.
        const InFolder in(examplesFolder);
        const Result result = check(QStringList{"worksheet"} + arguments);
        QCOMPARE(result.exit, 0);
        QVERIFY(result.err.empty());
        QVERIFY(matchesFixture(fixture, result.out));
    }

    // Each sheet's key is the exam layout of kestrix-check trace on that sheet's program, in
    // the sheets' own order, after all the sheets.
    void keyIsTheTrace_data() {
        // 0 stands for leaving --variants out, in which case the one sheet holds the program
        // itself.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("variants");
        QTest::newRow("markdown, the program itself") << "markdown" << 0;
        QTest::newRow("markdown, three variants") << "markdown" << 3;
        QTest::newRow("html, four variants") << "html" << 4;
    }
    void keyIsTheTrace() {
        QFETCH(QString, format);
        QFETCH(int, variants);
        QTemporaryDir dir;
        const QString program = dir.filePath("COUNTDOWN.KXP");
        writeProgram(program, countdown);
        // The seed has to be the one given to SeededRandom further down. Only then does
        // pathVariants return here the same programs, in the same order, as the command put on its
        // sheets.
        QStringList arguments{"worksheet", program, "--format", format, "--seed", "11"};
        if (variants > 0) {
            arguments << "--variants" << QString::number(variants);
        }
        const Result sheets = check(arguments);
        QCOMPARE(sheets.exit, 0);
        std::vector<ProgramCells> programs{countdown};
        if (variants > 0) {
            SeededRandom random(11);
            programs = pathVariants(countdown, variants, random);
        }
        const std::string keyHeading = format == "html" ? "<h1>Answer key</h1>" : "# Answer key\n";
        const std::size_t key = sheets.out.find(keyHeading);
        QVERIFY(key != std::string::npos);
        // In HTML each sheet has a key section with its own heading, so four variants give four.
        // In Markdown one heading stands above all the keys.
        QCOMPARE(count(sheets.out, keyHeading),
                 std::size_t(format == "html" ? programs.size() : 1));
        // The search starts at the key heading, so a table among the sheets cannot pass for a key.
        std::size_t after = key;
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const QString copy = dir.filePath(QString("sheet%1.KXP").arg(k + 1));
            writeProgram(copy, programs[k]);
            const Result trace = check({"trace", copy, "--layout", "exam", "--format", format});
            QCOMPARE(trace.exit, 0);
            // The table alone: the trace's page and heading around it are its own.
            const std::size_t start = trace.out.find(format == "html" ? "<table>" : "| Step");
            // The 9 is the length of the closing tag with its line break, so both belong to the
            // piece compared. In Markdown the table runs from its header row to the end of the
            // output.
            const std::size_t end =
                format == "html" ? trace.out.find("</table>\n") + 9 : trace.out.size();
            const std::string table = trace.out.substr(start, end - start);
            const std::size_t at = sheets.out.find(table, after);
            QVERIFY2(at != std::string::npos, table.c_str());
            // Moving past the table just found makes the next one come later in the text. Keys in
            // the wrong order would fail, and one table cannot count for two sheets.
            after = at + table.size();
        }
    }

    void sameSeedSameSheets() {
        const InFolder in(examplesFolder);
        for (const QString format : {"html", "markdown", "moodle"}) {
            const QStringList arguments{"worksheet", "COUNTDOWN.KXP", "--variants", "5", "--seed",
                                        "42",        "--format",      format};
            const Result first = check(arguments);
            QCOMPARE(first.exit, 0);
            QCOMPARE(check(arguments).out, first.out);
            QStringList other = arguments;
            // Index 5 is the value after --seed in the list above. An argument put in before it
            // would move the seed to another index.
            other[5] = "43";
            QVERIFY(check(other).out != first.out);
        }
        // The parsons order comes from the seed too.
        const Result parsons = check({"worksheet", "MAXIMUM.KXP", "--parsons", "--seed", "5"});
        QCOMPARE(check({"worksheet", "MAXIMUM.KXP", "--parsons", "--seed", "5"}).out, parsons.out);
    }

    // Sheets numbered, a page each, the keys after all of them; a Moodle question per sheet.
    void sheetsAndQuestions() {
        const InFolder in(examplesFolder);
        const Result html = check({"worksheet", "ADD.KXP", "--variants", "3"});
        QCOMPARE(count(html.out, "<section class=\"sheet\">"), std::size_t{3});
        QCOMPARE(count(html.out, "<section class=\"key\">"), std::size_t{3});
        // The last sheet has to come before the first key, so the sheets can be handed out without
        // any answers among them.
        QVERIFY(html.out.rfind("<section class=\"sheet\">") <
                html.out.find("<section class=\"key\">"));
        for (const char* heading :
             {"ADD.KXP: sheet 1 of 3", "ADD.KXP: sheet 2 of 3", "ADD.KXP: sheet 3 of 3"}) {
            // Each heading appears twice, once on the sheet and once on its key, which is how a
            // teacher matches the two.
            QCOMPARE(count(html.out, heading), std::size_t{2});
        }
        QVERIFY(html.out.find("section { break-after: page; }") != std::string::npos);

        const Result moodle =
            check({"worksheet", "ADD.KXP", "--variants", "3", "--format", "moodle"});
        QXmlStreamReader xml(QByteArray::fromStdString(moodle.out));
        QStringList path;
        int questions = 0;
        // The reader also reports its end after an error, so the loop stops on broken XML too.
        // That is why hasError is asked only after the loop.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                // Collects the names of all elements in the order they open, not the nesting at
                // one point. The first is therefore the root, and the count of three questions
                // above it has already shown that the list is not empty.
                path << xml.name().toString();
                if (xml.name() == QStringLiteral("question")) {
                    QCOMPARE(xml.attributes().value("type").toString(), QStringLiteral("cloze"));
                    ++questions;
                }
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(questions, 3);
        QCOMPARE(path.first(), QStringLiteral("quiz"));
        QVERIFY(path.contains("questiontext"));
        QVERIFY(path.contains("name"));
    }

    // Texts from the program and the task are escaped in each format: a cell cannot add markup,
    // a table cell or a Moodle answer box of its own.
    void escapedTexts() {
        QTemporaryDir dir;
        ProgramCells hostile = adding;
        // Cell 6 is the operand of LOAD 6, so the text appears in the list of cells and also in
        // the registers of the trace. It holds characters with a meaning in HTML, in Markdown
        // tables and in Moodle's cloze questions.
        hostile[6] = "<i>{1:SHORTANSWER:=x}|*&";
        writeProgram(dir.filePath("ODD.KXP"), hostile);
        writeFile(dir.filePath("ODD.toml"),
                  "title = \"Fish & <Chips>\"\n[[case]]\nname = \"a\"\nexpect = { end = \"stop\" "
                  "}\n");
        const QString task = dir.filePath("ODD.toml");
        const Result html = check({"worksheet", task});
        QCOMPARE(html.exit, 0);
        QVERIFY(html.out.find("<title>Fish &amp; &lt;Chips&gt;</title>") != std::string::npos);
        QVERIFY(html.out.find("<td>&lt;i&gt;{1:SHORTANSWER:=x}|*&amp;</td>") != std::string::npos);
        QVERIFY(html.out.find("<i>") == std::string::npos);

        const Result markdown = check({"worksheet", task, "--format", "markdown"});
        QVERIFY(markdown.out.find("# Fish \\& \\<Chips>\n") != std::string::npos);
        // Markdown escapes the bar and the star as well as < and &, and leaves braces alone, since
        // they mean nothing there. 0110 is the address of cell 6.
        QVERIFY(markdown.out.find("| 0110 | \\<i>{1:SHORTANSWER:=x}\\|\\*\\& |  |\n") !=
                std::string::npos);

        const Result moodle = check({"worksheet", task, "--format", "moodle", "--blanks", "1"});
        QCOMPARE(moodle.exit, 0);
        // Step 1's six boxes, two of whose answers hold the cell's text (ACC and cell 6); the
        // cell's braces are entities in the question.
        QCOMPARE(count(moodle.out, "{1:SHORTANSWER:"), std::size_t{8});
        // The text is escaped twice, once as HTML inside the question and once more as XML around
        // it. So < becomes &lt; and then &amp;lt;, and a brace becomes &#123; and then &amp;#123;.
        QVERIFY(
            moodle.out.find("&amp;lt;i&amp;gt;&amp;#123;1:SHORTANSWER:=x&amp;#125;|*&amp;amp;") !=
            std::string::npos);
        // ACCU1 takes the cell's text: its box takes that text, its own characters escaped.
        QVERIFY(
            moodle.out.find("{1:SHORTANSWER:=&amp;lt;i&amp;gt;{1:SHORTANSWER:=x\\}|*&amp;amp;}") !=
            std::string::npos);
        QXmlStreamReader xml(QByteArray::fromStdString(moodle.out));
        while (!xml.atEnd()) {
            xml.readNext();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        // Without a task, the sheets take the file's name, escaped as every text is.
        const QString named = dir.filePath("a<b>&\x1f|.KXP");
        QVERIFY(QFile::copy(dir.filePath("ODD.KXP"), named));
        // In HTML the control character 0x1f appears as its visible symbol, U+241F. Markdown,
        // below, writes it as the text \x1f, whose backslash is escaped like the other special
        // characters.
        QVERIFY(check({"worksheet", named}).out.find("<h1>a&lt;b&gt;&amp;\u241f|.KXP</h1>") !=
                std::string::npos);
        QVERIFY(check({"worksheet", named, "--format", "markdown"})
                    .out.starts_with("# a\\<b>\\&\\\\x1f\\|.KXP\n"));
    }

    // --output replaces the file whole with what standard output would have shown.
    void output() {
        QTemporaryDir dir;
        const QString program = examplesFolder + "/MAXIMUM.KXP";
        const Result shown = check({"worksheet", program, "--variants", "2"});
        const QString path = dir.filePath("sheets.html");
        // The old text has to be gone completely, which the comparison of all bytes at the end
        // shows. Neither run names a seed, so the two are equal only if the seed used without
        // --seed is the same each time.
        writeFile(path, "an older worksheet");
        const Result written = check({"worksheet", program, "--variants", "2", "--output", path});
        QCOMPARE(written.exit, 0);
        QVERIFY(written.out.empty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray::fromStdString(shown.out));
    }

    // What cannot become a worksheet, with its exit code and message.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments"); // in a folder with the examples and ODD files
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("err");
        QTest::newRow("a run too long for a sheet")
            << QStringList{"CRASH.KXP"} << 2
            << "kestrix-check: CRASH.KXP: the run takes 1032 instructions; a worksheet holds at "
               "most 30\n";
        QTest::newRow("no data to vary")
            << QStringList{"STOP.KXP", "--variants", "2"} << 2
            << "kestrix-check: STOP.KXP: the program reads no data cell, so no sheet can "
               "differ\n";
        // Cell 7 is the only data cell, and 0 is the only number in it that makes JUMPZERO go to
        // cell 3; any other number runs on to cell 2. The search therefore has to give up after a
        // fixed number of tries.
        QTest::newRow("a path that one value keeps")
            << QStringList{"ZERO.KXP", "--variants", "2"} << 2
            << "kestrix-check: ZERO.KXP: the program's path through the cells allowed 1 sheet "
               "in 4000 tries, not 2\n";
        // Step 12 is a valid number for --blanks, which goes up to 30, so it can be refused only
        // once the run and its four instructions are known.
        QTest::newRow("a step past the run")
            << QStringList{"ADD.KXP", "--blanks", "3,12"} << 2
            << "kestrix-check: ADD.KXP: --blanks names step 12; the run has 4 instructions\n";
        // A file that cannot be opened gives exit code 5 and a message without the program's name
        // in front; the other refusals here give 2.
        QTest::newRow("no such program")
            << QStringList{"NONE.KXP"} << 5 << "Cannot open file NONE.KXP\n";
        QTest::newRow("a task without its program")
            << QStringList{"LONE.toml"} << 5 << "Cannot open file LONE.KXP\n";
        QTest::newRow("a task in error")
            << QStringList{"BAD.toml"} << 2 << "BAD.toml:1:1: the task has no [[case]]\n";
        // /dev/full is a Linux device that opens normally and fails each write as a full disk
        // does, so this row needs a system that has it.
        QTest::newRow("a full disk")
            << QStringList{"ADD.KXP", "--output", "/dev/full"} << 2 << "Stream write error\n";
        QTest::newRow("an output that cannot be made")
            << QStringList{"ADD.KXP", "--output", "no/such/sheets.html"} << 2
            << "Cannot create file no/such/sheets.html\n";
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, err);
        QTemporaryDir dir;
        for (const QString name : {"ADD.KXP", "CRASH.KXP"}) {
            QVERIFY(QFile::copy(examplesFolder + "/" + name, dir.filePath(name)));
        }
        writeProgram(dir.filePath("STOP.KXP"), {"11110000", "", "", "", "", "", "", ""});
        // Only 0 in cell 7 takes the jump to cell 3.
        writeProgram(dir.filePath("ZERO.KXP"),
                     {"00000111", "10100011", "11110000", "11110000", "", "", "", "00000000"});
        QVERIFY(QFile::copy(examplesFolder + "/ADD.toml", dir.filePath("LONE.toml")));
        writeFile(dir.filePath("BAD.toml"), "title = \"nothing to check\"\n");
        // The program beside BAD.toml exists, so the error can come only from the task file and
        // not from a missing program.
        writeProgram(dir.filePath("BAD.KXP"), adding);
        // Declared after dir, this object is destroyed before it, so the working folder is dealt
        // with before the temporary folder is removed.
        const InFolder in(dir.path());
        const Result result = check(QStringList{"worksheet"} + arguments);
        QCOMPARE(result.exit, exit);
        QCOMPARE(QString::fromStdString(result.err), err);
        QVERIFY(result.out.empty());
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString add = examplesFolder + "/ADD.KXP";
        QTest::newRow("no program")
            << QStringList{"worksheet"} << "worksheet takes one program file or task file";
        QTest::newRow("two programs") << QStringList{"worksheet", add, add}
                                      << "worksheet takes one program file or task file";
        QTest::newRow("format unknown") << QStringList{"worksheet", add, "--format", "pdf"}
                                        << "unknown format \"pdf\" (one of html, markdown, moodle)";
        QTest::newRow("blanks unknown")
            << QStringList{"worksheet", add, "--blanks", "some"}
            << "--blanks takes changed, all or steps from 1 to 30 such as 1,3,5-7, not \"some\"";
        QTest::newRow("column unknown")
            << QStringList{"worksheet", add, "--columns", "pc,ix"}
            << "unknown column \"ix\" (one of mar, pc, cir, cu, mwb, mrb, accu1, accu2, acc, m0 "
               "to m7)";
        // acc and accu1 are two names for one column. The message gives the column's own name, not
        // the spelling typed.
        QTest::newRow("a column twice by two names")
            << QStringList{"worksheet", add, "--columns", "acc,pc,accu1"}
            << "--columns names ACCU1 twice";
        QTest::newRow("no variants") << QStringList{"worksheet", add, "--variants", "0"}
                                     << "--variants takes a number from 1 to 100, not \"0\"";
        QTest::newRow("too many variants")
            << QStringList{"worksheet", add, "--variants=101"}
            << "--variants takes a number from 1 to 100, not \"101\"";
        QTest::newRow("seed not a number")
            << QStringList{"worksheet", add, "--seed", "-1"}
            << "--seed takes a number from 0 to 18446744073709551615, not \"-1\"";
        // The value is 2 to the power of 64, one more than the largest seed, so it must be refused
        // and not wrap round to 0.
        QTest::newRow("seed too large")
            << QStringList{"worksheet", add, "--seed", "18446744073709551616"}
            << "--seed takes a number from 0 to 18446744073709551615, not "
               "\"18446744073709551616\"";
        QTest::newRow("parsons with blanks")
            << QStringList{"worksheet", add, "--parsons", "--blanks", "all"}
            << "--parsons makes no trace table: it takes neither --blanks nor --columns";
        QTest::newRow("output over the program")
            << QStringList{"worksheet", add, "--output", add}
            << "--output " + add + " is the input file " + add + "; it would be replaced";
        QTest::newRow("output over the task")
            << QStringList{"worksheet", examplesFolder + "/ADD.toml", "--output",
                           examplesFolder + "/ADD.toml"}
            << "--output " + examplesFolder + "/ADD.toml is the input file " + examplesFolder +
                   "/ADD.toml; it would be replaced";
        QTest::newRow("trace layout unknown") << QStringList{"trace", add, "--layout", "wide"}
                                              << "unknown layout \"wide\" (one of table, exam)";
        QTest::newRow("trace columns without the exam layout")
            << QStringList{"trace", add, "--columns", "pc"} << "--columns goes with --layout exam";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Result result = check(arguments);
        QCOMPARE(result.exit, 2);
        // A usage error wraps its message in the program's name and a pointer to the help. The
        // rows hold only the part between, and each ends with exit code 2 and an empty standard
        // output.
        QCOMPARE(QString::fromStdString(result.err),
                 "kestrix-check: " + message + "\nTry 'kestrix-check --help'.\n");
        QVERIFY(result.out.empty());
    }

    void help() {
        const Result result = check({"worksheet", "--help"});
        QCOMPARE(result.exit, 0);
        QVERIFY(QString::fromStdString(result.out)
                    .startsWith("Usage: kestrix-check worksheet PROGRAM.KXP|TASK.toml"));
        QVERIFY(check({"--help"}).out.find("  worksheet PROGRAM.KXP|TASK.toml") !=
                std::string::npos);
    }
};

// Supplies a main with a QCoreApplication and no GUI. The moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorksheet)
#include "test_worksheet.moc"
