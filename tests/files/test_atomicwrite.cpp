// The atomic writer on real files: what the former file had besides its bytes stays, the folder
// synced is the one the rename happened in (fsync recorded by systemfaults.cpp, preloaded), a
// link another user planted in a shared sticky folder is not followed, and a kill before the
// rename leaves the former file whole and nothing that looks like a program. Written piece by
// piece, the file holds what the whole-string writer gives, and a failure at any piece or at the
// commit (a file-size limit, a failed sync, a writer gone without commit) leaves the former file
// whole and no new file.
#include "environment.h"
#include "filebytes.h"
#include "files/atomicwrite.h"
#include "files/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kestrix;
using kestrix::test::readAll;
using kestrix::test::writeAll;

namespace {

// Ids other than root's, for files and links that belong to someone else. Giving a file away takes
// root, so the tests that do it skip themselves for other users.
constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;

// The two texts differ in content and length, 15 bytes against 40, so each comparison tells which
// one a file holds. The writer is checked on bytes alone, so the start of a program is enough.
const QByteArray former = "the former file";
const QByteArray saved = "Kestrix : CPU : MS Contents\r\n1\r\n00000000";

QByteArray name(const QString& path) {
    return QFile::encodeName(path);
}

// The view borrows the array's memory and must not outlive it; a temporary such as bytes.mid()
// lasts until the call it is passed to returns.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Reads the attribute of the path itself, never of a link's target. A missing attribute, or a
// value over 4096 bytes, makes the call fail and gives "(none)", so a lost attribute shows as a
// plain mismatch.
QByteArray attribute(const QString& path, const char* key) {
    QByteArray value(4096, '\0');
    const ssize_t size = ::lgetxattr(name(path).constData(), key, value.data(), value.size());
    return size < 0 ? QByteArray("(none)") : value.left(size);
}

// An access ACL in the kernel's binary form: the owner rw, user 65534 rw, the group r, the mask
// rw, others r.
QByteArray accessAcl() {
    QByteArray acl;
    // Appends the low bytes of a value, the lowest first whatever the host's byte order: put(0x10,
    // 2) adds 10 00.
    const auto put = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            acl += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    put(2, 4); // the format's version
    // The entries stand in the order of their tags, as the kernel demands, and naming a user makes
    // the mask entry compulsory. Entries that name nobody carry the undefined id, UINT32_MAX.
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {{0x01, 6, UINT32_MAX},
                   {0x02, 6, otherUser},
                   {0x04, 4, UINT32_MAX},
                   {0x10, 6, UINT32_MAX},
                   {0x20, 4, UINT32_MAX}};
    for (const auto& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return acl;
}

QString writeError(const QString& path) {
    try {
        writeFileAtomically(path, view(saved));
    } catch (const FileError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// The target is stored as given: a relative one is resolved from the folder the link is in, not
// from the working folder, and it need not exist.
void link(const QString& target, const QString& at) {
    QCOMPARE(::symlink(name(target).constData(), name(at).constData()), 0);
}

} // namespace

class AtomicWriteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsWhatTheFormerFileHad();
    void syncsTheFolderOfTheRename_data();
    void syncsTheFolderOfTheRename();
    void plantedLinks_data();
    void plantedLinks();
    void killBeforeTheRename_data();
    void killBeforeTheRename();
    void piecesMakeTheWholeFile_data();
    void piecesMakeTheWholeFile();
    void streamedFailures_data();
    void streamedFailures();
};

// Qt Test runs this first and runs no other test if it fails. Without the preloaded library no log
// appears, readAll gives "(unreadable)" and the check fails here, instead of the kill and sync
// tests failing for no visible reason.
void AtomicWriteTest::initTestCase() {
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    {
        const ScopedVariable logging("KESTRIX_FSYNC_LOG", name(log));
        const int folder = ::open(name(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        QCOMPARE(::fsync(folder), 0);
        ::close(folder);
    }
    // The library logs the folder as the kernel resolves it, so this equality, like the one on the
    // log further down, needs a temporary folder whose path contains no link.
    QVERIFY2(readAll(log) == name(dir.path()) + "\n",
             "run with the system faults library preloaded (ctest does)");
}

void AtomicWriteTest::keepsWhatTheFormerFileHad() {
    if (::geteuid() != 0) {
        QSKIP("giving a file to another user takes root");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("p.kxp");
    writeAll(path, former);
    // The explicit length of 9 keeps the leading zero byte, at which a constructor that measures
    // the text would stop; a copy that treats values as C strings would lose it too.
    const QByteArray binary("\x00\xff\x01 value", 9);
    QCOMPARE(::setxattr(name(path).constData(), "user.course", "year 9", 6, 0), 0);
    QCOMPARE(::setxattr(name(path).constData(), "user.binary", binary.constData(), 9, 0), 0);
    // This also sets the mode bits: owner 6, the mask's 6 in the group's place and others 4 make
    // 0664. The later comparison of st_mode therefore covers them as well.
    QCOMPARE(::setxattr(name(path).constData(), "system.posix_acl_access", accessAcl().constData(),
                        static_cast<std::size_t>(accessAcl().size()), 0),
             0);
    QCOMPARE(::chown(name(path).constData(), otherUser, otherGroup), 0);
    struct stat before {};
    QCOMPARE(::stat(name(path).constData(), &before), 0);

    writeFileAtomically(path, view(saved));

    QCOMPARE(readAll(path), saved);
    struct stat after {};
    QCOMPARE(::stat(name(path).constData(), &after), 0);
    // A new inode number proves that the file was replaced and not overwritten in place, so the
    // owner, mode and attributes checked below had to be carried over to a new file.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_uid, otherUser);
    QCOMPARE(after.st_gid, otherGroup);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(attribute(path, "user.course"), QByteArray("year 9"));
    QCOMPARE(attribute(path, "user.binary"), binary);
    QCOMPARE(attribute(path, "system.posix_acl_access"), accessAcl());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"p.kxp"});
}

void AtomicWriteTest::syncsTheFolderOfTheRename_data() {
    QTest::addColumn<QString>("saved"); // in the folder a; b and c are folders beside it
    QTest::addColumn<QString>("written");
    QTest::newRow("a plain name") << "a/p.kxp"
                                  << "a/p.kxp";
    QTest::newRow("a link into another folder") << "a/one.kxp"
                                                << "b/p.kxp";
    QTest::newRow("a chain of two links") << "a/two.kxp"
                                          << "c/p.kxp";
    QTest::newRow("a link to a name not yet there") << "a/new.kxp"
                                                    << "c/new.kxp";
}

void AtomicWriteTest::syncsTheFolderOfTheRename() {
    QFETCH(QString, saved);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char* folder : {"a", "b", "c"}) {
        QVERIFY(root.mkdir(folder));
        writeAll(root.filePath(folder + QStringLiteral("/p.kxp")), former);
    }
    link("../b/p.kxp", root.filePath("a/one.kxp"));
    // a/two.kxp leads by a relative link to b/link.kxp and that by an absolute one to c/p.kxp. A
    // writer that resolved one link only would rename in b and replace b/link.kxp.
    link(root.filePath("c/p.kxp"), root.filePath("b/link.kxp"));
    link("../b/link.kxp", root.filePath("a/two.kxp"));
    link("../c/new.kxp", root.filePath("a/new.kxp"));
    const QString log = root.filePath("log");

    {
        const ScopedVariable logging("KESTRIX_FSYNC_LOG", name(log));
        writeFileAtomically(root.filePath(saved), view(::saved));
    }

    // The whole log is compared, so one sync of the right folder passes while a second sync or
    // another folder fails.
    QCOMPARE(readAll(log), name(QFileInfo(root.filePath(written)).absolutePath()) + "\n");
    QCOMPARE(readAll(root.filePath(written)), ::saved);
    for (const char* other : {"a/p.kxp", "b/p.kxp", "c/p.kxp"}) {
        if (written != QLatin1String(other)) {
            QCOMPARE(readAll(root.filePath(other)), former);
        }
    }
    for (const char* links : {"a/one.kxp", "b/link.kxp", "a/two.kxp", "a/new.kxp"}) {
        QVERIFY(QFileInfo(root.filePath(links)).isSymLink());
    }
}

// The first row meets the whole condition for refusal: a sticky folder others may write to, and a
// link owned by neither the writer nor the folder's owner. Each later row changes one value of it,
// and the link is followed.
void AtomicWriteTest::plantedLinks_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    const uint root = 0;
    const uint other = otherUser;
    QTest::newRow("another user's link in a shared sticky folder: refused")
        << 01777 << root << other << false;
    QTest::newRow("the writer's own link there: followed") << 01777 << root << root << true;
    QTest::newRow("the folder owner's link: followed") << 01777 << other << other << true;
    QTest::newRow("a shared folder without the sticky bit: followed")
        << 0777 << root << other << true;
    QTest::newRow("a sticky folder others may not write to: followed")
        << 01755 << root << other << true;
}

void AtomicWriteTest::plantedLinks() {
    QFETCH(int, folderMode);
    QFETCH(uint, folderOwner);
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    if (::geteuid() != 0) {
        QSKIP("links of other users take root");
    }
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkdir("shared") && root.mkdir("outside"));
    const QString shared = root.filePath("shared");
    const QString target = root.filePath("outside/target.kxp");
    const QString planted = root.filePath("shared/p.kxp");
    writeAll(target, former);
    link(target, planted);
    // lchown changes the link itself, where chown would change the target; -1 leaves the group
    // alone.
    QCOMPARE(::lchown(name(planted).constData(), linkOwner, static_cast<gid_t>(-1)), 0);
    QCOMPARE(::chown(name(shared).constData(), folderOwner, static_cast<gid_t>(-1)), 0);
    QCOMPARE(::chmod(name(shared).constData(), static_cast<mode_t>(folderMode)), 0);

