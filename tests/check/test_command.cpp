// kestrix-check as a teacher uses it: the commands with their exit codes, messages and
// outputs, a learner's predictions marked, the report of a small batch in every format, and the
// same report for every --jobs. The report is written as the results come: its bytes are those of
// the whole report made from every result at once, on one job or eight, to standard output or a
// file.
#include "bytesfolder.h"
#include "check/command.h"
#include "check/mark.h"
#include "check/report.h"
#include "check/taskfile.h"
#include "checkerrun.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kestrix;

namespace {

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void writeProgram(const QString& path, const QStringList& cells, const char* version = "1") {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(QByteArray("Kestrix : CPU : MS Contents\r\n") + version);
    for (const QString& cell : cells) {
        file.write("\r\n" + cell.toLatin1());
    }
}

// Programs of random words in folders g0 to g6, p000.KXP to p(count - 1).KXP; every one whose
// number is a multiple of refusedEvery is of another version, and refused.
void writeGeneratedPrograms(const QString& folder, int count, int refusedEvery) {
    QRandomGenerator random(20240610);
    const QStringList words{"00000110", "00010111", "00100101", "11110000", "00110110",
                            "10110000", "01010111", "00001001", "10010000", "00000011"};
    for (int p = 0; p < count; ++p) {
        QStringList cells;
        for (int c = 0; c < 8; ++c) {
            cells << words.at(static_cast<int>(random.bounded(words.size())));
        }
        const QString path =
            QDir(folder).filePath(QString("g%1/p%2.KXP").arg(p % 7).arg(p, 3, 10, QChar('0')));
        QDir().mkpath(QFileInfo(path).path());
        writeProgram(path, cells, p % refusedEvery == 0 ? "2" : "1");
    }
}

const QString casesFolder = QStringLiteral(KESTRIX_CHECK_CASES);
const QString examplesFolder = QStringLiteral(KESTRIX_EXAMPLES);

} // namespace

class TestCommand : public QObject {
    Q_OBJECT

private slots:
    // run and trace end the same way, with the same exit code.
    void programExitCodes_data() {
        QTest::addColumn<QStringList>("cells"); // empty: no file
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("err"); // %1: the path
        QTest::newRow("stop") << QStringList{"11110000"} << QByteArray("1") << 0 << "";
        QTest::newRow("end of the store")
            << QStringList(8, "00000000") << QByteArray("1") << 0 << "";
        QTest::newRow("crash: address out of range")
            << QStringList{"00001000"} << QByteArray("1") << 3 << "";
        QTest::newRow("crash: endless loop")
            << QStringList{"10010000"} << QByteArray("1") << 3 << "";
        QTest::newRow("division by zero")
            << QStringList{"01010111", "11110000", "", "", "", "", "", "00000000"}
            << QByteArray("1") << 4 << "";
        QTest::newRow("missing file")
            << QStringList() << QByteArray() << 5 << "Cannot open file %1\n";
        QTest::newRow("another version")
            << QStringList{"11110000"} << QByteArray("2") << 5
            << "This program was made with a different version of Kestrix : CPU. It cannot be "
               "loaded.\n";
    }
    void programExitCodes() {
        QFETCH(QStringList, cells);
        QFETCH(QByteArray, version);
        QFETCH(int, exit);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString path = dir.filePath("P.KXP");
        if (!cells.isEmpty()) {
            writeProgram(path, cells, version.constData());
        }
        for (const QStringList& command :
             {QStringList{"run", path}, QStringList{"run", path, "--json", "--steps"},
              QStringList{"trace", path, "--format", "html"}}) {
            const Result result = check(command);
            QCOMPARE(result.exit, exit);
            QCOMPARE(QString::fromStdString(result.err), err.contains("%1") ? err.arg(path) : err);
            QCOMPARE(result.out.empty(), exit == 5);
        }
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString add = examplesFolder + "/ADD.KXP";
        QTest::newRow("no command") << QStringList() << "no command given";
        QTest::newRow("unknown command") << QStringList{"mark"} << "unknown command \"mark\"";
        QTest::newRow("run without a program")
            << QStringList{"run"} << "run takes one program file";
        QTest::newRow("run with two programs")
            << QStringList{"run", add, add} << "run takes one program file";
        QTest::newRow("unknown option")
            << QStringList{"run", add, "--jsno"} << "unknown option --jsno";
        QTest::newRow("a flag with a value")
            << QStringList{"run", add, "--json=yes"} << "unknown option --json=yes";
        QTest::newRow("trace format unknown")
            << QStringList{"trace", add, "--format", "pdf"}
            << "unknown format \"pdf\" (one of text, csv, markdown, html, json)";
        QTest::newRow("trace format missing")
            << QStringList{"trace", add, "--format"} << "--format needs a value";
        QTest::newRow("test without programs")
            << QStringList{"test", examplesFolder + "/ADD.toml"}
            << "test takes a task file and at least one program file or folder";
        QTest::newRow("report unknown")
            << QStringList{"test", examplesFolder + "/ADD.toml", add, "--report=xml"}
            << "unknown report \"xml\" (one of text, csv, json, junit, gradescope, tap, gradebook)";
        QTest::newRow("jobs 0") << QStringList{"test", examplesFolder + "/ADD.toml", add, "--jobs",
                                               "0"}
                                << "--jobs takes a number from 1 to 1024, not \"0\"";
        QTest::newRow("jobs not a number")
            << QStringList{"test", examplesFolder + "/ADD.toml", add, "--jobs=4x"}
            << "--jobs takes a number from 1 to 1024, not \"4x\"";
        QTest::newRow("practice without answers")
            << QStringList{"practice", add} << "practice needs --answers FILE.csv";
        QTest::newRow("practice without a program")
            << QStringList{"practice", "--answers", "a.csv"} << "practice takes one program file";
        QTest::newRow("practice with both from standard input")
            << QStringList{"practice", "-", "--answers", "-"}
            << "the program and --answers cannot both be standard input";
        QTest::newRow("a folder without programs")
            << QStringList{"test", examplesFolder + "/ADD.toml", casesFolder + "/corpus"}
            << "no .kxp files in " + casesFolder + "/corpus";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Result result = check(arguments);
        QCOMPARE(result.exit, 2);
        QCOMPARE(QString::fromStdString(result.err),
                 "kestrix-check: " + message + "\nTry 'kestrix-check --help'.\n");
        QVERIFY(result.out.empty());
    }

