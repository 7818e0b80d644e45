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

class TestTaskFile : public QObject {
    Q_OBJECT

private slots:
    void fullCase() {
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
        QCOMPARE(c.presets[6], std::optional<WordText>("00000011"));
        QCOMPARE(c.presets[7], std::optional<WordText>("00000100"));
        QVERIFY(!c.presets[5]);
        QCOMPARE(c.cells[5], std::optional<WordText>("00000111"));
        QCOMPARE(c.registers[static_cast<std::size_t>(Register::accu1)],
                 std::optional<WordText>("00000111"));
        QVERIFY(!c.registers[static_cast<std::size_t>(Register::accu2)]);
        QCOMPARE(c.end, std::optional<RunEnd>(RunEnd::crash));
        QCOMPARE(c.message, std::optional<WordText>("Memory address out of range!"));
        QCOMPARE(c.changed, std::optional<std::vector<int>>({5, 6}));
        QCOMPARE(c.maxInstructions, std::optional<int>(10));
        QCOMPARE(task.cases[1].message, std::optional<WordText>(""));
        QCOMPARE(task.cases[1].end, std::optional<RunEnd>(RunEnd::divisionError));
        QVERIFY(!task.cases[1].maxInstructions);
    }

    void noTitle() {
        const Task task = parseTask("[[case]]\nname = \"a\"\nmax_instructions = 3\n", "t.toml");
        QVERIFY(task.title.empty());
        QCOMPARE(task.cases.front().maxInstructions, std::optional<int>(3));
    }

    // An expected message is matched against the machine's single-byte texts.
    void latin1Message() {
        const Task task =
            parseTask("[[case]]\nname = \"a\"\nexpect = { message = \"caf\xc3\xa9\" }\n", "t.toml");
        QCOMPARE(task.cases.front().message, std::optional<WordText>("caf\xe9"));
    }

    void errors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray head = "title = \"T\"\n[[case]]\nname = \"a\"\n";
        QTest::newRow("malformed: unterminated text")
            << QByteArray("[[case]]\nname = \"a\nexpect = { m5 = 1 }\n")
            << "t.toml:2:10: Error while parsing string: unescaped control characters other "
               "than TAB (U+0009) are explicitly prohibited";
        QTest::newRow("malformed: missing value")
            << QByteArray("[[case]]\nname =\n")
            << "t.toml:2:7: Error while parsing key-value pair: expected value, saw '\\n'";
        QTest::newRow("unknown top-level key")
            << QByteArray("titel = \"T\"\n[[case]]\nname = \"a\"\nmax_instructions = 1\n")
            << "t.toml:1:1: unknown key \"titel\" (a task has \"title\" and [[case]] tables)";
        QTest::newRow("cases spelled [[cases]]")
            << QByteArray("[[cases]]\nname = \"a\"\n")
            << "t.toml:1:3: unknown key \"cases\" (a task has \"title\" and [[case]] tables)";
        QTest::newRow("no case at all")
            << QByteArray("title = \"T\"\n") << "t.toml:1:1: the task has no [[case]]";
        QTest::newRow("case as a plain table") << QByteArray("[case]\nname = \"a\"\n")
                                               << "t.toml:1:1: \"case\" must be [[case]] tables";
        QTest::newRow("title not a text") << QByteArray("title = 3\n[[case]]\nname = \"a\"\n")
                                          << "t.toml:1:9: \"title\" must be a text in quotes";
        QTest::newRow("missing name") << QByteArray("[[case]]\nexpect = { m5 = 1 }\n")
                                      << "t.toml:1:1: a [[case]] without \"name\"";
        QTest::newRow("empty name") << QByteArray("[[case]]\nname = \"\"\nexpect = { m5 = 1 }\n")
                                    << "t.toml:2:8: \"name\" is empty";
        QTest::newRow("two cases of one name")
            << head + "expect = { m5 = 1 }\n[[case]]\nname = \"a\"\nexpect = { m5 = 2 }\n"
            << "t.toml:6:8: a second case named \"a\"";
        QTest::newRow("unknown key in a case")
            << head + "expct = { m5 = 1 }\n"
            << "t.toml:4:1: unknown key \"expct\" in case \"a\" (a case has name, set, expect, "
               "max_instructions)";
        QTest::newRow("a case that expects nothing")
            << head + "set = { m5 = 1 }\n"
            << "t.toml:2:1: case \"a\" expects nothing: give \"expect\" or \"max_instructions\"";
        QTest::newRow("an empty expect is nothing either")
            << head + "expect = {}\n"
            << "t.toml:2:1: case \"a\" expects nothing: give \"expect\" or \"max_instructions\"";
        QTest::newRow("set not a table")
            << head + "set = 3\nexpect = { m5 = 1 }\n"
            << "t.toml:4:7: \"set\" in case \"a\" must be a table such as { m6 = 3 }";
        QTest::newRow("set of a register")
            << head + "set = { accu1 = 3 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:9: unknown cell \"accu1\" in \"set\" in case \"a\" (the cells are m0 to "
               "m7)";
        QTest::newRow("set of cell 8")
            << head + "set = { m8 = 3 }\nexpect = { m5 = 1 }\n"
            << "t.toml:4:9: unknown cell \"m8\" in \"set\" in case \"a\" (the cells are m0 to m7)";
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
        QTest::newRow("message a machine cannot hold")
            << head + "expect = { message = \"\xe2\x82\xac\" }\n"
            << "t.toml:4:22: \"\xe2\x82\xac\" for \"message\" in case \"a\" holds a character no "
               "machine text can hold";
        QTest::newRow("changed not a list")
            << head + "expect = { changed = 5 }\n"
            << "t.toml:4:22: \"changed\" in case \"a\" must be a list of cells such as [5]";
        QTest::newRow("changed names cell 8")
            << head + "expect = { changed = [5, 8] }\n"
            << "t.toml:4:26: value 8 for \"changed\" in case \"a\" is out of range (0 to 7)";
        QTest::newRow("changed names a cell twice")
            << head + "expect = { changed = [5, 5] }\n"
            << "t.toml:4:26: cell 5 twice in \"changed\" in case \"a\"";
        QTest::newRow("max_instructions of 0")
            << head + "max_instructions = 0\n"
            << "t.toml:4:20: value 0 for \"max_instructions\" in case \"a\" is out of range (1 "
               "to 1000000)";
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
            QFAIL("the task was accepted");
        } catch (const TaskError& e) {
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
            QCOMPARE(QString::fromUtf8(e.what()),
                     missing + ": cannot open the task file (No such file or directory)");
        }
        const QString big = dir.filePath("big.toml");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(taskFileCapacity + 1, '#'));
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
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A reader that opens the FIFO all the same reads this task and ends, failing the test.
        const FifoWriter writer(fifo, "[[case]]\nname = \"a\"\n");
        const QString path = QString(source).replace(QLatin1String("%1"), dir.path());
        try {
            readTask(path);
            QFAIL("the task was read");
        } catch (const TaskError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + path);
        }
    }
};

QTEST_GUILESS_MAIN(TestTaskFile)
#include "test_taskfile.moc"
