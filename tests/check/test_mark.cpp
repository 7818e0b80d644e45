// Marking one run against one case: each kind of failure in the teacher's words, and a program
// file that cannot be used as a result of its own, with its message and no cases.
#include "bytesfolder.h"
#include "check/mark.h"
#include "check/report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrix;

namespace {

// The adding program of the manual: m5 = m6 + m7, then STOP.
const ProgramCells adding{"00000110", "00010111", "00100101", "11110000",
                          "00000000", "00000000", "00000011", "00000100"};

// The body follows the name, so it may hold any keys of a case, with or without "expect". The case
// is copied out before the temporary task it belongs to is destroyed.
TaskCase caseFrom(const QByteArray& body) {
    const QByteArray text = "[[case]]\nname = \"c\"\n" + body;
    return parseTask(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                     "t.toml")
        .cases.front();
}

// Needs cellCount texts, as QStringList::at takes valid indexes only. Latin-1 gives one byte for a
// character, so odd texts such as "ab\t" arrive unchanged.
ProgramCells cellsOf(const QStringList& texts) {
    ProgramCells cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = texts.at(i).toLatin1().toStdString();
    }
    return cells;
}

// As a QStringList, a mismatch is reported by QCOMPARE with the index and the two texts that
// differ.
QStringList asList(const std::vector<std::string>& reasons) {
    QStringList list;
    for (const std::string& reason : reasons) {
        list << QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
    }
    return list;
}

} // namespace

