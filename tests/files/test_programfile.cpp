// The program file: its exact bytes, the reader's line rules and version test, and the errors
// of real failing writes and reads.
#include "fifowriter.h"
#include "filebytes.h"
#include "files/guardedread.h"
#include "files/programfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrix;
using kestrix::test::FifoWriter;
using kestrix::test::readAll;
using kestrix::test::writeAll;

namespace {

using Cells = QList<QByteArray>;

// Takes exactly cellCount texts by index, so a shorter list would be read past its end. The size
// goes along with the pointer because a cell may hold zero bytes, which would otherwise cut it
// short.
void setCells(MachineState& state, const Cells& cells) {
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, std::string_view(cells[i].constData(), cells[i].size()));
    }
}

// Copies the cells out by pointer and size, zero bytes included, so that a whole state can be
// compared with a Cells list in one QCOMPARE.
Cells cellsOf(const MachineState& state) {
    Cells cells;
    for (int i = 0; i < cellCount; ++i) {
        cells << QByteArray(state.cell(i).data(), static_cast<qsizetype>(state.cell(i).size()));
    }
    return cells;
}

const Cells zeros(cellCount, "00000000");
const Cells sample = {"00010110", "00100111", "00110101", "11110000",
                      "00000000", "00000000", "00000011", "00000100"};

// The file of sample with the given line break after each line but the last.
QByteArray sampleFile(const QByteArray& lineBreak,
                      const QByteArray& header = programHeader.data()) {
    // The break stands between lines only: ten lines give nine breaks, and the last cell ends the
    // file without one.
    return (QList<QByteArray>{header, "1"} + sample).join(lineBreak);
}

// The expected message, with the test's folder in place of %1.
QString expected(QString message, const QTemporaryDir& dir) {
    // A message without %1, such as the capacity text or the one for /dev/zero, comes back
    // unchanged, so one table can hold both kinds.
    return message.replace(QLatin1String("%1"), dir.path());
}