    QCOMPARE(writeError(planted),
             followed ? QStringLiteral("(no error)") : "Cannot create file " + planted);

    QCOMPARE(readAll(target), followed ? saved : former);
    QCOMPARE(QFileInfo(planted).symLinkTarget(), target);
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{"p.kxp"});
}

void AtomicWriteTest::killBeforeTheRename_data() {
    QTest::addColumn<QByteArray>("killAt");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<int>("named"); // temporaries left behind under a name
    // The sync is the last step before the file gets a name: nothing is left.
    QTest::newRow("a new file, killed after its write") << QByteArray("fdatasync") << false << 0;
    QTest::newRow("a replacement, killed after its write") << QByteArray("fdatasync") << true << 0;
    // Named right before the rename, a replacement leaves a hidden file that is no program.
    QTest::newRow("a replacement, killed at the rename") << QByteArray("renameat") << true << 1;
}

void AtomicWriteTest::killBeforeTheRename() {
    QFETCH(QByteArray, killAt);
    QFETCH(bool, replacing);
    QFETCH(int, named);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.kxp");
    if (replacing) {
        writeAll(path, former);
    }

    // SIGKILL ends a whole process, so a child does the write and the parent inspects what it
    // leaves.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::setenv("KESTRIX_KILL_AT", killAt.constData(), 1);
        // No exception may leave this block, or the child would return into Qt Test and run the
        // remaining tests a second time. _exit then skips destructors, so the child does not
        // delete the temporary folder the parent is about to inspect.
        try {
            writeFileAtomically(path, view(saved));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Death by SIGKILL proves the chosen call was reached; a child that gets past it exits with 0
    // and fails here.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const QDir folder(dir.path());
    QCOMPARE(folder.entryList({"*.KXP", "*.kxp"}, QDir::Files),
             replacing ? QStringList{"p.kxp"} : QStringList());
    if (replacing) {
        QCOMPARE(readAll(path), former);
    }
    const QStringList hidden =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    QCOMPARE(hidden.size(), named);
    for (const QString& left : hidden) {
        QVERIFY2(left.startsWith(".p.kxp.") && !left.endsWith(".kxp", Qt::CaseInsensitive),
                 qPrintable(left));
        QCOMPARE(readAll(folder.filePath(left)), saved);
    }
}

void AtomicWriteTest::piecesMakeTheWholeFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("replacing");
    QByteArray large;
    // The lines add up to 228890 bytes, which in pieces of 4093 make 55 full ones and a last one
    // of 3775, cut without regard to line ends.
    for (int i = 0; i < 20000; ++i) {
        large += "line " + QByteArray::number(i) + "\r\n";
    }
    QTest::newRow("a program, one piece") << saved << int(saved.size()) << false;
    QTest::newRow("a program, a byte a piece, replacing") << saved << 1 << true;
    // With no bytes the loop of writes does not run; commit alone must replace the former file
    // with an empty one.
    QTest::newRow("nothing") << QByteArray() << 1 << true;
    QTest::newRow("a large file in uneven pieces") << large << 4093 << true;
}

