// The start-up from the command line: the options, the usage errors, and a program file named
// there, opened into the real windows as File, Open opens one.
#include "appsettings.h"
#include "modalscript.h"
#include "ui/commandline.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using kestrix::CommandLine;
using kestrix::Program;
using kestrix::test::ModalScript;

// Feeds argument lists to the parser and compares the action, text and program file that come
// back, then starts the real windows with a file named and checks their cells, document and
// message boxes. The start-up tests share a temporary folder for the files they write and a
// Program that start() builds and cleanup() destroys. Message boxes come up while start() is still
// running, so a ModalScript has to exist, with its answers queued, before the call. The metatype
// declaration lets the test table carry the action in a column.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// Every usage error in the table ends with this line, and the help text begins with it.
const QString usage = QStringLiteral("Usage: kestrix-cpu [--help | --version] [PROGRAM.KXP]\n");

// Makes `path` the working folder for the life of the object.
class WorkingFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it.
    explicit WorkingFolder(const QString& path) : saved_(QDir::currentPath()) {
        QDir::setCurrent(path);
    }
    // Runs on every way out of the test, so a failed QCOMPARE, which returns early, still restores
    // the folder.
    ~WorkingFolder() { QDir::setCurrent(saved_); }
    // A copy would set the folder back a second time when it was destroyed.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString saved_;
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void namedProgramOpens();
    void refusedProgramStartsNew();
    void unreadableProgramReported();
    void desktopName();

private:
    // Valid only after start(), as program_ is null until then.
    kestrix::TForm1& window() { return program_->mainWindow(); }
    // Reads what the line edits show, not what the machine holds. They are found by object name,
    // from m0 up to cellCount - 1.
    QStringList cells() {
        QStringList texts;
        for (int i = 0; i < kestrix::cellCount; ++i) {
            texts << window().findChild<QLineEdit*>(QStringLiteral("m%1").arg(i))->text();
        }
        return texts;
    }
    // Returns the full path. The bytes are written without text translation, so each "\r\n"
    // reaches the file as given. The file closes on return, before the program reads it.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. qFatal ends the run here, because QVERIFY returns
        // without a value and so cannot stand in a function that returns a QString.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }
    // Starts the windows as the main routine does, with the given file named.
    void start(const QString& programFile) {
        program_ = std::make_unique<Program>();
        program_->start(programFile);
    }

    // One folder serves all the tests, so a file written by one is still there for the next. The
    // names must therefore differ where a test needs a file to be absent.
    QTemporaryDir dir_;
    std::unique_ptr<Program> program_;
};

void TestCommandLine::init() {
    // When init() fails, Qt Test does not run the test function.
    QVERIFY(dir_.isValid());
}

void TestCommandLine::cleanup() {
    // Also runs after a failed test, and does nothing when the test never called start().
    program_.reset();
}

void TestCommandLine::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("programFile"); // under the working folder

    const QString help =
        usage +
        QStringLiteral("Kestrix : CPU, a teaching simulator of a very small 8-bit "
                       "processor.\n"
                       "\n"
                       "Opens the program file PROGRAM.KXP as File, Open Program does, or\n"
                       "starts with a new program.\n"
                       "\n"
                       "Options:\n"
                       "  -h, --help     Show this help and end.\n"
                       "  -v, --version  Show the version and end.\n"
                       "  --             End the options: a file named -2.KXP follows.\n"
                       "\n"
                       "Exit codes: 0 the window was closed, or the help or the version was\n"
                       "shown; 2 a usage error.\n");
    // KESTRIX_VERSION is a string literal, joined to its neighbours when compiled.
    const QString version = QStringLiteral("kestrix-cpu " KESTRIX_VERSION "\n");
    using Action = CommandLine::Action;

    QTest::newRow("nothing: a new program") << QStringList{} << Action::startWindow << ""
                                            << "";
    QTest::newRow("a file") << QStringList{"ADD.KXP"} << Action::startWindow << ""
                            << "ADD.KXP";
    // No test makes a folder named "work", so the path has to be cleaned as text, without looking
    // at the disk.
    QTest::newRow("a path through a folder: made absolute and clean")
        << QStringList{"work/../ADD.KXP"} << Action::startWindow << ""
        << "ADD.KXP";
    // Without the "--" this name would be read as an option.
    QTest::newRow("a file that looks like an option, after --")
        << QStringList{"--", "-x.kxp"} << Action::startWindow << ""
        << "-x.kxp";
    QTest::newRow("--help") << QStringList{"--help"} << Action::printText << help << "";
    // Help wins over the file: the name given is not passed on.
    QTest::newRow("-h with a file")
        << QStringList{"-h", "ADD.KXP"} << Action::printText << help << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::printText << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << Action::printText << version << "";
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << Action::usageError
                                    << "kestrix-cpu: Unknown option 'fullscreen'.\n" + usage << "";
    // A long name after a single dash is read as one option, so the message names "platform" and
    // not "p".
    QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << Action::usageError
                                     << "kestrix-cpu: Unknown option 'platform'.\n" + usage << "";
    // The error wins over the help, whichever comes first in the list.
    QTest::newRow("an unknown option beside --help")
        << QStringList{"--help", "--x"} << Action::usageError
        << "kestrix-cpu: Unknown option 'x'.\n" + usage << "";
    QTest::newRow("two files") << QStringList{"ADD.KXP", "SUB.KXP"} << Action::usageError
                               << "kestrix-cpu: one program file at most, not 2.\n" + usage << "";
}