// Turns the outcome into text that a data row can be compared with. An action that succeeds gives
// "(no error)", so a missing failure shows up as a plain mismatch; an exception of an unrelated
// type passes through and fails the test.
QString fileError(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// The same for the format's own refusals, which name no file.
QString formatError(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProgramError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. The column names there must match the QFETCH names, which are looked up only at
// run time.
class ProgramFileTest : public QObject {
    Q_OBJECT

private slots:
    void writesImage_data();
    void writesImage();
    void cellBytesRoundTrip();
    void readsCells_data();
    void readsCells();
    void readsUpToCapacity();
    void writeFailures_data();
    void writeFailures();
    void writeCutOffLeavesFormerFile();
    void readFailures_data();
    void readFailures();
    void endlessDeviceReadToCapacity();
};

void ProgramFileTest::writesImage_data() {
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QByteArray>("file");

    // 27 header bytes and a break, the version digit and a break, then eight cells of 8 bytes with
    // seven breaks between them: 29 + 3 + 64 + 14 = 110.
    QTest::newRow("new program: the 110 bytes")
        << zeros
        << QByteArray("Kestrix : CPU : MS Contents\r\n1\r\n"
                      "00000000\r\n00000000\r\n00000000\r\n00000000\r\n"
                      "00000000\r\n00000000\r\n00000000\r\n00000000");
    // Nothing is padded to eight digits, and the empty fifth cell shows as two breaks in a row,
    // which keeps the later cells on their own lines.
    QTest::newRow("short cell written as it stands")
        << Cells{"00000001", "00000010", "101", "00000100", "", "0", "1", "00001000"}
        << QByteArray("Kestrix : CPU : MS Contents\r\n1\r\n"
                      "00000001\r\n00000010\r\n101\r\n00000100\r\n\r\n0\r\n1\r\n00001000");
    // The final CR LF is the separator after the seventh cell, not an end mark; the empty eighth
    // cell adds no bytes behind it.
    QTest::newRow("empty last cell: the file ends with CR LF")
        << Cells{"00000001", "00000010", "00000011", "00000100",
                 "00000101", "00000110", "00000111", ""}
        << QByteArray("Kestrix : CPU : MS Contents\r\n1\r\n"
                      "00000001\r\n00000010\r\n00000011\r\n00000100\r\n"
                      "00000101\r\n00000110\r\n00000111\r\n");
    QTest::newRow("all cells empty") << Cells(cellCount, "")
                                     << QByteArray("Kestrix : CPU : MS Contents\r\n1\r\n"
                                                   "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    QTest::newRow("twelve characters and letters")
        << Cells{"000001010000", "abc",      "00000000", "00000000",
                 "00000000",     "00000000", "00000000", "0101"}
        << QByteArray("Kestrix : CPU : MS Contents\r\n1\r\n"
                      "000001010000\r\nabc\r\n00000000\r\n00000000\r\n"
                      "00000000\r\n00000000\r\n00000000\r\n0101");
}

void ProgramFileTest::writesImage() {
    QFETCH(Cells, cells);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.kxp");
    // A longer former file must leave nothing of itself behind.
    writeAll(path, QByteArray(300, 'x'));

    MachineState state;
    setCells(state, cells);
    ProgramImage ms;
    // The image starts out with a line in it, so the exact comparison below fails if updatems
    // appends to old content instead of replacing it.
    ms.add("left over from an earlier read");
    updatems(ms, state);
    saveProgram(ms, path);

    QCOMPARE(readAll(path), file);
    // Saving must not alter the program in memory, odd cells included.
    QCOMPARE(cellsOf(state), cells);
}

void ProgramFileTest::cellBytesRoundTrip() {
    // Every byte but the two line-break bytes, which no cell can hold.
    QByteArray low, high;
    // One pass fills both halves: low gets the 126 values below 128 that are no line break, high
    // gets all 128 values from 128 to 255.
    for (int b = 0; b < 128; ++b) {
        if (b != '\r' && b != '\n') {
            low += static_cast<char>(b);
        }
        high += static_cast<char>(b + 128);
    }
    // The two long cells cover the byte range; the others add zero bytes alone, bytes that are no
    // valid UTF-8, an empty cell and an inner space, each of which a detour through text could
    // change.
    const Cells cells = {low, high, QByteArray(3, '\0'), "\xe9\xff", "", "1", "\x80", "01 10"};
    QTemporaryDir dir;
    const QString path = dir.filePath("bytes.kxp");
    MachineState written;
    setCells(written, cells);
    ProgramImage out;
    updatems(out, written);
    saveProgram(out, path);
    // Looks at the raw file before reading it back, since a change made in writing and undone in
    // reading would pass the round trip unnoticed.
    QVERIFY(readAll(path).contains("\r\n" + low + "\r\n" + high + "\r\n"));

    ProgramImage in;
    loadProgram(in, path);
    QVERIFY(versionAccepted(in));
    MachineState read;
    takeCells(in, read);
    QCOMPARE(cellsOf(read), cells);
}

// Rows that are refused carry an empty Cells list, which readsCells does not look at.
void ProgramFileTest::readsCells_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Cells>("cells");

    const QByteArray head = "Kestrix : CPU : MS Contents\r\n";
    QTest::newRow("CR LF") << sampleFile("\r\n") << true << sample;
    QTest::newRow("CR LF with a trailing break") << sampleFile("\r\n") + "\r\n" << true << sample;
    QTest::newRow("lone LF") << sampleFile("\n") << true << sample;
    QTest::newRow("lone CR") << sampleFile("\r") << true << sample;
    QTest::newRow("mixed breaks") << QByteArray("h\n1\r00010110\r\n00100111\n00110101\r11110000\r\n"
                                                "00000000\n00000000\r00000011\r\n00000100")
                                  << true << sample;
    // LF ends the header and the CR after it ends an empty second line, so the version test meets
    // an empty text instead of "1".
    QTest::newRow("LF CR: an empty line after each, refused")
        << sampleFile("\n\r") << false << Cells();
    QTest::newRow("empty header") << sampleFile("\r\n", "") << true << sample;
    // The length 13 is given because the header contains a zero byte, at which a plain literal
    // would end. It counts the two escaped bytes, the three characters " 2 " and the eight of
    // "anything".
    QTest::newRow("any header") << sampleFile("\r\n", QByteArray("\xff\x00 2 anything", 13)) << true
                                << sample;
    // This row and the three after it pin the version test to the exact text "1": no trimming, no
    // reading as a number, so "01" fails although its value is 1.
    QTest::newRow("version \" 1\"") << head + " 1\r\n00000000" << false << Cells();
    QTest::newRow("version \"1 \"") << head + "1 \r\n00000000" << false << Cells();
    QTest::newRow("version \"01\"") << head + "01\r\n00000000" << false << Cells();
    QTest::newRow("version \"2\"") << head + "2\r\n00000000" << false << Cells();
    QTest::newRow("empty version line") << head + "\r\n00000000" << false << Cells();
    QTest::newRow("empty file") << QByteArray() << false << Cells();
    QTest::newRow("one line") << QByteArray("Kestrix : CPU : MS Contents") << false << Cells();
    // The version may be the last line of the file. The eight expected cells are null byte arrays,
    // which Qt compares equal to empty ones.
    QTest::newRow("version line without its break") << head + "1" << true << Cells(cellCount);
    QTest::newRow("three lines: missing cells empty")
        << head + "1\r\n0101" << true << Cells{"0101", "", "", "", "", "", "", ""};
    QTest::newRow("more than ten lines: the rest ignored")
        << sampleFile("\r\n") + "\r\n11111111\r\nextra" << true << sample;
    QTest::newRow("cell texts taken unchanged")
        << head + "1\r\nabc\r\n0101\r\n000001010000\r\n\r\n 1 \r\n\xff\x80\r\n0\r\n1" << true
        << Cells{"abc", "0101", "000001010000", "", " 1 ", "\xff\x80", "0", "1"};
}

void ProgramFileTest::readsCells() {
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    QFETCH(Cells, cells);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.kxp");
    writeAll(path, file);

    ProgramImage ms;
    loadProgram(ms, path);
    QCOMPARE(versionAccepted(ms), accepted);
    // The cells are taken only after the version is accepted, the order a caller has to keep as
    // well.
    if (accepted) {
        MachineState state;
        takeCells(ms, state);
        QCOMPARE(cellsOf(state), cells);
    }
}

void ProgramFileTest::readsUpToCapacity() {
    // A file of exactly the capacity is read whole; its long eleventh line is ignored.
    QByteArray file = sampleFile("\r\n") + "\r\n";
    // The sample with its closing break is 112 bytes, so the padding is the capacity less 112, all
    // on line eleven.
    file += QByteArray(programFileCapacity - file.size(), '0');
    QTemporaryDir dir;
    const QString path = dir.filePath("full.kxp");
    writeAll(path, file);

    ProgramImage ms;
    loadProgram(ms, path);
    QVERIFY(versionAccepted(ms));
    MachineState state;
    takeCells(ms, state);
    QCOMPARE(cellsOf(state), sample);
    // Lines count from one: header 1, version 2, cells 3 to 10, padding 11. Its full length shows
    // that the read dropped nothing at the end.
    QCOMPARE(ms.line(11).size(), std::size_t(file.size() - sampleFile("\r\n").size() - 2));
}

void ProgramFileTest::writeFailures_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing/p.kxp"
                                    << "Cannot create file %1/missing/p.kxp";
    QTest::newRow("a folder in the file's place") << "folder"
                                                  << "Cannot create file %1/folder";
}

void ProgramFileTest::writeFailures() {
    QFETCH(QString, relativePath);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Made for both rows, though only the second one aims at it, so the listing below expects the
    // same single entry each time.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    MachineState state;
    ProgramImage ms;
    updatems(ms, state);
    QCOMPARE(fileError([&] { saveProgram(ms, dir.filePath(relativePath)); }),
             expected(message, dir));
    // A failed save may leave no new file behind, neither the target nor a helper file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"folder"});
}

// Provokes a real write error through a file size limit. The limit is set in a forked child
// because it holds for the whole process and, with the hard limit lowered too, could not be raised
// again for the other tests. The child reports its message through a pipe.
void ProgramFileTest::writeCutOffLeavesFormerFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.kxp");
    const QByteArray former = sampleFile("\r\n");
    writeAll(path, former);

    // The child may write no file past 40 bytes; the image is 110.
    int channel[2];
    QCOMPARE(pipe(channel), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(channel[0]);
        // By default this signal kills the process when it passes the limit. Ignored, it lets the
        // write fail with an error that saveProgram can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40, 40};
        // The starting texts tell the outcomes apart: "(no limit)" if setrlimit failed, "(no
        // error)" if the save went through, otherwise the message of the exception.
        std::string result = "(no limit)";
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            result = "(no error)";
            try {
                MachineState state;
                ProgramImage ms;
                updatems(ms, state);
                saveProgram(ms, path);
            } catch (const FileError& e) {
                result = e.what();
            }
        }
        const ssize_t sent = write(channel[1], result.data(), result.size());
        // _exit runs no destructors, so the child's copy of dir does not remove the folder the
        // parent still has to check, and the child does not go on into the remaining tests.
        _exit(sent == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent must give up its own writing end, or the read loop would not see the end of the
    // pipe after the child exits.
    close(channel[1]);
    QByteArray result;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, n);
    }
    close(channel[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QCOMPARE(result, QByteArray("Stream write error"));
    // The old program must survive whole, and the listing after it shows that no partly written
    // file stays beside it.
    QCOMPARE(readAll(path), former);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"p.kxp"});
}

