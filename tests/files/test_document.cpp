// The File commands and the save question, driven through a scripted stand-in for the window's
// boxes and dialogs, on real files in a scratch folder.
#include "environment.h"
#include "filebytes.h"
#include "files/document.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrix;
using kestrix::test::writeAll;

namespace {

using Cells = QList<QByteArray>;

const QMap<QString, Cells> programs = {
    {"Z", Cells(cellCount, "00000000")},
    {"P",
     {"00010110", "00100111", "00110101", "11110000", "00000000", "00000000", "00000011",
      "00000100"}},
    {"E",
     {"00010110", "00100111", "00110101", "11110000", "00000000", "00000000", "00000011",
      "11111111"}},
    {"Q",
     {"00010111", "01000110", "00110101", "11110000", "00000000", "00000000", "00001001",
      "00000010"}},
};

QByteArray fileOf(const Cells& cells, const QByteArray& version = "1") {
    return (Cells{"Kestrix : CPU : MS Contents", version} + cells).join("\r\n");
}

Cells cellsOf(const MachineState& state) {
    Cells cells;
    for (int i = 0; i < cellCount; ++i) {
        const std::string_view text = state.cell(i);
        cells << QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    return cells;
}

// The name of the program that cells hold, or "?".
QString programName(const Cells& cells) {
    for (auto it = programs.begin(); it != programs.end(); ++it) {
        if (it.value() == cells) {
            return it.key();
        }
    }
    return QStringLiteral("?");
}

// The name of the program a file holds, or "?" for anything else.
QString programInFile(const QByteArray& bytes) {
    ProgramImage ms;
    ms.setBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!versionAccepted(ms) || ms.lines().size() != 10) {
        return QStringLiteral("?");
    }
    MachineState state;
    takeCells(ms, state);
    return programName(cellsOf(state));
}

// Every file under root with its bytes.
QMap<QString, QByteArray> snapshot(const QDir& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            files.insert(root.relativeFilePath(path), file.readAll());
        }
    }
    return files;
}

// Each file under root whose bytes differ from before, as file=program.
QStringList writtenSince(const QMap<QString, QByteArray>& before, const QDir& root) {
    QStringList wrote;
    const QMap<QString, QByteArray> after = snapshot(root);
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value()) {
            wrote << it.key() + "=" + programInFile(it.value());
        }
    }
    return wrote;
}

// Stands in for the window: answers from a script and writes down everything it shows.
class ScriptedUi : public DocumentUi {
public:
    explicit ScriptedUi(const QDir& root) : root_(root) {}

    QStringList answers; // "yes", "no", "cancel" or a file name under the root
    QStringList shown;

    bool askSaveChanges() override {
        shown << QStringLiteral("question");
        return next() == QLatin1String("yes");
    }
    std::optional<QString> chooseFile(FileDialogKind kind, const QString& name) override {
        shown << QStringLiteral("%1 dialog [%2]")
                     .arg(kind == FileDialogKind::open ? "open" : "save", relative(name));
        const QString answer = next();
        if (answer == QLatin1String("cancel")) {
            return std::nullopt;
        }
        return root_.filePath(answer);
    }
    void showNotice(std::string_view text) override {
        shown << QStringLiteral("notice: ") + QString::fromLatin1(text);
    }

    QString relative(const QString& path) const {
        return path.isEmpty() || path == QLatin1String("NEW") ? path : root_.relativeFilePath(path);
    }

private:
    QString next() {
        if (answers.isEmpty()) {
            shown << QStringLiteral("(no answer left)");
            return QStringLiteral("cancel");
        }
        return answers.takeFirst();
    }

    QDir root_;
};

const QString refusal = QStringLiteral("notice: This program was made with a different version of "
                                       "Kestrix : CPU. It cannot be loaded.");

} // namespace

class DocumentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void openExample_data();
    void openExample();
    void changedMark();
    void dialogSettings_data();
    void dialogSettings();