// The data slots fill the rows for the test slots they are named after. There are no data members:
// tests that need files make a temporary folder of their own, which is removed when they end.
class TestMark : public QObject {
    Q_OBJECT

private slots:
    void reasons_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QStringList>("reasons");
        QStringList add;
        // The shared program becomes a column value here. Its own m6 and m7 hold 3 and 4, so rows
        // without "set" work out 3 + 4 = 7.
        for (const std::string& cell : adding) {
            add << QString::fromStdString(cell);
        }
        QTest::newRow("passes") << add
                                << QByteArray(
                                       "expect = { m5 = 7, end = \"stop\", changed = [5] }\n")
                                << QStringList();
        // 00000111 is 7, so the sum can be given as a word or as a number. STOP sits in cell 3,
        // and pc is left one past it, at 4.
        QTest::newRow("a word given as text passes")
            << add << QByteArray("expect = { accu1 = \"00000111\", pc = 4 }\n") << QStringList();
        // 10 and 00010100, which is 20, give 30; the program's own 3 and 4 would have given 7.
        QTest::newRow("presets go over the program's cells")
            << add << QByteArray("set = { m6 = 10, m7 = \"00010100\" }\nexpect = { m5 = 30 }\n")
            << QStringList();
        QTest::newRow("wrong cell") << add << QByteArray("expect = { m5 = 8 }\n")
                                    << QStringList{"m5: expected 00001000 (8), got 00000111 (7)"};
        // ACCU2 holds the 4 that ADD took from m7, not the 3 that was loaded.
        QTest::newRow("wrong register")
            << add << QByteArray("expect = { accu2 = 3 }\n")
            << QStringList{"accu2: expected 00000011 (3), got 00000100 (4)"};
        // An empty text does not pass for 0, although the case asks for 0. The reasons come in the
        // order of the cells, m6 before m7, whatever order the task names them in, and the tab is
        // shown as an escape.
        QTest::newRow("a cell text that is no word is quoted")
            << QStringList{"11110000", "", "", "", "", "", "", "ab\t"}
            << QByteArray("expect = { m7 = 0, m6 = 0 }\n")
            << QStringList{"m6: expected 00000000 (0), got \"\"",
                           "m7: expected 00000000 (0), got \"ab\\t\""};
        // The cells are m0 to m7, so LOAD 8 is the first address out of range. The machine's
        // message is added in brackets after the ending.
        QTest::newRow("crash where a stop was expected")
            << QStringList{"00001000", "", "", "", "", "", "", ""}
            << QByteArray("expect = { end = \"stop\" }\n")
            << QStringList{"end: expected stop, got crash (Memory address out of range!)"};
        // The program divides by m7, which is 0, in its very first instruction.
        QTest::newRow("division by zero where the end of the store was expected")
            << QStringList{"01010111", "", "", "", "", "", "", "00000000"}
            << QByteArray("expect = { end = \"end\" }\n")
            << QStringList{"end: expected end, got divzero (Division by zero)"};
        QTest::newRow("stop where a crash was expected")
            << add << QByteArray("expect = { end = \"crash\" }\n")
            << QStringList{"end: expected crash, got stop"};
        // An empty message in the task is a real expectation, that there be none, and differs from
        // leaving the key out. The program jumps to its own cell until the limit stops it.
        QTest::newRow("a message where none was expected")
            << QStringList{"10010000", "", "", "", "", "", "", ""}
            << QByteArray("expect = { message = \"\" }\n")
            << QStringList{"message: expected none, got \"Your program has entered infinite "
                           "iteration! Please add a stop command!\""};
        QTest::newRow("no message where one was expected")
            << add << QByteArray("expect = { message = \"Division by zero\" }\n")
            << QStringList{"message: expected \"Division by zero\", got none"};
        // m6 is read but keeps its 3; only m5 goes from 0 to 7.
        QTest::newRow("changed cells differ")
            << add << QByteArray("expect = { changed = [5, 6] }\n")
            << QStringList{"changed: expected [5, 6], got [5]"};
        // Eight times LOAD 0 reads m0 and writes no cell, so the list is empty. The run goes off
        // the end, but the case says nothing of the ending, and no reason is given for it.
        QTest::newRow("nothing changed where a change was expected")
            << QStringList(8, "00000000") << QByteArray("expect = { changed = [0] }\n")
            << QStringList{"changed: expected [0], got []"};
        // LOAD, ADD, STORE and STOP make 4: the STOP counts too.
        QTest::newRow("too many instructions") << add << QByteArray("max_instructions = 3\n")
                                               << QStringList{"used 4 instructions, at most 3"};
        // The limit is inclusive, so 4 instructions against a limit of 4 are no failure.
        QTest::newRow("exactly the most instructions passes")
            << add << QByteArray("max_instructions = 4\n") << QStringList();
        // The task names its keys in nearly the reverse order, which shows that the order of the
        // reasons is fixed: ending, message, cells, registers, changed cells, instructions. m0 is
        // read as a number here, so the text of LOAD 6 appears as 6.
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
        // The presets are given to the run and the expectations are judged afterwards on its
        // outcome; no file is involved.
        QCOMPARE(asList(failures(c, runCells(cellsOf(program), c.presets))), reasons);
    }

    // Presets of one case never reach the next: every case runs on a fresh machine.
    void casesStartAfresh() {
        QTemporaryDir dir;
        const QString path = dir.filePath("ADD.KXP");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The cells follow two heading lines, and the last one has no line end. The second heading
        // line matters: with 2 in place of 1 the file is refused, as unusableFiles() shows.
        file.write("Kestrix : CPU : MS Contents\r\n1\r\n00000110\r\n00010111\r\n00100101\r\n"
                   "11110000\r\n00000000\r\n00000000\r\n00000011\r\n00000100");
        file.close();
        // The first case gives 10 + 4 = 14. The second sets nothing, so it reaches 7 only if m6 is
        // back at the program's own 3; a preset left over would make it 14 again.
        const QByteArray text = "[[case]]\nname = \"ten\"\nset = { m6 = 10 }\nexpect = { m5 = 14 "
                                "}\n[[case]]\nname = \"own\"\nexpect = { m5 = 7, accu2 = 4 }\n";
        const Task task = parseTask(text.toStdString(), "t.toml");
        const ProgramResult result = markProgram({path.toStdString(), {}}, task);
        QVERIFY(result.error.empty());
        QCOMPARE(result.program, path.toStdString());
        // Checked before the indexing below: a failed QCOMPARE leaves the function, so a short
        // list is never read past its end.
        QCOMPARE(result.cases.size(), std::size_t{2});
        QVERIFY(result.cases[0].passed());
        QVERIFY(result.cases[1].passed());
    }

    // Every kind of entry that is no program file the checker can read: its message, no cases.
    // (A file or folder without read permission is no such entry for root, who reads it all
    // the same; the tests run as root.)
    void unusableFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // %1: the path
        // The path is not known until the test has made its folder, so the rows carry a
        // placeholder that unusableFiles() fills in.
        const QString cannotOpen = QStringLiteral("Cannot open file %1");
        QTest::newRow("missing") << "missing" << cannotOpen;
        QTest::newRow("another version")
            << "another version"
            << "This program was made with a different version of Kestrix : CPU. It cannot be "
               "loaded.";
        QTest::newRow("dead link") << "dead link" << cannotOpen;
        QTest::newRow("FIFO") << "FIFO" << cannotOpen;
        QTest::newRow("device") << "device" << cannotOpen;
        QTest::newRow("folder") << "folder" << cannotOpen;
    }
    void unusableFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const std::string path = dir.filePath("P.KXP").toStdString();
        // "missing" has no branch, as nothing is to be created for it.
        if (kind == "another version") {
            // The stream is a temporary, so the file is written and closed by the end of the
            // statement.
            std::ofstream(path) << "Kestrix : CPU : MS Contents\r\n2\r\n00000000";
        } else if (kind == "dead link") {
            QCOMPARE(::symlink("nowhere.KXP", path.c_str()), 0);
        } else if (kind == "FIFO") {
            // Opening a FIFO for reading normally waits for a writer, and none comes here. Marking
            // has to notice the kind of entry first, or the test would hang.
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else if (kind == "device") {
            // /dev/zero never comes to an end, so reading it whole would not finish. As it is
            // reached through a link, it is the kind of the target that counts.
            QCOMPARE(::symlink("/dev/zero", path.c_str()), 0);
        } else if (kind == "folder") {
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
        }
        // Two cases are given so that the empty result below shows that neither was marked.
        const Task task = parseTask("[[case]]\nname = \"a\"\nexpect = { m5 = 7 }\n[[case]]\nname "
                                    "= \"b\"\nmax_instructions = 9\n",
                                    "t.toml");
        const ProgramResult result = markProgram({path, {}}, task);
        // The version message has no placeholder, and QString::arg would warn about that, so it is
        // used as it stands.
        const QString expected =
            message.contains("%1") ? message.arg(QString::fromStdString(path)) : message;
        QCOMPARE(QString::fromStdString(result.error), expected);
        QCOMPARE(result.program, path);
        QVERIFY(result.cases.empty());
        // A file that cannot be used counts as a failure even though no case of it failed.
        QVERIFY(anyFailed({&result, 1}));
    }

    // A name in any bytes is read as the system gave it and shown readably: what is UTF-8 as it
    // is, any other byte as \xNN.
    void namesInAnyBytes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("m\xc3\xbcller.KXP") << QString("müller.KXP");
        QTest::newRow("Latin-1") << QByteArray("m\xfcller.KXP") << QString("m\\xFCller.KXP");
        // The literal is split because a hex escape takes in as many hex digits as follow, and the
        // b would become part of it.
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80"
                                                                "b.KXP")
                                                  << QString("a\\x80b.KXP");
        // C0 AF would be a slash in an overlong form, which UTF-8 forbids. Both bytes are allowed
        // in a file name, so they must show as bytes and not as a separator.
        QTest::newRow("an overlong slash")
            << QByteArray("\xc0\xaf.KXP") << QString("\\xC0\\xAF.KXP");
        // ED A0 80 would stand for U+D800, a surrogate, which is not valid in UTF-8.
        QTest::newRow("a surrogate")
            << QByteArray("\xed\xa0\x80.KXP") << QString("\\xED\\xA0\\x80.KXP");
        // E2 announces three bytes, but the dot comes after two. The bytes before it are escaped
        // one by one, and the dot is kept.
        QTest::newRow("a cut sequence") << QByteArray("\xe2\x82.KXP") << QString("\\xE2\\x82.KXP");
        QTest::newRow("a leading dash") << QByteArray("-2.KXP") << QString("-2.KXP");
    }
    void namesInAnyBytes() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const BytesFolder dir;
        // The closing slash is given on purpose: the paths compared below show that no second one
        // is put in.
        const std::string folder = dir.path() + "/";
        const std::string path = folder + name.toStdString();
        // The name is passed as plain bytes through the standard stream, with no conversion to
        // QString that could alter it. One cell with STOP is enough for the case to pass.
        std::ofstream(path) << "Kestrix : CPU : MS Contents\r\n1\r\n11110000";
        const Task task =
            parseTask("[[case]]\nname = \"a\"\nexpect = { end = \"stop\" }\n", "t.toml");
        const std::vector<ProgramSource> found = collectPrograms({&folder, 1});
        QCOMPARE(found.size(), std::size_t{1});
        QCOMPARE(found.front().path, path);
        const ProgramResult result = markProgram(found.front(), task);
        QCOMPARE(QString::fromStdString(result.error), QString());
        QCOMPARE(result.path, path);
        // The raw path is kept in result.path, for use with the system, while result.program has
        // the readable form.
        QCOMPARE(QString::fromStdString(result.program), QString::fromStdString(folder) + shown);
        QCOMPARE(result.cases.size(), std::size_t{1});
        QVERIFY(result.cases.front().passed());
    }

    // A folder gives its .kxp entries in any case of the extension, of any kind (a dead link, a
    // FIFO, a device: each is then reported), in the order of the paths' bytes; other files are
    // passed over, and links to folders are not followed.
    void folders() {
        const BytesFolder dir;
        const QDir root(dir.qpath());
        QVERIFY(root.mkpath("b/inner"));
        // "kxp" has no dot, so it is a whole name and not an extension, and is passed over just as
        // notes.txt is.
        for (const char* name : {"b/inner/z.kxp", "b/A.KXP", "a.Kxp", "notes.txt", "kxp"}) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const std::string& folder = dir.path();
        const std::string latin1 = folder + "/m\xfcller.kxp";
        // One x is no program, yet the entry is expected without an error: collecting goes by name
        // and leaves the content to marking.
        std::ofstream(latin1).put('x');
        QCOMPARE(::mkfifo((folder + "/fifo.kxp").c_str(), 0600), 0);
        QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("gone.kxp")));
        QVERIFY(QFile::link("/dev/null", root.filePath("null.KXP")));
        // Were this link followed, the programs in b would be listed a second time under loop.
        QVERIFY(QFile::link(root.filePath("b"), root.filePath("loop")));
        const std::vector<ProgramSource> found = collectPrograms({&folder, 1});
        std::vector<std::string> paths;
        for (const ProgramSource& source : found) {
            QVERIFY(source.error.empty());
            paths.push_back(source.path);
        }
        // By bytes, capitals come before small letters, so b/A.KXP stands before b/inner/z.kxp; an
        // order that follows a language's rules could differ.
        const std::vector<std::string> expected{folder + "/a.Kxp",         folder + "/b/A.KXP",
                                                folder + "/b/inner/z.kxp", folder + "/fifo.kxp",
                                                folder + "/gone.kxp",      latin1,
                                                folder + "/null.KXP"};
        QCOMPARE(paths, expected);
    }

    // A file named on the command line is taken as it is, whatever it is; a folder without
    // programs gives none.
    void namedFiles() {
        QTemporaryDir dir;
        // none.txt is never created and lacks the extension, and still it is taken, so that
        // marking can report it. Since it does not exist, the folder given last is empty and adds
        // nothing: three arguments give two programs.
        const std::vector<std::string> arguments{dir.filePath("none.txt").toStdString(),
                                                 "/dev/null", dir.path().toStdString()};
        const std::vector<ProgramSource> found = collectPrograms(arguments);
        QCOMPARE(found.size(), std::size_t{2});
        QCOMPARE(found[0].path, arguments[0]);
        QCOMPARE(found[1].path, arguments[1]);
    }
};

QTEST_GUILESS_MAIN(TestMark)
#include "test_mark.moc"