void ProgramFileTest::readFailures_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "gone.kxp"
                                  << "Cannot open file %1/gone.kxp";
    QTest::newRow("a folder") << "folder"
                              << "Cannot open file %1/folder";
    QTest::newRow("one byte over the capacity") << "over.kxp"
                                                << "Text exceeds memo capacity";
    QTest::newRow("huge sparse file") << "huge.kxp"
                                      << "Text exceeds memo capacity";
    QTest::newRow("a FIFO: refused, not waited on") << "fifo"
                                                    << "Cannot open file %1/fifo";
    QTest::newRow("a device: refused unopened") << "/dev/zero"
                                                << "Cannot open file /dev/zero";
}

void ProgramFileTest::readFailures() {
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // Pads the valid sample with spaces to one byte past the capacity, so that size is the only
    // ground for refusal.
    writeAll(dir.filePath("over.kxp"), sampleFile("\r\n").leftJustified(programFileCapacity + 1));
    {
        QFile huge(dir.filePath("huge.kxp"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sets the size to 4 GiB without writing data. 4 << 30 is 2 to the power 32, which would
        // turn into 0 if cut to 32 bits.
        QVERIFY(huge.resize(qint64(4) << 30));
    }
    const QString fifo = dir.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FifoWriter writer(fifo, sampleFile("\r\n"));

    ProgramImage ms;
    // A recognisable earlier content: each failed load must leave the image exactly as it was.
    ms.setBytes("kept\r\n1");
    // QDir::filePath returns an absolute path as it stands, which the /dev/zero row needs;
    // QTemporaryDir::filePath does not accept one.
    QCOMPARE(fileError([&] { loadProgram(ms, QDir(dir.path()).filePath(source)); }),
             expected(message, dir));
    QCOMPARE(ms.bytes(), std::string("kept\r\n1"));
}

void ProgramFileTest::endlessDeviceReadToCapacity() {
    // A device says no size: the read goes no further than one byte past the capacity.
    QFile zero(QStringLiteral("/dev/zero"));
    QVERIFY(zero.open(QIODevice::ReadOnly));
    ProgramImage ms;
    ms.setBytes("kept\r\n1");
    // loadProgram refuses a device by its name, as a row of readFailures shows, so the bounded
    // read is called directly on an opened one. The exception comes before the assignment, which
    // leaves ms as it was.
    QCOMPARE(formatError([&] { ms = imageOf(readToLimit(zero, programFileCapacity)); }),
             QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(ms.bytes(), std::string("kept\r\n1"));
}

QTEST_GUILESS_MAIN(ProgramFileTest)
#include "test_programfile.moc"