    void help_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: kestrix-check COMMAND";
        QTest::newRow("run --help")
            << QStringList{"run", "--help"} << "Usage: kestrix-check run PROGRAM.KXP";
        QTest::newRow("trace --help, other arguments ignored")
            << QStringList{"trace", "--format", "pdf", "--help"}
            << "Usage: kestrix-check trace PROGRAM.KXP";
        QTest::newRow("test --help")
            << QStringList{"test", "--help"} << "Usage: kestrix-check test TASK.toml";
        QTest::newRow("practice --help")
            << QStringList{"practice", "--help"}
            << "Usage: kestrix-check practice PROGRAM.KXP --answers FILE.csv [--json]\n";
        QTest::newRow("--version") << QStringList{"--version"} << "kestrix-check 1.0.0\n";
        QTest::newRow("-v") << QStringList{"-v"} << "kestrix-check 1.0.0\n";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: kestrix-check COMMAND";
        QTest::newRow("test -v") << QStringList{"test", "-v"} << "kestrix-check 1.0.0\n";
    }
    void help() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, start);
        const Result result = check(arguments);
        QCOMPARE(result.exit, 0);
        QVERIFY2(QString::fromStdString(result.out).startsWith(start), result.out.c_str());
        QVERIFY(result.err.empty());
    }

    // The outputs of run for a countdown with its step messages, and of a crash as JSON.
    void runOutputs_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("countdown with steps")
            << QStringList{"run", "COUNTDOWN.KXP", "--steps"} << "run/countdown-steps.txt";
        QTest::newRow("countdown as JSON with steps")
            << QStringList{"run", "--steps", "COUNTDOWN.KXP", "--json"}
            << "run/countdown-steps.json";
        QTest::newRow("crash") << QStringList{"run", "CRASH.KXP"} << "run/crash.txt";
        QTest::newRow("crash as JSON")
            << QStringList{"run", "--json", "CRASH.KXP"} << "run/crash.json";
    }
    void runOutputs() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fixture);
        const InFolder in(examplesFolder);
        const Result result = check(arguments);
        QVERIFY(result.err.empty());
        QVERIFY(matchesFixture(fixture, result.out));
    }

    // practice: a learner's predictions marked, as text and as JSON, with the exit code.
    void practiceOutputs_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit");
        const QString answers = casesFolder + "/practice/";
        QTest::newRow("LOAD held as immediate")
            << QStringList{"practice", "practice/LOAD.KXP", "--answers",
                           answers + "load-immediate.csv"}
            << "practice/load-immediate.txt" << 1;
        QTest::newRow("LOAD held as immediate, as JSON")
            << QStringList{"practice", "--json", "practice/LOAD.KXP", "--answers",
                           answers + "load-immediate.csv"}
            << "practice/load-immediate.json" << 1;
        QTest::newRow("every prediction right")
            << QStringList{"practice", "practice/MIXED.KXP", "--answers",
                           answers + "mixed-right.csv"}
            << "practice/mixed-right.txt" << 0;
        QTest::newRow("every prediction right, as JSON")
            << QStringList{"practice", "practice/MIXED.KXP", "--answers",
                           answers + "mixed-right.csv", "--json"}
            << "practice/mixed-right.json" << 0;
        QTest::newRow("a rule and slips, part of the run")
            << QStringList{"practice", "practice/MIXED.KXP", "--answers",
                           answers + "mixed-wrong.csv"}
            << "practice/mixed-wrong.txt" << 1;
        QTest::newRow("a run that crashes")
            << QStringList{"practice", "CRASH.KXP", "--answers", answers + "crash.csv"}
            << "practice/crash.txt" << 1;
        QTest::newRow("a rule and slips, part of the run, as JSON")
            << QStringList{"practice", "practice/MIXED.KXP", "--answers",
                           answers + "mixed-wrong.csv", "--json"}
            << "practice/mixed-wrong.json" << 1;
    }
    void practiceOutputs() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fixture);
        QFETCH(int, exit);
        const InFolder in(examplesFolder);
        const Result result = check(arguments);
        QCOMPARE(result.exit, exit);
        QVERIFY2(result.err.empty(), result.err.c_str());
        QVERIFY(matchesFixture(fixture, result.out));
    }

    // An answers file that cannot be read or does not fit is a usage error (2), named with the
    // reason; a program that cannot be read exits 5, as in run and trace. Nothing is printed.
    void practiceRefusals_data() {
        QTest::addColumn<QString>("answers");    // what stands at answers.csv
        QTest::addColumn<QByteArray>("version"); // of the program; empty: no program file
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("err"); // %1: the answers' path, %2: the program's
        const QString head = "step,accu1,pc,cell,cell_text\n";
        QTest::newRow("no answers file")
            << "none" << QByteArray("1") << 2 << "Cannot open file %1\n";
        QTest::newRow("answers a FIFO")
            << "fifo" << QByteArray("1") << 2 << "Cannot open file %1\n";
        QTest::newRow("answers a folder")
            << "folder" << QByteArray("1") << 2 << "Cannot open file %1\n";
        QTest::newRow("answers larger than any")
            << "large" << QByteArray("1") << 2 << "%1: Text exceeds memo capacity\n";
        QTest::newRow("a row that is no prediction")
            << head + "1,9,1,9,\n"
            << QByteArray("1") << 2 << "%1: line 2: cell \"9\" is no cell (0 to 7)\n";
        QTest::newRow("a step the run does not have")
            << head + "5,,5,,\n"
            << QByteArray("1") << 2 << "%1: step 5 is not in the practice, which has 4 steps\n";
        QTest::newRow("no program file") << head << QByteArray() << 5 << "Cannot open file %2\n";
        QTest::newRow("a program of another version")
            << head << QByteArray("2") << 5
            << "This program was made with a different version of Kestrix : CPU. It cannot be "
               "loaded.\n";
    }
    void practiceRefusals() {
        QFETCH(QString, answers);
        QFETCH(QByteArray, version);
        QFETCH(int, exit);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString program = dir.filePath("P.KXP");
        const QString path = dir.filePath("answers.csv");
        if (!version.isEmpty()) {
            writeProgram(program, {"00000101", "00000110", "00000111", "11110000"},
                         version.constData());
        }
        if (answers == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (answers == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (answers != "none") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(answers == "large" ? QByteArray(1024 * 1024 + 1, '\n') : answers.toLatin1());
        }
        const Result result = check({"practice", program, "--answers", path});
        QCOMPARE(result.exit, exit);
        QCOMPARE(QString::fromStdString(result.err),
                 QString(err).replace("%1", path).replace("%2", program));
        QVERIFY(result.out.empty());
    }

    // The answers may come on standard input, as the program may.
    void practiceFromStandardInput() {
        QFile file(casesFolder + "/practice/load-immediate.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::istringstream answers(file.readAll().toStdString());
        const InFolder in(examplesFolder);
        const Result result =
            checkBytes({"practice", "practice/LOAD.KXP", "--answers", "-"}, false, &answers);
        QCOMPARE(result.exit, 1);
        QVERIFY(matchesFixture("practice/load-immediate.txt", result.out));
    }

    // The file that --output writes holds exactly what standard output would have shown, and
    // a file that cannot be written is reported.
    void traceOutput() {
        QTemporaryDir dir;
        const QString program = examplesFolder + "/ADD.KXP";
        const Result shown = check({"trace", program, "--format", "csv"});
        QCOMPARE(shown.exit, 0);
        const QString path = dir.filePath("trace.csv");
        const Result written = check({"trace", program, "--format=csv", "--output", path});
        QCOMPARE(written.exit, 0);
        QVERIFY(written.out.empty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes(shown.out));
        // The trace does not depend on where the program lies.
        QVERIFY(QFile::copy(program, dir.filePath("copy.KXP")));
        QCOMPARE(check({"trace", dir.filePath("copy.KXP"), "--format", "csv"}).out, shown.out);

        const QString nowhere = dir.filePath("no/such/folder/trace.txt");
        const Result failed = check({"trace", program, "--output", nowhere});
        QCOMPARE(failed.exit, 2);
        QCOMPARE(QString::fromStdString(failed.err), "Cannot create file " + nowhere + "\n");
        QVERIFY(!QFile::exists(nowhere));

        // A device is written to, not replaced by a file of its own name.
        const Result discarded = check({"trace", program, "--output", "/dev/null"});
        QCOMPARE(discarded.exit, 0);
        QVERIFY(discarded.err.empty());
        struct stat device {};
        QCOMPARE(::stat("/dev/null", &device), 0);
        QVERIFY(S_ISCHR(device.st_mode));
    }

    // One batch: a program that passes, one that fails, one that crashes in a sub-folder, a
    // link to a file that has gone, and a file of another version.
    void batchReports_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text") << "text"
                              << "batch/expected.txt";
        QTest::newRow("csv") << "csv"
                             << "batch/expected.csv";
        QTest::newRow("json") << "json"
                              << "batch/expected.json";
        QTest::newRow("junit") << "junit"
                               << "batch/expected.xml";
    }
    void batchReports() {
        QFETCH(QString, report);
        QFETCH(QString, fixture);
        QTemporaryDir output;
        const QString path = output.filePath("report." + report);
        const InFolder in(casesFolder + "/batch");
        const Result result =
            check({"test", "task.toml", "programs", "--report", report, "--output", path});
        QCOMPARE(result.exit, 1);
        QVERIFY(result.out.empty());
        QVERIFY(result.err.empty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(matchesFixture(fixture, written.toStdString()));
        // Without --output the same report goes to standard output.
        QCOMPARE(bytes(check({"test", "task.toml", "programs", "--report", report}).out), written);
    }

    // Every entry of a folder that is no readable program is a row of its own with its
    // message, and the batch exits 1 even when every program that could be read passed. (A
    // folder without read permission is no such entry for root, who lists it all the same.)
    void unreadableEntriesAreReported_data() {
        QTest::addColumn<QByteArray>("name"); // in the system's bytes
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: passes
        QTest::newRow("Latin-1 name") << QByteArray("m\xfcller.KXP") << "program"
                                      << "";
        QTest::newRow("leading dash") << QByteArray("-2.KXP") << "program"
                                      << "";
        QTest::newRow("dead link") << QByteArray("gone.kxp") << "dead link"
                                   << "Cannot open file ./gone.kxp";
        QTest::newRow("FIFO") << QByteArray("fifo.kxp") << "FIFO"
                              << "Cannot open file ./fifo.kxp";
        QTest::newRow("device") << QByteArray("null.kxp") << "device"
                                << "Cannot open file ./null.kxp";
        QTest::newRow("folder named as a program") << QByteArray("folder.kxp") << "folder"
                                                   << "";
        QTest::newRow("Latin-1 dead link") << QByteArray("\xe9t\xe9.kxp") << "dead link"
                                           << "Cannot open file ./\\\\xE9t\\\\xE9.kxp";
    }
    void unreadableEntriesAreReported() {
        QFETCH(QByteArray, name);
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const BytesFolder dir;
        const InFolder in(dir.qpath());
        QVERIFY(QFile::copy(examplesFolder + "/ADD.KXP", "ADD.KXP"));
        const std::string path = name.toStdString();
        if (kind == "program") {
            QVERIFY(QFile::copy(examplesFolder + "/ADD.KXP", "p.tmp"));
            QCOMPARE(::rename("p.tmp", path.c_str()), 0);
        } else if (kind == "dead link") {
            QCOMPARE(::symlink("nowhere", path.c_str()), 0);
        } else if (kind == "FIFO") {
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else if (kind == "device") {
            QCOMPARE(::symlink("/dev/null", path.c_str()), 0);
        } else if (kind == "folder") {
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
        }
        const std::string task = (examplesFolder + "/ADD.toml").toStdString();
        // Found in the folder, and named on the command line (a folder then stands for its
        // programs: none here).
        const Result found = checkBytes({"test", task, ".", "--report", "json"});
        QCOMPARE(found.exit, error.isEmpty() ? 0 : 1);
        QVERIFY(found.err.empty());
        if (!error.isEmpty()) {
            QVERIFY2(QString::fromStdString(found.out).contains("\"error\": \"" + error + "\""),
                     found.out.c_str());
        }
        if (kind != "folder") {
            const Result named = checkBytes({"test", task, "--", path});
            QCOMPARE(named.exit, error.isEmpty() ? 0 : 1);
        }
    }

    // A program whose name is not UTF-8 is run as any other, and named readably.
    void latin1Name() {
        const BytesFolder dir;
        const InFolder in(dir.qpath());
        QVERIFY(QFile::copy(examplesFolder + "/ADD.KXP", "p.tmp"));
        QCOMPARE(::rename("p.tmp", "m\xfcller.KXP"), 0);
        const Result run = checkBytes({"run", "m\xfcller.KXP", "--json"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.out.starts_with("{\n  \"program\": \"m\\\\xFCller.KXP\",\n"), run.out.c_str());
        QCOMPARE(checkBytes({"trace", "m\xfcller.KXP"}).exit, 0);
    }

    // --output - is standard output; --output naming the program is refused and the program
    // kept.
    void outputOptions() {
        const QString program = examplesFolder + "/ADD.KXP";
        const Result shown = check({"trace", program});
        QCOMPARE(check({"trace", program, "--output", "-"}).out, shown.out);
        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.KXP");
        QVERIFY(QFile::copy(program, copy));
        const Result refused = check({"trace", copy, "--output", copy});
        QCOMPARE(refused.exit, 2);
        QCOMPARE(QString::fromStdString(refused.err),
                 "kestrix-check: --output " + copy + " is the input file " + copy +
                     "; it would be replaced\nTry 'kestrix-check --help'.\n");
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QFile original(program);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original.readAll());
        const Result task = check({"test", examplesFolder + "/ADD.toml", dir.path(), "--output",
                                   examplesFolder + "/../examples/ADD.toml"});
        QCOMPARE(task.exit, 2);
    }

    void taskFileErrorStopsTheBatch() {
        QTemporaryDir dir;
        const QString task = dir.filePath("task.toml");
        QFile file(task);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[[case]]\nname = \"a\"\nexpect = { m5 = 256 }\n");
        file.close();
        const Result result = check({"test", task, examplesFolder});
        QCOMPARE(result.exit, 2);
        QCOMPARE(QString::fromStdString(result.err),
                 task + ":3:17: value 256 for \"m5\" in case \"a\" is out of range (0 to 255)\n");
        QVERIFY(result.out.empty());
    }

    // Every example passes its own task, and has the title the window lists it by.
    void examplesPassTheirTasks() {
        const QDir examples(examplesFolder);
        const QStringList tasks = examples.entryList({"*.toml"}, QDir::Files);
        QVERIFY(!tasks.isEmpty());
        for (const QString& task : tasks) {
            const QString program = examples.filePath(QString(task).replace(".toml", ".KXP"));
            QVERIFY2(QFile::exists(program), qPrintable(program));
            const Result result = check({"test", examples.filePath(task), program});
            QVERIFY2(result.exit == 0, result.out.c_str());
            QVERIFY(!readTask(examples.filePath(task)).title.empty());
        }
    }

    // Three hundred generated programs, some refused: the report has the same bytes on one job
    // as on eight.
    void sameReportForEveryJobs() {
        QTemporaryDir dir;
        writeGeneratedPrograms(dir.path(), 300, 50);
        const QString task = examplesFolder + "/ADD.toml";
        for (const QString& report : QStringList{"text", "json"}) {
            const Result one = check({"test", task, dir.path(), "--jobs", "1", "--report", report});
            const Result eight =
                check({"test", task, dir.path(), "--jobs", "8", "--report", report});
            QCOMPARE(one.exit, 1);
            QCOMPARE(eight.exit, 1);
            QVERIFY(one.out == eight.out);
            QVERIFY(one.err.empty() && eight.err.empty());
        }
        // On a terminal the batch shows its progress there, and clears it at the end; the
        // report stays the same.
        const Result watched = check({"test", task, dir.path(), "--jobs", "8"}, true);
        const QString bar = QString::fromStdString(watched.err);
        QVERIFY2(bar.startsWith("\r[") && bar.contains("] 300/300"), qPrintable(bar));
        QVERIFY(bar.endsWith("\r" + QString(64, ' ') + "\r"));
        QCOMPARE(watched.out, check({"test", task, dir.path()}).out);
    }

    // The streamed report, in every format, has the bytes of the report made whole from every
    // result: on eight jobs, whose programs end out of order, as on one, to standard output as
    // to a file. The first program is refused, so that its row waits for the table's heading;
    // in a batch where every program is refused, the Case column is as wide as its heading.
    void streamedReportIsTheWholeReport_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("refusedEvery");
        for (const auto& [word, format] : reportFormats) {
            const QString name = QString::fromLatin1(word.data(), static_cast<int>(word.size()));
            QTest::newRow(qPrintable(name + ", some refused")) << name << 50;
            QTest::newRow(qPrintable(name + ", all refused")) << name << 1;
        }
    }
    void streamedReportIsTheWholeReport() {
        QFETCH(QString, report);
        QFETCH(int, refusedEvery);
        QTemporaryDir dir;
        // More programs than eight jobs hold ahead of the delivery (64 each).
        writeGeneratedPrograms(dir.filePath("programs"), 1000, refusedEvery);
        const QString programs = dir.filePath("programs");
        const QString task = examplesFolder + "/ADD.toml";
        const std::string folder = programs.toStdString();
        const std::vector<ProgramSource> sources = collectPrograms({&folder, 1});
        QCOMPARE(sources.size(), std::size_t{1000});
        ReportFormat format = ReportFormat::text;
        for (const auto& [word, known] : reportFormats) {
            if (report.toStdString() == word) {
                format = known;
            }
        }
        const std::string whole = writeReport(markPrograms(sources, readTask(task), 1),
                                              readTask(task), task.toStdString(), format);
        for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("8")}) {
            const Result shown =
                check({"test", task, programs, "--jobs", jobs, "--report", report});
            QCOMPARE(shown.exit, 1);
            QVERIFY(shown.err.empty());
            QVERIFY2(shown.out == whole, qPrintable(report + " on " + jobs + " jobs"));
            const QString file = dir.filePath("report-" + jobs);
            const Result saved = check(
                {"test", task, programs, "--jobs", jobs, "--report", report, "--output", file});
            QCOMPARE(saved.exit, 1);
            QVERIFY(saved.out.empty() && saved.err.empty());
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.readAll() == bytes(whole));
        }
    }

    // A small batch shows no bar, even on a terminal.
    void noProgressForFewPrograms() {
        const Result result =
            check({"test", examplesFolder + "/ADD.toml", examplesFolder + "/ADD.KXP"}, true);
        QCOMPARE(result.exit, 0);
        QVERIFY(result.err.empty());
    }
};

QTEST_GUILESS_MAIN(TestCommand)
#include "test_command.moc"