private:
    void setCells(const Cells& cells);
    void start(const QString& how);

    std::optional<QTemporaryDir> dir_;
    std::optional<QDir> root_;
    std::optional<ScopedVariable> home_; // the crash file lands in the scratch folder
    std::optional<MachineState> state_;
    std::optional<ScriptedUi> ui_;
    std::optional<Document> document_;
};

void DocumentTest::init() {
    dir_.emplace();
    root_.emplace(dir_->path());
    home_.emplace("HOME", QFile::encodeName(root_->path()));
    QVERIFY(root_->mkdir("work"));
    writeAll(root_->filePath("work/mine.kxp"), fileOf(programs["P"]));
    writeAll(root_->filePath("other.kxp"), fileOf(programs["Q"]));
    writeAll(root_->filePath("same.kxp"), fileOf(programs["P"]));
    writeAll(root_->filePath("refused.kxp"), fileOf(programs["Q"], "2"));
    state_.emplace();
    ui_.emplace(*root_);
    document_.emplace(*state_, *ui_);
}

void DocumentTest::cleanup() {
    document_.reset();
    ui_.reset();
    state_.reset();
    home_.reset();
    root_.reset();
    dir_.reset();
}

void DocumentTest::setCells(const Cells& cells) {
    for (int i = 0; i < cellCount; ++i) {
        state_->setCell(i, cells[i].toStdString());
    }
}

// The starting states of the table:
//   fresh         just created: "NEW", unchanged, all cells zero
//   typed         P typed into the cells of a new program
//   filed         work/mine.kxp opened (P); the file then goes stale on disk, so that any
//                 write to it shows
//   filed edited  filed, then the last cell edited (E)
//   folder gone   filed edited, and the folder of its file removed
void DocumentTest::start(const QString& how) {
    if (how == QLatin1String("typed") || how == QLatin1String("typed after a crash")) {
        setCells(programs["P"]);
        if (how == QLatin1String("typed after a crash")) {
            writeAll(root_->filePath("cpu1.kxp"), "an earlier crash");
        }
    } else if (how != QLatin1String("fresh")) {
        ui_->answers = {"work/mine.kxp"};
        document_->open();
        writeAll(root_->filePath("work/mine.kxp"), "stale");
        if (how != QLatin1String("filed")) {
            setCells(programs["E"]);
        }
        if (how == QLatin1String("folder gone")) {
            QVERIFY(QDir(root_->filePath("work")).removeRecursively());
        }
    }
    ui_->shown.clear();
    QVERIFY(ui_->answers.isEmpty());
}

