// The task file reader: what a good file gives, and every mistake a teacher can make, reported
// at its place with the key or value named.
#include "../files/fifowriter.h"
#include "check/taskfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kestrix;
using kestrix::test::FifoWriter;

// Most tests hand text to parseTask, where "t.toml" is the name that starts an error message, and
// compare either the Task returned or the full text of the TaskError thrown. Messages read
// name:line:column: text, so the tables pin the place as well as the wording. errors() does the
// checking for two tables, its own and that of unsafeText(). The last two tests go through
// readTask and need real paths.
class TestTaskFile : public QObject {
    Q_OBJECT

private slots:
    void fullCase() {
        // Gives values in both spellings, as numbers and as words of eight characters, so that the
        // checks below show both ending up in one form.
        const Task task = parseTask(R"(title = "Add two numbers"
[[case]]
name = "3 + 4"
set = { m6 = 3, m7 = "00000100" }
expect = { m5 = 7, accu1 = "00000111", end = "crash", message = "Memory address out of range!", changed = [6, 5] }
max_instructions = 10

[[case]]
name = "no message"
expect = { message = "", end = "divzero" }
)",
                                    "t.toml");
        QCOMPARE(task.title, std::string("Add two numbers"));
        QCOMPARE(task.cases.size(), std::size_t{2});
        const TaskCase& c = task.cases[0];
        QCOMPARE(c.name, std::string("3 + 4"));
        // The number 3 is stored as its eight binary digits, the same form as the word given for
        // m7.
        QCOMPARE(c.presets[6], std::optional<WordText>("00000011"));
        QCOMPARE(c.presets[7], std::optional<WordText>("00000100"));
        // Cell 5 is expected but not set: "expect" must not leak into the presets.
        QVERIFY(!c.presets[5]);
        QCOMPARE(c.cells[5], std::optional<WordText>("00000111"));
        QCOMPARE(c.registers[static_cast<std::size_t>(Register::accu1)],
                 std::optional<WordText>("00000111"));
        QVERIFY(!c.registers[static_cast<std::size_t>(Register::accu2)]);
        QCOMPARE(c.end, std::optional<RunEnd>(RunEnd::crash));
        QCOMPARE(c.message, std::optional<WordText>("Memory address out of range!"));
        // Written as [6, 5] in the file, so the reader has put the cells in ascending order.
        QCOMPARE(c.changed, std::optional<std::vector<int>>({5, 6}));
        QCOMPARE(c.maxInstructions, std::optional<int>(10));
        // An empty message is an expectation of its own, to be kept apart from no message given,
        // where the optional holds no value.
        QCOMPARE(task.cases[1].message, std::optional<WordText>(""));
        // The file's word "divzero" stands for the enumerator divisionError; the two spellings
        // differ, so neither can be derived from the other.
        QCOMPARE(task.cases[1].end, std::optional<RunEnd>(RunEnd::divisionError));
        QVERIFY(!task.cases[1].maxInstructions);
    }

    void noTitle() {
        // Also shows that "max_instructions" alone is enough of an expectation for a case to be
        // accepted.
        const Task task = parseTask("[[case]]\nname = \"a\"\nmax_instructions = 3\n", "t.toml");
        QVERIFY(task.title.empty());
        QCOMPARE(task.cases.front().maxInstructions, std::optional<int>(3));
    }

    // An expected message is matched against the machine's single-byte texts.
    void latin1Message() {
        // The file holds é as the two UTF-8 bytes C3 A9; the stored text holds it as the single
        // byte E9.
        const Task task =
            parseTask("[[case]]\nname = \"a\"\nexpect = { message = \"caf\xc3\xa9\" }\n", "t.toml");
        QCOMPARE(task.cases.front().message, std::optional<WordText>("caf\xe9"));
    }

    // What a case is worth and whether a learner sees it.
    void pointsAndHidden_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("neither: one point, shown") << QByteArray() << 1 << false;
        QTest::newRow("points") << QByteArray("points = 5\n") << 5 << false;
        QTest::newRow("hidden") << QByteArray("hidden = true\n") << 1 << true;
        QTest::newRow("shown, said so") << QByteArray("hidden = false\n") << 1 << false;
        // 1000 is the upper limit itself; 1001 is refused in errors_data().
        QTest::newRow("both, most points")
            << QByteArray("points = 1000\nhidden = true\n") << 1000 << true;
    }
    void pointsAndHidden() {
        QFETCH(QByteArray, keys);
        QFETCH(int, points);
        QFETCH(bool, hidden);
        // The keys come last so that they fall into the [[case]] table still open there.
        // max_instructions keeps the case from being refused as one that expects nothing.
        const QByteArray text = "[[case]]\nname = \"a\"\nmax_instructions = 1\n" + keys;
        const Task task = parseTask(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())), "t.toml");
        QCOMPARE(task.cases.front().points, points);
        QCOMPARE(task.cases.front().hidden, hidden);
    }

    // Text that TOML allows nowhere and that toml++ 3.3.0 cannot be given safely: reported at
    // its place as every other mistake, and a mistake on an earlier line still comes first.
    void unsafeText_data() {
        // The columns must keep the names and types that errors() fetches, since unsafeText()
        // hands its rows to that function.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("U+FE7F alone")
            << QByteArray("\xef\xb9\xbf")
            << "t.toml:1:1: U+FE7F outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+00A1 before a header")
            << QByteArray("\xc2\xa1[[case]]\n")
            << "t.toml:1:1: U+00A1 outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+0499 after a text")
            << QByteArray("[[case]]\nname = \"a\"\xd2\x99\n")
            << "t.toml:2:11: U+0499 outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+2C5E before a value, columns in characters")
            << QByteArray("[[case]]\nname = \"\xc3\xa9\" # \xc3\xa9\nm =\xe2\xb1\x9e\"a\"\n")
            << "t.toml:3:4: U+2C5E outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+3057 before a key")
            << QByteArray("[[case]]\n\xe3\x81\x97name = \"a\"\n")
            << "t.toml:2:1: U+3057 outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+FB26 after a header")
            << QByteArray("[[case]]\xef\xac\xa6\n")
            << "t.toml:1:9: U+FB26 outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("U+FEFE after a number")
            << QByteArray("[[case]]\nname = \"a\"\nmax_instructions = 1 \xef\xbb\xbe\n")
            << "t.toml:3:22: U+FEFE outside quotes and comments, where TOML takes only ASCII";
        // The quote follows a digit directly and so starts no text. If it were taken for an
        // opening quote, the character behind it would wrongly count as quoted.
        QTest::newRow("a quote within a number opens no text")
            << QByteArray("[[case]]\nname = \"a\"\nmax_instructions = 1\"\xef\xbb\xbe\n")
            << "t.toml:3:22: U+FEFE outside quotes and comments, where TOML takes only ASCII";
        QTest::newRow("nor after a dot in a number")
            << QByteArray("title = 1.\"\xc3\xa9\"\n")
            << "t.toml:1:12: U+00E9 outside quotes and comments, where TOML takes only ASCII";
        // The inner bracket belongs to the broken number "1[", not to a nested list, so the quote
        // after it opens nothing either.
        QTest::newRow("nor after a bracket in a number")
            << QByteArray("title = [1[\"\xc3\xa9\"]]\n")
            << "t.toml:1:13: U+00E9 outside quotes and comments, where TOML takes only ASCII";
        // The byte FC occurs in no valid UTF-8, so there is no code point to name and the message
        // gives the byte instead.
        QTest::newRow("a byte that is not UTF-8")
            << QByteArray("title = \"T\"\n\xfc")
            << "t.toml:2:1: byte 0xFC (not UTF-8) outside quotes and comments, where TOML takes "
               "only ASCII";
        // The mark takes no column: the blank is column 1 and U+00A0 column 2.
        QTest::newRow("the byte order mark is no column")
            << QByteArray("\xef\xbb\xbf \xc2\xa0")
            << "t.toml:1:2: U+00A0 outside quotes and comments, where TOML takes only ASCII";
        // The place given is where the name should have begun, one past the bracket here and two
        // past in the next row.
        QTest::newRow("[=") << QByteArray("[=")
                            << "t.toml:1:2: a table name must follow \"[\", such as [[case]]";
        QTest::newRow("[[:") << QByteArray("[[:")
                             << "t.toml:1:3: a table name must follow \"[[\", such as [[case]]";
        // Blanks after the brackets are skipped, so the place is the end of the line: two blanks,
        // two brackets and one blank put it in column 6.
        QTest::newRow("a header broken off")
            << QByteArray("title = \"T\"\n  [[ \n")
            << "t.toml:2:6: a table name must follow \"[[\", such as [[case]]";
        QTest::newRow("three brackets")
            << QByteArray("[[ [case]]\n")
            << "t.toml:1:4: a table name must follow \"[[\", such as [[case]]";
        // The place is that of the brace that cannot close the list, not of the list's opening
        // bracket.
        QTest::newRow("} in a list")
            << QByteArray("[[case]]\nname = \"a\"\nexpect = { changed = [5, } }\n")
            << "t.toml:3:26: \"}\" in a list, which ends with \"]\"";
        // A backslash at a line's end swallows the break and the blanks that follow, so é is the
        // first character after the skipped part even though two blanks precede it.
        QTest::newRow("U+00E9 after a line-ending backslash")
            << QByteArray("[[case]]\nname = \"\"\"a \\\n  \xc3\xa9\"\"\"\n")
            << "t.toml:3:3: U+00E9 right after a line-ending backslash: write it as \\u00E9";
        QTest::newRow("U+1F600 after a line-ending backslash")
            << QByteArray("title = \"\"\"\\\r\n\xf0\x9f\x98\x80\"\"\"")
            << "t.toml:2:1: U+1F600 right after a line-ending backslash: write it as "
               "\\U0001F600";
        // No line break comes between the backslash and the character here, yet the blanks are
        // enough for the same message. The tab counts as one column.
        QTest::newRow("U+00A1 after a backslash and blanks")
            << QByteArray("title = \"\"\"\\ \t\xc2\xa1\n\"\"\"")
            << "t.toml:1:15: U+00A1 right after a line-ending backslash: write it as \\u00A1";
        // With nothing in between, the backslash would have to form an escape with the character,
        // hence the different wording.
        QTest::newRow("U+3001 after a backslash")
            << QByteArray("title = \"\"\"\\\xe3\x80\x81\"\"\"")
            << "t.toml:1:13: U+3001 after a backslash, which makes no escape of it";
        // In the rows named "passed on" the early check has to let the text through, and the
        // message comes from a later step: here the quoted key is read and then found unknown.
        QTest::newRow("passed on: a quoted key")
            << QByteArray("\"\xc2\xa1\" = 1\n")
            << "t.toml:1:1: unknown key \"\xc2\xa1\" (a task has \"title\", \"feedback\" and "
               "[[case]] tables)";
        // The brace stands in a comment, so it must not be taken for one that closes the list
        // wrongly. What remains is a title that is a list.
        QTest::newRow("passed on: a list with a comment")
            << QByteArray("title = [ # }\xc2\xa1\n 1 ]\n")
            << "t.toml:1:9: \"title\" must be a text in quotes";
        QTest::newRow("an earlier mistake first")
            << QByteArray("title = 'it's'\n\xef\xb9\xbf")
            << "t.toml:1:13: Error while parsing key-value pair: expected a comment or "
               "whitespace, saw 's'";
    }
    // QFETCH inside errors() reads the row that is running now, which here comes from
    // unsafeText_data().
    void unsafeText() { errors(); }

    // Where toml++ is safe, characters outside ASCII stay where TOML allows them.
    void outsideAsciiWhereAllowed_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbftitle = \"T\"\n") << "T";
        QTest::newRow("comments") << QByteArray(
                                         "# \xef\xb9\xbf \xc2\xa1\ntitle = \"T\" # \xc2\xa1\n")
                                  << "T";
        // The escaped quote does not end the text, so the character after it is still inside.
        QTest::newRow("a text") << QByteArray("title = \"\xef\xb9\xbf\\\"\xc2\xa1\"\n")
                                << QString::fromUtf8("\xef\xb9\xbf\"\xc2\xa1");
        // In single quotes a backslash is an ordinary character and stays in the title.
        QTest::newRow("a literal text")
            << QByteArray("title = '\\\xc2\xa1'\n") << QString::fromUtf8("\\\xc2\xa1");
        // The break right after the opening quotes is dropped, and the backslash removes the next
        // break with the two blanks before "b". Of the five quotes at the end, two belong to the
        // text and three close it.
        QTest::newRow("a multi-line text")
            << QByteArray("title = \"\"\"\n\xc2\xa1 \\\n  b\xc2\xa1\"\"\"\"\"\n")
            << QString::fromUtf8("\xc2\xa1 b\xc2\xa1\"\"");
        // A backslash at a line's end joins nothing in a literal text: both it and the break are
        // kept. Two of the five quotes are again part of the text.
        QTest::newRow("a multi-line literal text")
            << QByteArray("title = '''\\\n\xc2\xa1'''''\n") << QString::fromUtf8("\\\n\xc2\xa1''");
    }
    void outsideAsciiWhereAllowed() {
        QFETCH(QByteArray, text);
        QFETCH(QString, title);
        // A task without a case is refused, so a minimal one follows the title under test.
        const QByteArray task = text + "[[case]]\nname = \"a\"\nmax_instructions = 1\n";
        try {
            const Task read =
                parseTask(std::string_view(task.constData(), static_cast<std::size_t>(task.size())),
                          "t.toml");
            QCOMPARE(QString::fromStdString(read.title), title);
        } catch (const TaskError& e) {
            // Shows the parser's message; an exception that left the slot would not report it as a
            // plain failure of this row.
            QFAIL(e.what());
        }
    }

    void errors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray head = "title = \"T\"\n[[case]]\nname = \"a\"\n";
        // The wording after the place is toml++'s own, so another release of the library may
        // change it. The same goes for the next row.
        QTest::newRow("malformed: unterminated text")
            << QByteArray("[[case]]\nname = \"a\nexpect = { m5 = 1 }\n")
            << "t.toml:2:10: Error while parsing string: unescaped control characters other "
               "than TAB (U+0009) are explicitly prohibited";
        QTest::newRow("malformed: missing value")
            << QByteArray("[[case]]\nname =\n")
            << "t.toml:2:7: Error while parsing key-value pair: expected value, saw '\\n'";
        QTest::newRow("unknown top-level key")
            << QByteArray("titel = \"T\"\n[[case]]\nname = \"a\"\nmax_instructions = 1\n")
            << "t.toml:1:1: unknown key \"titel\" (a task has \"title\", \"feedback\" and [[case]] "
               "tables)";
        QTest::newRow("cases spelled [[cases]]") << QByteArray("[[cases]]\nname = \"a\"\n")
                                                 << "t.toml:1:3: unknown key \"cases\" (a task has "
                                                    "\"title\", \"feedback\" and [[case]] tables)";
        // Nothing in the file is at fault by itself, so the message points to its start.
        QTest::newRow("no case at all")
            << QByteArray("title = \"T\"\n") << "t.toml:1:1: the task has no [[case]]";
        QTest::newRow("case as a plain table") << QByteArray("[case]\nname = \"a\"\n")
                                               << "t.toml:1:1: \"case\" must be [[case]] tables";
        QTest::newRow("title not a text") << QByteArray("title = 3\n[[case]]\nname = \"a\"\n")
                                          << "t.toml:1:9: \"title\" must be a text in quotes";
        // A missing key has no place of its own, so the header of its case is given.
        QTest::newRow("missing name") << QByteArray("[[case]]\nexpect = { m5 = 1 }\n")
                                      << "t.toml:1:1: a [[case]] without \"name\"";
        QTest::newRow("empty name") << QByteArray("[[case]]\nname = \"\"\nexpect = { m5 = 1 }\n")
                                    << "t.toml:2:8: \"name\" is empty";
        // The second name is the one reported: the head fills three lines, "expect" the fourth,
        // the new header the fifth, and the repeated value starts in column 8 of the sixth.
        QTest::newRow("two cases of one name")
            << head + "expect = { m5 = 1 }\n[[case]]\nname = \"a\"\nexpect = { m5 = 2 }\n"
            << "t.toml:6:8: a second case named \"a\"";
        QTest::newRow("unknown key in a case")
            << head + "expct = { m5 = 1 }\n"
            << "t.toml:4:1: unknown key \"expct\" in case \"a\" (a case has name, set, expect, "
               "max_instructions, points, hidden)";
        // Setting cells is preparation, not a check. Such a case could never fail, so it is
        // refused, and the place is its header.
        QTest::newRow("a case that expects nothing")
            << head + "set = { m5 = 1 }\n"
            << "t.toml:2:1: case \"a\" expects nothing: give \"expect\" or \"max_instructions\"";
        QTest::newRow("an empty expect is nothing either")
            << head + "expect = {}\n"
            << "t.toml:2:1: case \"a\" expects nothing: give \"expect\" or \"max_instructions\"";
        QTest::newRow("set not a table")
            << head + "set = 3\nexpect = { m5 = 1 }\n"
            << "t.toml:4:7: \"set\" in case \"a\" must be a table such as { m6 = 3 }";
        // Registers can be expected but not set, so the message lists the cells alone.
        QTest::newRow("set of a register")
            << head + "set = { accu1 = 3 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:9: unknown cell \"accu1\" in \"set\" in case \"a\" (the cells are m0 to "
               "m7)";
        QTest::newRow("set of cell 8")
            << head + "set = { m8 = 3 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:9: unknown cell \"m8\" in \"set\" in case \"a\" (the cells are m0 to m7)";
        // 256 is the first number that does not fit into eight bits.
        QTest::newRow("set value above 255")
            << head + "set = { m6 = 256 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:14: value 256 for \"m6\" in case \"a\" is out of range (0 to 255)";
        QTest::newRow("set value below 0")
            << head + "set = { m6 = -1 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:14: value -1 for \"m6\" in case \"a\" is out of range (0 to 255)";
        QTest::newRow("set word of seven characters")
            << head + "set = { m6 = \"0000011\" }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:14: \"0000011\" for \"m6\" in case \"a\" is not a word of eight 0 and 1 "
               "characters";
        QTest::newRow("set word with a letter")
            << head + "set = { m6 = \"0000001l\" }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:14: \"0000001l\" for \"m6\" in case \"a\" is not a word of eight 0 and 1 "
               "characters";
        // 3.0 is refused although its value is whole: the type of the TOML value decides.
        QTest::newRow("set value a fraction")
            << head + "set = { m6 = 3.0 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:14: \"m6\" in case \"a\" must be a number 0 to 255 or a word such as "
               "\"00000011\"";
        QTest::newRow("unknown expectation")
            << head + "expect = { acc1 = 3 }\n"
            << "t.toml:4:12: unknown key \"acc1\" in \"expect\" in case \"a\" (expect takes m0 to "
               "m7, mar, pc, cir, cu, mrb, mwb, accu1, accu2, end, message, changed)";
        QTest::newRow("keys are case-sensitive")
            << head + "expect = { M5 = 3 }\n"
            << "t.toml:4:12: unknown key \"M5\" in \"expect\" in case \"a\" (expect takes m0 to "
               "m7, mar, pc, cir, cu, mrb, mwb, accu1, accu2, end, message, changed)";
        QTest::newRow("expected register out of range")
            << head + "expect = { pc = 1000 }\n"
            << "t.toml:4:17: value 1000 for \"pc\" in case \"a\" is out of range (0 to 255)";
        QTest::newRow("unknown end")
            << head + "expect = { end = \"stopped\" }\n"
            << "t.toml:4:18: \"stopped\" for \"end\" in case \"a\" is none of \"stop\", \"end\", "
               "\"crash\", \"divzero\"";
        QTest::newRow("end not a text") << head + "expect = { end = 1 }\n"
                                        << "t.toml:4:18: \"end\" must be a text in quotes";
        QTest::newRow("message not a text") << head + "expect = { message = true }\n"
                                            << "t.toml:4:22: \"message\" must be a text in quotes";
        // The euro sign is U+20AC, above the last single-byte character U+00FF, so it cannot be
        // converted as é is in latin1Message().
        QTest::newRow("message a machine cannot hold")
            << head + "expect = { message = \"\xe2\x82\xac\" }\n"
            << "t.toml:4:22: \"\xe2\x82\xac\" for \"message\" in case \"a\" holds a character no "
               "machine text can hold";
        QTest::newRow("changed not a list")
            << head + "expect = { changed = 5 }\n"
            << "t.toml:4:22: \"changed\" in case \"a\" must be a list of cells such as [5]";
        // The place is that of the element, not of the list: 5 stands in column 23 and 8 in column
        // 26.
        QTest::newRow("changed names cell 8")
            << head + "expect = { changed = [5, 8] }\n"
            << "t.toml:4:26: value 8 for \"changed\" in case \"a\" is out of range (0 to 7)";
        // A repeated cell is an error and is not quietly merged; the place is that of the second
        // mention.
        QTest::newRow("changed names a cell twice")
            << head + "expect = { changed = [5, 5] }\n"
            << "t.toml:4:26: cell 5 twice in \"changed\" in case \"a\"";
        QTest::newRow("max_instructions of 0")
            << head + "max_instructions = 0\n"
            << "t.toml:4:20: value 0 for \"max_instructions\" in case \"a\" is out of range (1 "
               "to 1000000)";
        QTest::newRow("points of 0")
            << head + "max_instructions = 1\npoints = 0\n"
            << "t.toml:5:10: value 0 for \"points\" in case \"a\" is out of range (1 to 1000)";
        QTest::newRow("negative points")
            << head + "max_instructions = 1\npoints = -2\n"
            << "t.toml:5:10: value -2 for \"points\" in case \"a\" is out of range (1 to 1000)";
        QTest::newRow("points above 1000")
            << head + "max_instructions = 1\npoints = 1001\n"
            << "t.toml:5:10: value 1001 for \"points\" in case \"a\" is out of range (1 to 1000)";
        // A wrong type gets a message of its own and is not reported as out of range, although 1.5
        // lies between 1 and 1000.
        QTest::newRow("points a fraction")
            << head + "max_instructions = 1\npoints = 1.5\n"
            << "t.toml:5:10: \"points\" in case \"a\" must be a whole number";
        QTest::newRow("points as text")
            << head + "max_instructions = 1\npoints = \"2\"\n"
            << "t.toml:5:10: \"points\" in case \"a\" must be a whole number";
        QTest::newRow("hidden as text")
            << head + "max_instructions = 1\nhidden = \"true\"\n"
            << "t.toml:5:10: \"hidden\" in case \"a\" must be true or false";
        // Numbers are not turned into truth values, so 1 does not mean hidden.
        QTest::newRow("hidden as a number")
            << head + "max_instructions = 1\nhidden = 1\n"
            << "t.toml:5:10: \"hidden\" in case \"a\" must be true or false";
        // Like "set", points say nothing about what the program should do, so the case is refused
        // at its header.
        QTest::newRow("points alone expect nothing")
            << head + "points = 2\n"
            << "t.toml:2:1: case \"a\" expects nothing: give \"expect\" or \"max_instructions\"";
        QTest::newRow("max_instructions as text")
            << head + "max_instructions = \"10\"\n"
            << "t.toml:4:20: \"max_instructions\" in case \"a\" must be a whole number";
    }
    void errors() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            parseTask(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      "t.toml");
            // Reached when parseTask returns normally; without it a mistake that the parser
            // accepts would pass the test.
            QFAIL("the task was accepted");
        } catch (const TaskError& e) {
            // Compares the whole message. It is decoded as UTF-8 because it can quote characters
            // from the task.
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void fileErrors() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.toml");
        try {
            readTask(missing);
            QFAIL("a missing task file was read");
        } catch (const TaskError& e) {
            // This message starts with the path and adds the system's reason, unlike the one for
            // things that are not files, tested below.
            QCOMPARE(QString::fromUtf8(e.what()),
                     missing + ": cannot open the task file (No such file or directory)");
        }
        const QString big = dir.filePath("big.toml");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte above the limit. A run of # is a single valid comment, so the syntax gives no
        // cause for complaint and the size has to be what is refused.
        file.write(QByteArray(taskFileCapacity + 1, '#'));
        // Closing writes out what is still buffered, so that readTask meets the full size.
        file.close();
        try {
            readTask(big);
            QFAIL("an oversized task file was read");
        } catch (const TaskError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     big + ": the task file is larger than 1048576 bytes");
        }
    }

    // A FIFO would hold the checker until a writer came and a device might never end: both are
    // refused unopened, as a file that cannot be read.
    void refusesAnythingButAFile_data() {
        QTest::addColumn<QString>("source"); // %1: the test's folder
        QTest::newRow("a FIFO") << "%1/task.toml";
        QTest::newRow("a device") << "/dev/zero";
        QTest::newRow("a folder") << "%1";
    }
    void refusesAnythingButAFile() {
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("task.toml");
        // The FIFO is made for every row, though only the first row reads from it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A reader that opens the FIFO all the same reads this task and ends, failing the test.
        const FifoWriter writer(fifo, "[[case]]\nname = \"a\"\n");
        // Replaced by hand and not with arg(), which would warn about "/dev/zero" because it has
        // no %1. That path stays as it is.
        const QString path = QString(source).replace(QLatin1String("%1"), dir.path());
        try {
            readTask(path);
            QFAIL("the task was read");
        } catch (const TaskError& e) {
            // All three sources must give this one message, whatever kind of thing the path names.
            QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + path);
        }
    }
};

// As these tests need no window, a core application is enough; the .moc include below supplies the
// meta-object code for the class above.
QTEST_GUILESS_MAIN(TestTaskFile)
#include "test_taskfile.moc"