void TestCommandLine::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, text);
    QFETCH(QString, programFile);
    const WorkingFolder folder(dir_.path());
    // The parser expects the program's own path first, as in a real argument list, and does not
    // count it as a file.
    const CommandLine line =
        kestrix::parseCommandLine(QStringList{QStringLiteral("/usr/bin/kestrix-cpu")} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.text, text);
    // The temporary folder is the working folder during the parse, so "ADD.KXP" must come back as
    // that folder's path, a slash and "ADD.KXP".
    QCOMPARE(line.programFile,
             programFile.isEmpty() ? QString() : dir_.path() + QLatin1Char('/') + programFile);
}

void TestCommandLine::namedProgramOpens() {
    // The list must have cellCount words, since cells() returns that many and the two lists are
    // compared whole.
    const QStringList program = {"00010110", "00100111", "00110101", "11110000",
                                 "00000000", "00000000", "00000011", "00000100"};
    // The layout is a heading line, a line with "1", then one word to a line, with no line end
    // after the last.
    const QString path =
        writeFile(QStringLiteral("ADD.KXP"), "Kestrix : CPU : MS Contents\r\n1\r\n" +
                                                 program.join(QStringLiteral("\r\n")).toLatin1());
    ModalScript script; // nothing may be asked
    start(path);
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check below needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QVERIFY(script.seen().isEmpty());
    QCOMPARE(cells(), program);
    QCOMPARE(window().document().filename(), path);
    QVERIFY(!window().document().changed());
    QCOMPARE(QApplication::focusWidget(), window().findChild<QPushButton*>("runbtn"));
}

void TestCommandLine::refusedProgramStartsNew() {
    // The "2" in the second line, where the file that loads has "1", is what gets this file
    // refused.
    const QString path = writeFile(QStringLiteral("OLD.KXP"),
                                   "Kestrix : CPU : MS Contents\r\n2\r\n11110000\r\n00000001");
    ModalScript script;
    script.then(ModalScript::click(QMessageBox::Ok));
    start(path);
    QVERIFY(window().isVisible());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(script.seen().at(0).text, QStringLiteral("This program was made with a different "
                                                      "version of Kestrix : CPU. It cannot be "
                                                      "loaded."));
    QCOMPARE(script.seen().at(0).icon, QMessageBox::NoIcon);
    QCOMPARE(script.seen().at(0).buttons, QStringList{"OK"});
    // Nothing of the refused file may remain, not even its first word 11110000.
    QCOMPARE(cells(), QStringList(kestrix::cellCount, QStringLiteral("00000000")));
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
}

void TestCommandLine::unreadableProgramReported() {
    // Only the path is made. The file is never written, so opening it must fail.
    const QString path = dir_.filePath(QStringLiteral("GONE.KXP"));
    ModalScript script;
    script.then(ModalScript::click(QMessageBox::Ok));
    start(path);
    QVERIFY(window().isVisible());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().at(0).title, QStringLiteral("Kestrix : CPU"));
    QCOMPARE(script.seen().at(0).text, QStringLiteral("Cannot open file ") + path + '.');
    QCOMPARE(script.seen().at(0).icon, QMessageBox::Critical);
    QCOMPARE(cells(), QStringList(kestrix::cellCount, QStringLiteral("00000000")));
    QCOMPARE(window().document().filename(), QStringLiteral("NEW"));
    QVERIFY(!window().document().changed());
}

void TestCommandLine::desktopName() {
    // An empty name stands for no file, so this is the plain start with a new program.
    start({});
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(KESTRIX_APP_ID));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KESTRIX_VERSION));
}

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