void DocumentTest::commands_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("written"); // file=program of each file the command wrote
    QTest::addColumn<QString>("filename");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("openName");
    QTest::addColumn<QString>("saveName");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("error"); // %1 is the scratch folder

    const QString noError;
    const QString failedCreate = "Cannot create file %1/missing/a.kxp";
    const QString mine = "work/mine.kxp";
    const QString question = "question";
    const QString openBlank = "open dialog []";
    const QString saveBlank = "save dialog []";
    const QString openMine = "open dialog [work/mine.kxp]";
    const QString saveMine = "save dialog [work/mine.kxp]";

    // clang-format off
    QTest::newRow("fresh, New: no question")
        << "fresh" << "new" << QStringList{} << QStringList{} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("fresh, Close: no question")
        << "fresh" << "close" << QStringList{} << QStringList{} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, New, No: reset without saving")
        << "typed" << "new" << QStringList{"no"} << QStringList{question} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, New, Yes, Save As cancelled: program lost")
        << "typed" << "new" << QStringList{"yes", "cancel"} << QStringList{question, saveBlank}
        << QStringList{} << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, New, Yes, Save As: saved, then reset")
        << "typed" << "new" << QStringList{"yes", "a.kxp"} << QStringList{question, saveBlank}
        << QStringList{"a.kxp=P"} << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, New, Yes, failed Save As: nothing reset")
        << "typed" << "new" << QStringList{"yes", "missing/a.kxp"}
        << QStringList{question, saveBlank} << QStringList{}
        << "NEW" << true << "" << "missing/a.kxp" << "P" << failedCreate;
    QTest::newRow("filed, New: both dialog names cleared")
        << "filed" << "new" << QStringList{} << QStringList{} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, Close, No: closes unsaved")
        << "typed" << "close" << QStringList{"no"} << QStringList{question} << QStringList{}
        << "NEW" << true << "" << "" << "P" << noError;
    QTest::newRow("typed, Close, Yes, Save As cancelled: closes unsaved")
        << "typed" << "close" << QStringList{"yes", "cancel"} << QStringList{question, saveBlank}
        << QStringList{} << "NEW" << true << "" << "" << "P" << noError;
    QTest::newRow("typed, Close, Yes, failed Save As: stays open")
        << "typed" << "close" << QStringList{"yes", "missing/a.kxp"}
        << QStringList{question, saveBlank} << QStringList{}
        << "NEW" << true << "" << "missing/a.kxp" << "P" << failedCreate;
    QTest::newRow("filed edited, Close, Yes: saved to its file")
        << "filed edited" << "close" << QStringList{"yes"} << QStringList{question}
        << QStringList{"work/mine.kxp=E"} << mine << false << mine << mine << "E" << noError;
    QTest::newRow("folder gone, Close, Yes: failed save, stays open")
        << "folder gone" << "close" << QStringList{"yes"} << QStringList{question}
        << QStringList{} << mine << true << mine << mine << "E"
        << "Cannot create file %1/work/mine.kxp";
    QTest::newRow("filed, Open cancelled: nothing changes")
        << "filed" << "open" << QStringList{"cancel"} << QStringList{openMine} << QStringList{}
        << mine << false << mine << mine << "P" << noError;
    QTest::newRow("typed, Open, Yes, then Open cancelled: saved, cells kept")
        << "typed" << "open" << QStringList{"yes", "a.kxp", "cancel"}
        << QStringList{question, saveBlank, openBlank} << QStringList{"a.kxp=P"}
        << "a.kxp" << false << "" << "a.kxp" << "P" << noError;
    QTest::newRow("fresh, Open: accepted file")
        << "fresh" << "open" << QStringList{"other.kxp"} << QStringList{openBlank}
        << QStringList{} << "other.kxp" << false << "other.kxp" << "other.kxp" << "Q" << noError;
    QTest::newRow("filed edited, Open, No: other file replaces the cells")
        << "filed edited" << "open" << QStringList{"no", "other.kxp"}
        << QStringList{question, openMine} << QStringList{}
        << "other.kxp" << false << "other.kxp" << "other.kxp" << "Q" << noError;
    QTest::newRow("typed, Open, No, file equal to the cells: unchanged")
        << "typed" << "open" << QStringList{"no", "same.kxp"} << QStringList{question, openBlank}
        << QStringList{} << "same.kxp" << false << "same.kxp" << "same.kxp" << "P" << noError;
    QTest::newRow("typed, Open, No, refused file: asked a second time")
        << "typed" << "open" << QStringList{"no", "refused.kxp", "no"}
        << QStringList{question, openBlank, refusal, question} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, Open, No, refused file, Yes: saved, then new")
        << "typed" << "open" << QStringList{"no", "refused.kxp", "yes", "a.kxp"}
        << QStringList{question, openBlank, refusal, question, saveBlank}
        << QStringList{"a.kxp=P"} << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, Open, Yes saved, refused file: no second question")
        << "typed" << "open" << QStringList{"yes", "a.kxp", "refused.kxp"}
        << QStringList{question, saveBlank, openBlank, refusal} << QStringList{"a.kxp=P"}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("filed, Open, refused file: new program")
        << "filed" << "open" << QStringList{"refused.kxp"} << QStringList{openMine, refusal}
        << QStringList{} << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, Open, No, missing file: nothing changes")
        << "typed" << "open" << QStringList{"no", "gone.kxp"} << QStringList{question, openBlank}
        << QStringList{} << "NEW" << true << "gone.kxp" << "" << "P"
        << "Cannot open file %1/gone.kxp";
    QTest::newRow("typed, Open, Yes, failed Save As: no open dialog")
        << "typed" << "open" << QStringList{"yes", "missing/a.kxp"}
        << QStringList{question, saveBlank} << QStringList{}
        << "NEW" << true << "" << "missing/a.kxp" << "P" << failedCreate;
    QTest::newRow("fresh, open a named file: accepted, no dialog")
        << "fresh" << "openFile other.kxp" << QStringList{} << QStringList{} << QStringList{}
        << "other.kxp" << false << "other.kxp" << "other.kxp" << "Q" << noError;
    QTest::newRow("fresh, open a named file, refused: notice, new program")
        << "fresh" << "openFile refused.kxp" << QStringList{} << QStringList{refusal}
        << QStringList{} << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("typed, open a named file, refused, No: asked as after Open's dialog")
        << "typed" << "openFile refused.kxp" << QStringList{"no"}
        << QStringList{refusal, question} << QStringList{}
        << "NEW" << false << "" << "" << "Z" << noError;
    QTest::newRow("fresh, open a named file, missing: nothing changes")
        << "fresh" << "openFile gone.kxp" << QStringList{} << QStringList{} << QStringList{}
        << "NEW" << false << "gone.kxp" << "" << "Z" << "Cannot open file %1/gone.kxp";
    QTest::newRow("filed, Save: writes though unchanged, no dialog")
        << "filed" << "save" << QStringList{} << QStringList{} << QStringList{"work/mine.kxp=P"}
        << mine << false << mine << mine << "P" << noError;
    QTest::newRow("typed, Save: as Save As")
        << "typed" << "save" << QStringList{"a.kxp"} << QStringList{saveBlank}
        << QStringList{"a.kxp=P"} << "a.kxp" << false << "" << "a.kxp" << "P" << noError;
    QTest::newRow("folder gone, Save: fails, stays changed")
        << "folder gone" << "save" << QStringList{} << QStringList{} << QStringList{}
        << mine << true << mine << mine << "E" << "Cannot create file %1/work/mine.kxp";
    QTest::newRow("filed, Save As: proposes the opened path, takes the new one")
        << "filed" << "saveAs" << QStringList{"a.kxp"} << QStringList{saveMine}
        << QStringList{"a.kxp=P"} << "a.kxp" << false << mine << "a.kxp" << "P" << noError;
    QTest::newRow("filed edited, Save As cancelled: as before")
        << "filed edited" << "saveAs" << QStringList{"cancel"} << QStringList{saveMine}
        << QStringList{} << mine << true << mine << mine << "E" << noError;
    QTest::newRow("filed edited, failed Save As: keeps the chosen path")
        << "filed edited" << "saveAs" << QStringList{"missing/a.kxp"} << QStringList{saveMine}
        << QStringList{} << mine << true << mine << "missing/a.kxp" << "E" << failedCreate;
    QTest::newRow("typed, crash save: cpu1.kxp in the home folder, no question")
        << "typed" << "crash" << QStringList{} << QStringList{"crash save to cpu1.kxp"}
        << QStringList{"cpu1.kxp=P"} << "NEW" << false << "" << "" << "P" << noError;
    QTest::newRow("typed, crash save: an earlier crash file replaced without asking")
        << "typed after a crash" << "crash" << QStringList{}
        << QStringList{"crash save to cpu1.kxp"} << QStringList{"cpu1.kxp=P"} << "NEW" << false
        << "" << "" << "P" << noError;
    QTest::newRow("filed edited, crash save: its own file")
        << "filed edited" << "crash" << QStringList{} << QStringList{"crash save to " + mine}
        << QStringList{"work/mine.kxp=E"} << mine << false << mine << mine << "E" << noError;
    QTest::newRow("folder gone, crash save: fails, stays changed")
        << "folder gone" << "crash" << QStringList{} << QStringList{} << QStringList{}
        << mine << true << mine << mine << "E" << "Cannot create file %1/work/mine.kxp";
    // clang-format on
}