void AtomicWriteTest::piecesMakeTheWholeFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, pieceSize);
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.kxp");
    const QString pieces = dir.filePath("pieces.kxp");
    if (replacing) {
        writeAll(whole, former);
        writeAll(pieces, former);
    }
    writeFileAtomically(whole, view(bytes));
    {
        AtomicFile file(pieces);
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
            file.write(view(bytes.mid(at, pieceSize)));
        }
        file.commit();
    }
    QCOMPARE(readAll(pieces), readAll(whole));
    QCOMPARE(readAll(pieces), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"pieces.kxp", "whole.kxp"}));
}

namespace {

enum class StreamFault { fileSizeLimit, failedSync, noCommit };

// A file-size limit for the life of the object: a write past it fails with EFBIG (SIGXFSZ
// ignored, as a process that handles it sees it).
class FileSizeLimit {
public:
    // Lowers the soft limit alone, so that the destructor may raise it again without privilege.
    // The limit holds for the whole process, test output included, so the object should live no
    // longer than the writes under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit drops, since its default action would end the
        // test process.
        signal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t signal_;
};

} // namespace

void AtomicWriteTest::streamedFailures_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QString>("error");
    const QString writeError = QStringLiteral("Stream write error");
    const QString none = QStringLiteral("(no error)");
    const auto row = [&](const char* name, StreamFault fault, bool replacing,
                         const QString& error) {
        QTest::newRow(name) << static_cast<int>(fault) << replacing << error;
    };
    row("a new file past the file-size limit", StreamFault::fileSizeLimit, false, writeError);
    row("a replacement past the file-size limit", StreamFault::fileSizeLimit, true, writeError);
    row("a new file whose sync fails", StreamFault::failedSync, false, writeError);
    row("a replacement whose sync fails", StreamFault::failedSync, true, writeError);
    // Leaving without commit is no error: the destructor has to discard the new file silently.
    row("a new file never committed", StreamFault::noCommit, false, none);
    row("a replacement never committed", StreamFault::noCommit, true, none);
}

