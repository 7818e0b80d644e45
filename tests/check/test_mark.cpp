// Marking one run against one case: each kind of failure in the teacher's words, and a program
// file that cannot be used failing every case with its message.
#include "check/mark.h"
#include "check/report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrix;

namespace {

// The adding program of the manual: m5 = m6 + m7, then STOP.
const ProgramCells adding{"00000110", "00010111", "00100101", "11110000",
                          "00000000", "00000000", "00000011", "00000100"};

TaskCase caseFrom(const QByteArray& body) {
    const QByteArray text = "[[case]]\nname = \"c\"\n" + body;
    return parseTask(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     "t.toml")
        .cases.front();
}

ProgramCells cellsOf(const QStringList& texts) {
    ProgramCells cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = texts.at(i).toLatin1().toStdString();
    }
    return cells;
}

QStringList asList(const std::vector<std::string>& reasons) {
    QStringList list;
    for (const std::string& reason : reasons) {
        list << QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    }
    return list;
}

} // namespace

class TestMark : public QObject {
    Q_OBJECT

private slots:
    void reasons_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QStringList>("reasons");
        QStringList add;
        for (const std::string& cell : adding) {
            add << QString::fromStdString(cell);
        }
        QTest::newRow("passes") << add
                                << QByteArray(
                                       "expect = { m5 = 7, end = \"stop\", changed = [5] }\n")
                                << QStringList();
        QTest::newRow("a word given as text passes")
            << add << QByteArray("expect = { accu1 = \"00000111\", pc = 4 }\n") << QStringList();
        QTest::newRow("presets go over the program's cells")
            << add << QByteArray("set = { m6 = 10, m7 = \"00010100\" }\nexpect = { m5 = 30 }\n")
            << QStringList();
        QTest::newRow("wrong cell") << add << QByteArray("expect = { m5 = 8 }\n")
                                    << QStringList{"m5: expected 00001000 (8), got 00000111 (7)"};
        QTest::newRow("wrong register")
            << add << QByteArray("expect = { accu2 = 3 }\n")
            << QStringList{"accu2: expected 00000011 (3), got 00000100 (4)"};
        QTest::newRow("a cell text that is no word is quoted")
            << QStringList{"11110000", "", "", "", "", "", "", "ab\t"}
            << QByteArray("expect = { m7 = 0, m6 = 0 }\n")
            << QStringList{"m6: expected 00000000 (0), got \"\"",
                           "m7: expected 00000000 (0), got \"ab\\t\""};
        QTest::newRow("crash where a stop was expected")
            << QStringList{"00001000", "", "", "", "", "", "", ""}
            << QByteArray("expect = { end = \"stop\" }\n")
            << QStringList{"end: expected stop, got crash (Memory address out of range!)"};
        QTest::newRow("division by zero where the end of the store was expected")
            << QStringList{"01010111", "", "", "", "", "", "", "00000000"}
            << QByteArray("expect = { end = \"end\" }\n")
            << QStringList{"end: expected end, got divzero (Division by zero)"};
        QTest::newRow("stop where a crash was expected")
            << add << QByteArray("expect = { end = \"crash\" }\n")
            << QStringList{"end: expected crash, got stop"};
        QTest::newRow("a message where none was expected")
            << QStringList{"10010000", "", "", "", "", "", "", ""}
            << QByteArray("expect = { message = \"\" }\n")
            << QStringList{"message: expected none, got \"Your program has entered infinite "
                           "iteration! Please add a stop command!\""};
        QTest::newRow("no message where one was expected")
            << add << QByteArray("expect = { message = \"Division by zero\" }\n")
            << QStringList{"message: expected \"Division by zero\", got none"};
        QTest::newRow("changed cells differ")
            << add << QByteArray("expect = { changed = [5, 6] }\n")
            << QStringList{"changed: expected [5, 6], got [5]"};
        QTest::newRow("nothing changed where a change was expected")
            << QStringList(8, "00000000") << QByteArray("expect = { changed = [0] }\n")
            << QStringList{"changed: expected [0], got []"};
        QTest::newRow("too many instructions") << add << QByteArray("max_instructions = 3\n")
                                               << QStringList{"used 4 instructions, at most 3"};
        QTest::newRow("exactly the most instructions passes")
            << add << QByteArray("max_instructions = 4\n") << QStringList();
        QTest::newRow("every reason, in a fixed order")
            << add
            << QByteArray("max_instructions = 1\nexpect = { changed = [], accu1 = 0, m0 = 0, "
                          "message = \"x\", end = \"end\" }\n")
            << QStringList{"end: expected end, got stop",
                           "message: expected \"x\", got none",
                           "m0: expected 00000000 (0), got 00000110 (6)",
                           "accu1: expected 00000000 (0), got 00000111 (7)",
                           "changed: expected [], got [5]",
                           "used 4 instructions, at most 1"};
    }
    void reasons() {
        QFETCH(QStringList, program);
        QFETCH(QByteArray, task);
        QFETCH(QStringList, reasons);
        const TaskCase c = caseFrom(task);
        QCOMPARE(asList(failures(c, runCells(cellsOf(program), c.presets))), reasons);
    }

    // Presets of one case never reach the next: every case runs on a fresh machine.
    void casesStartAfresh() {
        QTemporaryDir dir;
        const QString path = dir.filePath("ADD.KXP");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Kestrix : CPU : MS Contents\r\n1\r\n00000110\r\n00010111\r\n00100101\r\n"
                   "11110000\r\n00000000\r\n00000000\r\n00000011\r\n00000100");
        file.close();
        const QByteArray text = "[[case]]\nname = \"ten\"\nset = { m6 = 10 }\nexpect = { m5 = 14 "
                                "}\n[[case]]\nname = \"own\"\nexpect = { m5 = 7, accu2 = 4 }\n";
        const Task task = parseTask(text.toStdString(), "t.toml");
        const ProgramResult result = markProgram(path, task);
        QVERIFY(result.error.empty());
        QCOMPARE(result.program, path.toStdString());
        QCOMPARE(result.cases.size(), std::size_t{2});
        QVERIFY(result.cases[0].passed());
        QVERIFY(result.cases[1].passed());
    }

    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");    // %1: the path
        QTest::newRow("missing") << QByteArray() << "Cannot open file %1";
        QTest::newRow("another version")
            << QByteArray("Kestrix : CPU : MS Contents\r\n2\r\n00000000")
            << "This program was made with a different version of Kestrix : CPU. It cannot be "
               "loaded.";
    }
    void unusableFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("P.KXP");
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const Task task = parseTask("[[case]]\nname = \"a\"\nexpect = { m5 = 7 }\n[[case]]\nname "
                                    "= \"b\"\nmax_instructions = 9\n",
                                    "t.toml");
        const ProgramResult result = markProgram(path, task);
        const QString expected = message.contains("%1") ? message.arg(path) : message;
        QCOMPARE(QString::fromStdString(result.error), expected);
        QCOMPARE(result.cases.size(), std::size_t{2});
        for (const CaseResult& c : result.cases) {
            QCOMPARE(asList(c.reasons), QStringList{expected});
        }
    }

    // A folder gives its .kxp files in any case of the extension, in path order, and a link to
    // a file that has gone; other files are passed over.
    void folders() {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("b/inner"));
        for (const char* name : {"b/inner/z.kxp", "b/A.KXP", "a.Kxp", "notes.txt", "kxp"}) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("gone.kxp")));
        const QString argument = dir.path();
        const std::vector<QString> found = collectPrograms({&argument, 1});
        const std::vector<QString> expected{root.filePath("a.Kxp"), root.filePath("b/A.KXP"),
                                            root.filePath("b/inner/z.kxp"),
                                            root.filePath("gone.kxp")};
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestMark)
#include "test_mark.moc"