void DocumentTest::commands() {
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, written);
    QFETCH(QString, filename);
    QFETCH(bool, changed);
    QFETCH(QString, openName);
    QFETCH(QString, saveName);
    QFETCH(QString, cells);
    QFETCH(QString, error);

    const std::array<WordText, registerCount> registers = {
        "00000111", "00000100", "11110000", "00001111", "00000111", "11110000", "00000111", "x"};
    for (int r = 0; r < registerCount; ++r) {
        state_->setReg(static_cast<Register>(r), registers[r]);
    }
    this->start(start);
    const QMap<QString, QByteArray> before = snapshot(*root_);

    const QMap<QString, void (Document::*)()> commands = {
        {"new", &Document::newProgram}, {"open", &Document::open},   {"save", &Document::save},
        {"saveAs", &Document::saveAs},  {"close", &Document::close},
    };
    // "openFile NAME" opens the file NAME under the scratch folder, as the command line does.
    const QString openFile = QStringLiteral("openFile ");
    QVERIFY(commands.contains(command) || command == "crash" || command.startsWith(openFile));
    ui_->answers = answers;
    QString failure;
    try {
        if (command == "crash") {
            ui_->shown << "crash save to " + ui_->relative(document_->crashSave());
        } else if (command.startsWith(openFile)) {
            document_->openFile(root_->filePath(command.mid(openFile.size())));
        } else {
            (*document_.*commands[command])();
        }
    } catch (const FileError& e) {
        failure = e.message();
    }

    QCOMPARE(ui_->shown, shown);
    QCOMPARE(ui_->answers, QStringList{});
    QCOMPARE(writtenSince(before, *root_), written);
    QCOMPARE(failure, QString(error).replace("%1", root_->path()));
    QCOMPARE(ui_->relative(document_->filename()), filename);
    QCOMPARE(document_->changed(), changed);
    QCOMPARE(document_->hasFile(), filename != "NEW");
    QCOMPARE(ui_->relative(document_->openDialogName()), openName);
    QCOMPARE(ui_->relative(document_->saveDialogName()), saveName);
    QCOMPARE(programName(cellsOf(*state_)), cells);
    for (int r = 0; r < registerCount; ++r) {
        QCOMPARE(state_->reg(static_cast<Register>(r)), registers[r]);
    }
}