void AtomicWriteTest::streamedFailures() {
    QFETCH(int, fault);
    QFETCH(bool, replacing);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.csv");
    if (replacing) {
        writeAll(path, former);
    }
    const QByteArray piece(1000, 'x');
    QString message = QStringLiteral("(no error)");
    // Declared outside the try block to outlive an exception, and raised only after a piece is
    // written, so it counts completed pieces.
    int written = 0;
    try {
        AtomicFile file(path);
        const auto stream = [&] {
            for (; written < 10; ++written) {
                file.write(view(piece));
            }
        };
        switch (static_cast<StreamFault>(fault)) {
        case StreamFault::fileSizeLimit: {
            // Four pieces take 4000 of the 4500 bytes; the fifth would need 5000. The limit is
            // lifted when this block is left, also by an exception, and so before the writer
            // cleans up.
            const FileSizeLimit limit(4500);
            stream();
            break;
        }
        case StreamFault::failedSync: {
            stream();
            // Set once the pieces are written, so the failure comes from the sync in commit and
            // written has reached 10.
            const ScopedVariable failing("KESTRIX_FAIL_FDATASYNC", QByteArray("1"));
            file.commit();
            break;
        }
        case StreamFault::noCommit:
            stream();
            break;
        }
    } catch (const FileError& e) {
        // Unwinding has destroyed the writer by now, so the listing below sees what is left after
        // its cleanup.
        message = e.message();
    }
    QCOMPARE(message, error);
    // The limit stops the fifth piece; the others reach the end.
    QCOMPARE(written, static_cast<StreamFault>(fault) == StreamFault::fileSizeLimit ? 4 : 10);
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, replacing ? QStringList{"report.csv"} : QStringList());
    if (replacing) {
        QCOMPARE(readAll(path), former);
    }
}

QTEST_GUILESS_MAIN(AtomicWriteTest)
#include "test_atomicwrite.moc"
