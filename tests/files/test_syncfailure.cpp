// A save whose sync fails, with fdatasync failing for real (systemfaults.cpp, preloaded): the
// save is an error and the former file stays whole.
#include "environment.h"
#include "filebytes.h"
#include "files/document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

using namespace kestrix;
using kestrix::test::readAll;
using kestrix::test::writeAll;

namespace {

// The window's part: Open's dialog answers with one file, nothing else is asked.
class OpenOnly : public DocumentUi {
public:
    explicit OpenOnly(const QString& path) : path_(path) {}
    bool askSaveChanges() override { return false; }
    // Answers with the same path whatever kind of dialog is asked for, so open() reads the file
    // the test has just written.
    std::optional<QString> chooseFile(FileDialogKind, const QString&) override { return path_; }
    void showNotice(std::string_view) override {}

private:
    QString path_;
};

// Title, a line "1", then eight cells; the last line, 00000100, is cell 7 and has no line break
// after it.
const QByteArray former = "Kestrix : CPU : MS Contents\r\n1\r\n00010110\r\n00100111\r\n"
                          "00110101\r\n11110000\r\n00000000\r\n00000000\r\n00000011\r\n00000100";

} // namespace

class SyncFailureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failedSyncKeepsFormerFile();
};

// Proves that the failing sync is in place. When initTestCase fails, Qt Test skips the other
// tests, so a run without the preload can't pass by syncing normally.
void SyncFailureTest::initTestCase() {
    QTemporaryDir dir;
    QFile file(dir.filePath("probe"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const ScopedVariable failing("KESTRIX_FAIL_FDATASYNC", "1");
    errno = 0;
    QVERIFY2(::fdatasync(file.handle()) == -1 && errno == EIO,
             "run with the system faults library preloaded (ctest does)");
}

void SyncFailureTest::failedSyncKeepsFormerFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.kxp");
    writeAll(path, former);
    MachineState state;
    OpenOnly ui(path);
    Document document(state, ui);
    document.open();
    // Makes the state differ from the file, so an overwritten file would show in the comparison
    // below.
    state.setCell(7, "11111111");

    // Stays as it is when save() throws nothing, and then fails the comparison with a readable
    // value.
    QString failure = QStringLiteral("(no error)");
    {
        // Lives only in this block, so the second save below runs without it.
        const ScopedVariable failing("KESTRIX_FAIL_FDATASYNC", "1");
        try {
            document.save();
        } catch (const FileError& e) {
            failure = e.message();
        }
    }
    QCOMPARE(failure, QStringLiteral("Stream write error"));
    QCOMPARE(readAll(path), former);
    QVERIFY(document.changed());
    // A temporary file left behind by the failed save would appear here as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"p.kxp"});

    // The sync working again, the same save goes through.
    document.save();
    QCOMPARE(readAll(path), QByteArray(former).replace("00000100", "11111111"));
    QVERIFY(!document.changed());
}

QTEST_GUILESS_MAIN(SyncFailureTest)
#include "test_syncfailure.moc"