void DocumentTest::openExample_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("example");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("saveName");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("error");

    const QString noError;
    const QString question = "question";
    const QString saveBlank = "save dialog []";
    // clang-format off
    QTest::newRow("fresh: no question, the example's cells, untitled")
        << "fresh" << "examples/Q.KXP" << QStringList{} << QStringList{} << QStringList{}
        << false << "Q.KXP" << "Q" << noError;
    QTest::newRow("typed, No: the example replaces the cells unsaved")
        << "typed" << "examples/Q.KXP" << QStringList{"no"} << QStringList{question}
        << QStringList{} << false << "Q.KXP" << "Q" << noError;
    QTest::newRow("typed, Yes: saved under a name, then the example")
        << "typed" << "examples/Q.KXP" << QStringList{"yes", "a.kxp"}
        << QStringList{question, saveBlank} << QStringList{"a.kxp=P"} << false << "Q.KXP" << "Q"
        << noError;
    QTest::newRow("typed, Yes, Save As cancelled: program lost")
        << "typed" << "examples/Q.KXP" << QStringList{"yes", "cancel"}
        << QStringList{question, saveBlank} << QStringList{} << false << "Q.KXP" << "Q" << noError;
    QTest::newRow("typed, Yes, failed Save As: no example")
        << "typed" << "examples/Q.KXP" << QStringList{"yes", "missing/a.kxp"}
        << QStringList{question, saveBlank} << QStringList{} << true << "missing/a.kxp" << "P"
        << "Cannot create file %1/missing/a.kxp";
    QTest::newRow("filed edited, Yes: saved to its file, then untitled")
        << "filed edited" << "examples/Q.KXP" << QStringList{"yes"} << QStringList{question}
        << QStringList{"work/mine.kxp=E"} << false << "Q.KXP" << "Q" << noError;
    QTest::newRow("filed: untitled afterwards")
        << "filed" << "examples/Q.KXP" << QStringList{} << QStringList{} << QStringList{}
        << false << "Q.KXP" << "Q" << noError;
    QTest::newRow("another version: refused as Open refuses it")
        << "fresh" << "refused.kxp" << QStringList{} << QStringList{refusal} << QStringList{}
        << false << "" << "Z" << noError;
    // clang-format on
}

