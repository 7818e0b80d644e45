// Where a crash saves a program that has no file, and where the file dialogs start: HOME, the
// password database when HOME is unset or empty (its answers made real by systemfaults.cpp,
// preloaded), none at all, and folder names that are no UTF-8.
#include "environment.h"
#include "files/document.h"
#include "files/places.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrix;

namespace {

// Stands in for the window; a crash save asks nothing.
class NoUi : public DocumentUi {
public:
    QStringList asked;
    bool askSaveChanges() override {
        asked << QStringLiteral("question");
        return false;
    }
    std::optional<QString> chooseFile(FileDialogKind, const QString&) override {
        asked << QStringLiteral("dialog");
        return std::nullopt;
    }
    void showNotice(std::string_view) override { asked << QStringLiteral("notice"); }
};

// The bytes of the file the system names by these bytes.
QByteArray bytesAt(const QByteArray& path) {
    std::ifstream file(path.constData(), std::ios::binary);
    if (!file) {
        return "(missing)";
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    return QByteArray::fromStdString(bytes);
}

bool exists(const QByteArray& path) {
    return ::access(path.constData(), F_OK) == 0;
}

const QByteArray crashImage = "Kestrix : CPU : MS Contents\r\n1\r\n00001000\r\n00000000\r\n"
                              "00000000\r\n00000000\r\n00000000\r\n00000000\r\n00000000\r\n"
                              "00000000";
const QByteArray unset = "(unset)";
const QByteArray noEntry = "(no entry)";
const QByteArray notUtf8 = "/h\xe9\xff";                       // a folder of the scratch
const QString notUtf8Shown = QStringLiteral("/h\uFFFD\uFFFD"); // as Qt decodes it

} // namespace

class PlacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void crashFileAndDialogFolder_data();
    void crashFileAndDialogFolder();
    void crashFileIsAFifo();

private:
    QByteArray scratch() const { return QFile::encodeName(dir_->path()); }
    // The crash save of a program typed into a new document: its error, or none.
    QString crashSave(QString& shownPath);

    std::optional<QTemporaryDir> dir_;
    std::optional<MachineState> state_;
    std::optional<NoUi> ui_;
    std::optional<Document> document_;
};

void PlacesTest::initTestCase() {
    const ScopedVariable home("KESTRIX_PASSWD_HOME", "/probe");
    const passwd* entry = ::getpwuid(::getuid());
    QVERIFY2(entry != nullptr && entry->pw_dir == QByteArray("/probe"),
             "run with the system faults library preloaded (ctest does)");
}

void PlacesTest::init() {
    dir_.emplace();
    QVERIFY(dir_->isValid());
    for (const QByteArray& folder : {QByteArray("/home"), QByteArray("/pw"), notUtf8}) {
        QCOMPARE(::mkdir((scratch() + folder).constData(), 0700), 0);
    }
    state_.emplace();
    ui_.emplace();
    document_.emplace(*state_, *ui_);
    state_->setCell(0, "00001000");
    QVERIFY(document_->changed());
}

void PlacesTest::cleanup() {
    document_.reset();
    // Qt cannot name the folder that is no UTF-8, so it could not remove it.
    ::unlink((scratch() + notUtf8 + "/cpu1.kxp").constData());
    ::rmdir((scratch() + notUtf8).constData());
    dir_.reset();
}

QString PlacesTest::crashSave(QString& shownPath) {
    try {
        shownPath = document_->crashSave();
    } catch (const FileError& e) {
        return e.message();
    }
    return {};
}

void PlacesTest::crashFileAndDialogFolder_data() {
    // %1 is the scratch folder, which holds the folders home, pw and h\xe9\xff.
    QTest::addColumn<QByteArray>("home");      // HOME, or unset
    QTest::addColumn<QByteArray>("passwd");    // this user's home folder there, or no entry
    QTest::addColumn<QByteArray>("folder");    // where cpu1.kxp lands; empty: nowhere
    QTest::addColumn<QString>("shown");        // the crash file as the crash text names it
    QTest::addColumn<QString>("error");        // the failed crash save's message
    QTest::addColumn<QString>("dialogFolder"); // where the file dialogs start

    const QString noError;
    const QString noFile = "Cannot create file cpu1.kxp";
    // clang-format off
    QTest::newRow("HOME names the folder")
        << QByteArray("%1/home") << QByteArray("%1/pw") << QByteArray("%1/home")
        << "%1/home/cpu1.kxp" << noError << "%1/home";
    QTest::newRow("HOME with a trailing slash")
        << QByteArray("%1/home/") << QByteArray("%1/pw") << QByteArray("%1/home")
        << "%1/home/cpu1.kxp" << noError << "%1/home";
    QTest::newRow("HOME empty: the password database's folder")
        << QByteArray("") << QByteArray("%1/pw") << QByteArray("%1/pw")
        << "%1/pw/cpu1.kxp" << noError << "%1/pw";
    QTest::newRow("HOME unset: the password database's folder")
        << unset << QByteArray("%1/pw") << QByteArray("%1/pw")
        << "%1/pw/cpu1.kxp" << noError << "%1/pw";
    QTest::newRow("HOME unset, no entry for the user: no crash file")
        << unset << noEntry << QByteArray() << "" << noFile << "/";
    QTest::newRow("HOME empty, an entry without a folder: no crash file")
        << QByteArray("") << QByteArray("") << QByteArray() << "" << noFile << "/";
    QTest::newRow("HOME not UTF-8: lands in the folder of those bytes")
        << "%1" + notUtf8 << QByteArray("%1/pw") << "%1" + notUtf8
        << "%1" + notUtf8Shown + "/cpu1.kxp" << noError << "%1" + notUtf8Shown;
    QTest::newRow("password database's folder not UTF-8")
        << unset << "%1" + notUtf8 << "%1" + notUtf8
        << "%1" + notUtf8Shown + "/cpu1.kxp" << noError << "%1" + notUtf8Shown;
    QTest::newRow("HOME not UTF-8 and missing: named as decoded")
        << QByteArray("%1/gone\xe9") << QByteArray("%1/pw") << QByteArray()
        << "" << "Cannot create file %1/gone\uFFFD/cpu1.kxp" << "%1/gone\uFFFD";
    // clang-format on
}

void PlacesTest::crashFileAndDialogFolder() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, passwd);
    QFETCH(QByteArray, folder);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QFETCH(QString, dialogFolder);
    const auto inScratch = [this](QByteArray bytes) {
        return bytes.replace("%1", scratch());
    };
    const auto shownInScratch = [this](QString text) {
        return text.replace("%1", dir_->path());
    };

    const ScopedVariable homeVariable("HOME", home == unset ? std::nullopt
                                                            : std::optional(inScratch(home)));
    const ScopedVariable noEntryVariable("KESTRIX_PASSWD_NO_ENTRY",
                                         passwd == noEntry ? std::optional<QByteArray>("1")
                                                           : std::nullopt);
    const ScopedVariable passwdVariable(
        "KESTRIX_PASSWD_HOME", passwd == noEntry ? std::nullopt : std::optional(inScratch(passwd)));

    for (const FileDialogKind kind : {FileDialogKind::open, FileDialogKind::save}) {
        QCOMPARE(fileDialogSettings(kind).directory, shownInScratch(dialogFolder));
    }
    QString shownPath;
    QCOMPARE(crashSave(shownPath), shownInScratch(error));
    QCOMPARE(shownPath, shownInScratch(shown));
    for (const QByteArray& candidate : {QByteArray("/home"), QByteArray("/pw"), notUtf8}) {
        const QByteArray path = scratch() + candidate + "/cpu1.kxp";
        if (scratch() + candidate == inScratch(folder)) {
            QCOMPARE(bytesAt(path), crashImage);
        } else {
            QVERIFY2(!exists(path), path.constData());
        }
    }
    QCOMPARE(document_->changed(), folder.isEmpty());
    QCOMPARE(document_->filename(), QStringLiteral("NEW"));
    QCOMPARE(ui_->asked, QStringList{});
}

void PlacesTest::crashFileIsAFifo() {
    // Refused before anything waits on it, and left a FIFO.
    const QByteArray fifo = scratch() + "/home/cpu1.kxp";
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const ScopedVariable home("HOME", scratch() + "/home");

    QString shownPath;
    QCOMPARE(crashSave(shownPath), QStringLiteral("Cannot create file ") + dir_->path() +
                                       QStringLiteral("/home/cpu1.kxp"));
    struct stat info {};
    QCOMPARE(::stat(fifo.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QVERIFY(document_->changed());
}

QTEST_GUILESS_MAIN(PlacesTest)
#include "test_places.moc"