void DocumentTest::openExample() {
    QFETCH(QString, start);
    QFETCH(QString, example);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, written);
    QFETCH(bool, changed);
    QFETCH(QString, saveName);
    QFETCH(QString, cells);
    QFETCH(QString, error);
    QVERIFY(root_->mkdir("examples"));
    writeAll(root_->filePath("examples/Q.KXP"), fileOf(programs["Q"]));
    this->start(start);
    const QMap<QString, QByteArray> before = snapshot(*root_);

    ui_->answers = answers;
    QString failure;
    try {
        document_->openExample(root_->filePath(example));
    } catch (const FileError& e) {
        failure = e.message();
    }

    QCOMPARE(ui_->shown, shown);
    QCOMPARE(ui_->answers, QStringList{});
    QCOMPARE(writtenSince(before, *root_), written);
    QCOMPARE(failure, QString(error).replace("%1", root_->path()));
    QCOMPARE(programName(cellsOf(*state_)), cells);
    QCOMPARE(document_->changed(), changed);
    QCOMPARE(ui_->relative(document_->saveDialogName()), saveName);
    if (error.isEmpty()) {
        QCOMPARE(document_->filename(), QString("NEW"));
        // Save asks for a name, proposing the example's; the example is never written.
        ui_->shown.clear();
        ui_->answers = {"cancel"};
        document_->save();
        QCOMPARE(ui_->shown, QStringList{"save dialog [" + saveName + "]"});
    }
    QCOMPARE(snapshot(*root_).value("examples/Q.KXP"), fileOf(programs["Q"]));
}

void DocumentTest::changedMark() {
    QCOMPARE(document_->filename(), QString("NEW"));
    QCOMPARE(document_->changed(), false);
    state_->setCell(3, "00000000"); // the text it holds: no change
    QCOMPARE(document_->changed(), false);
    state_->setCell(3, "0000000");
    QCOMPARE(document_->changed(), true);
}

void DocumentTest::dialogSettings_data() {
    QTest::addColumn<FileDialogKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("mustExist");
    QTest::newRow("open") << FileDialogKind::open << "Open CPU Program" << true;
    QTest::newRow("save") << FileDialogKind::save << "Save CPU Program" << false;
}

void DocumentTest::dialogSettings() {
    QFETCH(FileDialogKind, kind);
    QFETCH(QString, title);
    QFETCH(bool, mustExist);
    const FileDialogSettings settings = fileDialogSettings(kind);
    QCOMPARE(settings.title, title);
    QCOMPARE(settings.filter, QString("Kestrix : CPU Programs (*.KXP *.kxp)"));
    QCOMPARE(settings.defaultSuffix, QString("KXP"));
    QCOMPARE(settings.directory, QDir::homePath());
    QCOMPARE(settings.mustExist, mustExist);
    QCOMPARE(settings.confirmOverwrite, !mustExist);
}

QTEST_GUILESS_MAIN(DocumentTest)
#include "test_document.moc"
