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

// The contents are distinct, so cells can be traced back to one name. E is P with its last cell
// changed from 00000100 to 11111111; Z is what a new program holds. Each list needs cellCount
// entries, since setCells indexes that many.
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

// Ten lines joined by CR LF with none after the last: title, version and the eight cells. Version
// 1 is accepted; the tests pass 2 for a file that must be refused.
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
    // Reads the bytes through ProgramImage and checks the version and the ten lines before
    // takeCells is called. A file holding just "stale" ends as "?".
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
    // Files alone, without Hidden, leaves hidden files out; a file that cannot be opened is left
    // out too.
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
    // Goes by content: a rewrite with the same bytes does not show, a removed file does not
    // either, and a new file shows unless it is empty. The entries come sorted by path, an order
    // the expected lists must follow.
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

    // Anything but "yes" counts as No, and so does a script that has run out.
    bool askSaveChanges() override {
        shown << QStringLiteral("question");
        return next() == QLatin1String("yes");
    }
    // Notes the proposed name before it answers, so the tests see what each dialog starts from. An
    // answer is taken as a path under the root, and the file need not exist; "cancel" gives no
    // choice.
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

    // Makes paths comparable with the tables, which cannot know the scratch folder. A blank name
    // and "NEW" stand for no file and stay as they are.
    QString relative(const QString& path) const {
        return path.isEmpty() || path == QLatin1String("NEW") ? path : root_.relativeFilePath(path);
    }

private:
    // Takes the answers in order. When none is left it says so in shown, which fails the
    // comparison there, and cancels, so an unexpected box neither crashes the test nor gets an
    // approval.
    QString next() {
        if (answers.isEmpty()) {
            shown << QStringLiteral("(no answer left)");
            return QStringLiteral("cancel");
        }
        return answers.takeFirst();
    }

    QDir root_;
};

// One File command from one of start()'s states, and what the user sees and the files hold
// afterwards.
struct CommandCase {
    // Rows give the fields in the order declared here, as designated initializers require, and
    // leave out those that stay blank or false; moving a field breaks the tables.
    QString start;
    QString command;       // new, open, save, saveAs, close, crash, or "openFile NAME"
    QStringList answers{}; // given to the boxes and dialogs in turn
    QStringList shown{};   // every box and dialog shown
    QStringList written{}; // file=program of each file the command wrote
    QString filename;      // the document's file, relative to the scratch folder; "NEW" for none
    bool changed = false;
    QString openName{}; // the names the open and save dialogs propose next
    QString saveName{};
    QString cells;   // the program the cells hold
    QString error{}; // the command's FileError; %1 is the scratch folder
};

// Open Example from one of start()'s states.
struct ExampleCase {
    // There is no field for the document's file name: after a call without an error it must be
    // "NEW", which openExample checks itself.
    QString start;
    QString example; // the file opened, relative to the scratch folder
    QStringList answers{};
    QStringList shown{};
    QStringList written{};
    bool changed = false;
    QString saveName{};
    QString cells;
    QString error{};
};

// A braced list cannot stand on the right of <<, so this function's parameter gives the rows'
// designated initializers their type.
void addCommandRow(const char* name, const CommandCase& c) {
    QTest::newRow(name) << c;
}

void addExampleRow(const char* name, const ExampleCase& c) {
    QTest::newRow(name) << c;
}

const QString refusal = QStringLiteral("notice: This program was made with a different version of "
                                       "Kestrix : CPU. It cannot be loaded.");

} // namespace

// Makes the two types usable as test data columns. The macro has to stand outside any namespace
// and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(CommandCase)
Q_DECLARE_METATYPE(ExampleCase)

class DocumentTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each row, so no row sees files, cells or a
    // document from another.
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

    // Optional so that init can build them anew for each row. The document works on *state_ and
    // *ui_, so both must exist before it and outlive it.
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
    // HOME is set before the document is created, and its former value comes back when home_ is
    // reset. Both the crash save and the dialogs' starting folder then lie in the scratch folder
    // rather than the user's real home.
    home_.emplace("HOME", QFile::encodeName(root_->path()));
    QVERIFY(root_->mkdir("work"));
    writeAll(root_->filePath("work/mine.kxp"), fileOf(programs["P"]));
    writeAll(root_->filePath("other.kxp"), fileOf(programs["Q"]));
    writeAll(root_->filePath("same.kxp"), fileOf(programs["P"]));
    // Holds Q in an unaccepted version: had the refused file been loaded after all, the cells
    // would show Q and not Z.
    writeAll(root_->filePath("refused.kxp"), fileOf(programs["Q"], "2"));
    state_.emplace();
    ui_.emplace(*root_);
    document_.emplace(*state_, *ui_);
}

// The reverse of init: the document goes before the state and window it refers to, HOME is
// restored, and the folder is deleted last.
void DocumentTest::cleanup() {
    document_.reset();
    ui_.reset();
    state_.reset();
    home_.reset();
    root_.reset();
    dir_.reset();
}

// Writes through the state, not the document, so the document has to notice the change by itself.
// cells must hold at least cellCount texts.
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
    // Names are not checked against a list: one that is neither fresh nor a typed state is taken
    // as a filed one, and unless it is exactly "filed" its last cell is edited. "typed after a
    // crash" adds an earlier cpu1.kxp to typed.
    if (how == QLatin1String("typed") || how == QLatin1String("typed after a crash")) {
        setCells(programs["P"]);
        if (how == QLatin1String("typed after a crash")) {
            writeAll(root_->filePath("cpu1.kxp"), "an earlier crash");
        }
    } else if (how != QLatin1String("fresh")) {
        // The document is fresh and unchanged, so Open asks nothing first and this single answer
        // feeds its dialog.
        ui_->answers = {"work/mine.kxp"};
        document_->open();
        // Saving P over a file that already holds P would leave the same bytes and escape
        // writtenSince; over "stale" it shows as work/mine.kxp=P.
        writeAll(root_->filePath("work/mine.kxp"), "stale");
        if (how != QLatin1String("filed")) {
            setCells(programs["E"]);
        }
        if (how == QLatin1String("folder gone")) {
            QVERIFY(QDir(root_->filePath("work")).removeRecursively());
        }
    }
    // Drops the dialog shown during setup, so that shown holds the command's own boxes alone. Any
    // answer still waiting means the setup did not run as planned.
    ui_->shown.clear();
    QVERIFY(ui_->answers.isEmpty());
}

void DocumentTest::commands_data() {
    QTest::addColumn<CommandCase>("c");

    // %1 stays open here, since Qt Test builds the table before init has made the scratch folder;
    // commands() puts the path in.
    const QString failedCreate = "Cannot create file %1/missing/a.kxp";
    const QString mine = "work/mine.kxp";
    const QString question = "question";
    // Empty brackets mean that the dialog proposes no name.
    const QString openBlank = "open dialog []";
    const QString saveBlank = "save dialog []";
    const QString openMine = "open dialog [work/mine.kxp]";
    const QString saveMine = "save dialog [work/mine.kxp]";

    // clang-format off
    addCommandRow("fresh, New: no question",
        {.start = "fresh", .command = "new", .filename = "NEW", .cells = "Z"});
    addCommandRow("fresh, Close: no question",
        {.start = "fresh", .command = "close", .filename = "NEW", .cells = "Z"});
    addCommandRow("typed, New, No: reset without saving",
        {.start = "typed", .command = "new", .answers = {"no"}, .shown = {question},
         .filename = "NEW", .cells = "Z"});
    // Cancelling the dialog after Yes does not cancel New: the cells are reset and no file is
    // written.
    addCommandRow("typed, New, Yes, Save As cancelled: program lost",
        {.start = "typed", .command = "new", .answers = {"yes", "cancel"},
         .shown = {question, saveBlank}, .filename = "NEW", .cells = "Z"});
    addCommandRow("typed, New, Yes, Save As: saved, then reset",
        {.start = "typed", .command = "new", .answers = {"yes", "a.kxp"},
         .shown = {question, saveBlank}, .written = {"a.kxp=P"}, .filename = "NEW", .cells = "Z"});
    // The error leaves New before the reset, so P and the changed mark stay; the path that failed
    // is still proposed the next time.
    addCommandRow("typed, New, Yes, failed Save As: nothing reset",
        {.start = "typed", .command = "new", .answers = {"yes", "missing/a.kxp"},
         .shown = {question, saveBlank}, .filename = "NEW", .changed = true,
         .saveName = "missing/a.kxp", .cells = "P", .error = failedCreate});
    addCommandRow("filed, New: both dialog names cleared",
        {.start = "filed", .command = "new", .filename = "NEW", .cells = "Z"});
    addCommandRow("typed, Close, No: closes unsaved",
        {.start = "typed", .command = "close", .answers = {"no"}, .shown = {question},
         .filename = "NEW", .changed = true, .cells = "P"});
    addCommandRow("typed, Close, Yes, Save As cancelled: closes unsaved",
        {.start = "typed", .command = "close", .answers = {"yes", "cancel"},
         .shown = {question, saveBlank}, .filename = "NEW", .changed = true, .cells = "P"});
    addCommandRow("typed, Close, Yes, failed Save As: stays open",
        {.start = "typed", .command = "close", .answers = {"yes", "missing/a.kxp"},
         .shown = {question, saveBlank}, .filename = "NEW", .changed = true,
         .saveName = "missing/a.kxp", .cells = "P", .error = failedCreate});
    addCommandRow("filed edited, Close, Yes: saved to its file",
        {.start = "filed edited", .command = "close", .answers = {"yes"}, .shown = {question},
         .written = {"work/mine.kxp=E"}, .filename = mine, .openName = mine, .saveName = mine,
         .cells = "E"});
    addCommandRow("folder gone, Close, Yes: failed save, stays open",
        {.start = "folder gone", .command = "close", .answers = {"yes"}, .shown = {question},
         .filename = mine, .changed = true, .openName = mine, .saveName = mine, .cells = "E",
         .error = "Cannot create file %1/work/mine.kxp"});
    addCommandRow("filed, Open cancelled: nothing changes",
        {.start = "filed", .command = "open", .answers = {"cancel"}, .shown = {openMine},
         .filename = mine, .openName = mine, .saveName = mine, .cells = "P"});
    // Saving as a.kxp fills in the save dialog's name but not the open dialog's, which is
    // therefore still blank.
    addCommandRow("typed, Open, Yes, then Open cancelled: saved, cells kept",
        {.start = "typed", .command = "open", .answers = {"yes", "a.kxp", "cancel"},
         .shown = {question, saveBlank, openBlank}, .written = {"a.kxp=P"}, .filename = "a.kxp",
         .saveName = "a.kxp", .cells = "P"});
    addCommandRow("fresh, Open: accepted file",
        {.start = "fresh", .command = "open", .answers = {"other.kxp"}, .shown = {openBlank},
         .filename = "other.kxp", .openName = "other.kxp", .saveName = "other.kxp", .cells = "Q"});
    addCommandRow("filed edited, Open, No: other file replaces the cells",
        {.start = "filed edited", .command = "open", .answers = {"no", "other.kxp"},
         .shown = {question, openMine}, .filename = "other.kxp", .openName = "other.kxp",
         .saveName = "other.kxp", .cells = "Q"});
    // The load alters no cell text, yet the changed mark left by typing must clear.
    addCommandRow("typed, Open, No, file equal to the cells: unchanged",
        {.start = "typed", .command = "open", .answers = {"no", "same.kxp"},
         .shown = {question, openBlank}, .filename = "same.kxp", .openName = "same.kxp",
         .saveName = "same.kxp", .cells = "P"});
    // The answer No saves nothing and leaves the mark set, so the switch to a new program after
    // the refusal asks once more.
    addCommandRow("typed, Open, No, refused file: asked a second time",
        {.start = "typed", .command = "open", .answers = {"no", "refused.kxp", "no"},
         .shown = {question, openBlank, refusal, question}, .filename = "NEW", .cells = "Z"});
    addCommandRow("typed, Open, No, refused file, Yes: saved, then new",
        {.start = "typed", .command = "open", .answers = {"no", "refused.kxp", "yes", "a.kxp"},
         .shown = {question, openBlank, refusal, question, saveBlank}, .written = {"a.kxp=P"},
         .filename = "NEW", .cells = "Z"});
    addCommandRow("typed, Open, Yes saved, refused file: no second question",
        {.start = "typed", .command = "open", .answers = {"yes", "a.kxp", "refused.kxp"},
         .shown = {question, saveBlank, openBlank, refusal}, .written = {"a.kxp=P"},
         .filename = "NEW", .cells = "Z"});
    addCommandRow("filed, Open, refused file: new program",
        {.start = "filed", .command = "open", .answers = {"refused.kxp"},
         .shown = {openMine, refusal}, .filename = "NEW", .cells = "Z"});
    // The chosen path is kept for the next open dialog even though the file is missing; the save
    // dialog's name stays blank, as nothing was loaded.
    addCommandRow("typed, Open, No, missing file: nothing changes",
        {.start = "typed", .command = "open", .answers = {"no", "gone.kxp"},
         .shown = {question, openBlank}, .filename = "NEW", .changed = true, .openName = "gone.kxp",
         .cells = "P", .error = "Cannot open file %1/gone.kxp"});
    addCommandRow("typed, Open, Yes, failed Save As: no open dialog",
        {.start = "typed", .command = "open", .answers = {"yes", "missing/a.kxp"},
         .shown = {question, saveBlank}, .filename = "NEW", .changed = true,
         .saveName = "missing/a.kxp", .cells = "P", .error = failedCreate});
    addCommandRow("fresh, open a named file: accepted, no dialog",
        {.start = "fresh", .command = "openFile other.kxp", .filename = "other.kxp",
         .openName = "other.kxp", .saveName = "other.kxp", .cells = "Q"});
    addCommandRow("fresh, open a named file, refused: notice, new program",
        {.start = "fresh", .command = "openFile refused.kxp", .shown = {refusal}, .filename = "NEW",
         .cells = "Z"});
    // No question comes before a named file is read; it comes after the refusal, when the typed
    // cells would be lost to the new program.
    addCommandRow("typed, open a named file, refused, No: asked as after Open's dialog",
        {.start = "typed", .command = "openFile refused.kxp", .answers = {"no"},
         .shown = {refusal, question}, .filename = "NEW", .cells = "Z"});
    addCommandRow("fresh, open a named file, missing: nothing changes",
        {.start = "fresh", .command = "openFile gone.kxp", .filename = "NEW",
         .openName = "gone.kxp", .cells = "Z", .error = "Cannot open file %1/gone.kxp"});
    addCommandRow("filed, Save: writes though unchanged, no dialog",
        {.start = "filed", .command = "save", .written = {"work/mine.kxp=P"}, .filename = mine,
         .openName = mine, .saveName = mine, .cells = "P"});
    addCommandRow("typed, Save: as Save As",
        {.start = "typed", .command = "save", .answers = {"a.kxp"}, .shown = {saveBlank},
         .written = {"a.kxp=P"}, .filename = "a.kxp", .saveName = "a.kxp", .cells = "P"});
    addCommandRow("folder gone, Save: fails, stays changed",
        {.start = "folder gone", .command = "save", .filename = mine, .changed = true,
         .openName = mine, .saveName = mine, .cells = "E",
         .error = "Cannot create file %1/work/mine.kxp"});
    // The two names part here: the open dialog keeps the file that was opened, the save dialog
    // takes the file just saved.
    addCommandRow("filed, Save As: proposes the opened path, takes the new one",
        {.start = "filed", .command = "saveAs", .answers = {"a.kxp"}, .shown = {saveMine},
         .written = {"a.kxp=P"}, .filename = "a.kxp", .openName = mine, .saveName = "a.kxp",
         .cells = "P"});
    addCommandRow("filed edited, Save As cancelled: as before",
        {.start = "filed edited", .command = "saveAs", .answers = {"cancel"}, .shown = {saveMine},
         .filename = mine, .changed = true, .openName = mine, .saveName = mine, .cells = "E"});
    // A failed save changes the proposal alone: filename is still work/mine.kxp and the edit still
    // counts as unsaved.
    addCommandRow("filed edited, failed Save As: keeps the chosen path",
        {.start = "filed edited", .command = "saveAs", .answers = {"missing/a.kxp"},
         .shown = {saveMine}, .filename = mine, .changed = true, .openName = mine,
         .saveName = "missing/a.kxp", .cells = "E", .error = failedCreate});
    // The crash save clears the mark but does not make cpu1.kxp the document's file, so filename
    // stays "NEW".
    addCommandRow("typed, crash save: cpu1.kxp in the home folder, no question",
        {.start = "typed", .command = "crash", .shown = {"crash save to cpu1.kxp"},
         .written = {"cpu1.kxp=P"}, .filename = "NEW", .cells = "P"});
    addCommandRow("typed, crash save: an earlier crash file replaced without asking",
        {.start = "typed after a crash", .command = "crash", .shown = {"crash save to cpu1.kxp"},
         .written = {"cpu1.kxp=P"}, .filename = "NEW", .cells = "P"});
    addCommandRow("filed edited, crash save: its own file",
        {.start = "filed edited", .command = "crash", .shown = {"crash save to " + mine},
         .written = {"work/mine.kxp=E"}, .filename = mine, .openName = mine, .saveName = mine,
         .cells = "E"});
    // shown stays empty, since crashSave throws before its line is added.
    addCommandRow("folder gone, crash save: fails, stays changed",
        {.start = "folder gone", .command = "crash", .filename = mine, .changed = true,
         .openName = mine, .saveName = mine, .cells = "E",
         .error = "Cannot create file %1/work/mine.kxp"});
    // clang-format on
}

void DocumentTest::commands() {
    QFETCH(const CommandCase, c);

    // No command touches the registers.
    const std::array<std::pair<Register, WordText>, registerCount> registers{{
        {Register::mar, "00000111"},
        {Register::pc, "00000100"},
        {Register::cir, "11110000"},
        {Register::cu, "00001111"},
        {Register::mwb, "00000111"},
        {Register::mrb, "11110000"},
        {Register::accu1, "00000111"},
        {Register::accu2, "x"},
    }};
    // No text is all zeros, so a command that zeroed the registers would be caught at the end.
    for (const auto& [r, text] : registers) {
        state_->setReg(r, text);
    }
    this->start(c.start);
    // Taken after start, so that the files the setup writes do not count as the command's.
    const QMap<QString, QByteArray> before = snapshot(*root_);

    // Commands called without an argument or a result; crashSave returns a path and openFile takes
    // one, so those are called separately.
    const QMap<QString, void (Document::*)()> commands = {
        {"new", &Document::newProgram}, {"open", &Document::open},   {"save", &Document::save},
        {"saveAs", &Document::saveAs},  {"close", &Document::close},
    };
    // "openFile NAME" opens the file NAME under the scratch folder, as the command line does.
    const QString openFile = QStringLiteral("openFile ");
    // A misspelt command stops here; looked up in the map it would give a null member pointer, and
    // calling that is undefined.
    QVERIFY(commands.contains(c.command) || c.command == "crash" || c.command.startsWith(openFile));
    ui_->answers = c.answers;
    QString failure;
    try {
        if (c.command == "crash") {
            ui_->shown << "crash save to " + ui_->relative(document_->crashSave());
        } else if (c.command.startsWith(openFile)) {
            // mid drops the nine characters of the prefix: "openFile other.kxp" leaves
            // "other.kxp".
            document_->openFile(root_->filePath(c.command.mid(openFile.size())));
        } else {
            (*document_.*commands[c.command])();
        }
    } catch (const FileError& e) {
        failure = e.message();
    }

    QCOMPARE(ui_->shown, c.shown);
    // An answer left over means that an expected box never came.
    QCOMPARE(ui_->answers, QStringList{});
    QCOMPARE(writtenSince(before, *root_), c.written);
    QCOMPARE(failure, QString(c.error).replace("%1", root_->path()));
    QCOMPARE(ui_->relative(document_->filename()), c.filename);
    QCOMPARE(document_->changed(), c.changed);
    QCOMPARE(document_->hasFile(), c.filename != "NEW");
    QCOMPARE(ui_->relative(document_->openDialogName()), c.openName);
    QCOMPARE(ui_->relative(document_->saveDialogName()), c.saveName);
    QCOMPARE(programName(cellsOf(*state_)), c.cells);
    for (const auto& [r, text] : registers) {
        QCOMPARE(state_->reg(r), text);
    }
}

// The expected save name is the example's bare file name, Q.KXP; a proposal that kept the folder
// would show as examples/Q.KXP and fail.
void DocumentTest::openExample_data() {
    QTest::addColumn<ExampleCase>("c");

    const QString question = "question";
    const QString saveBlank = "save dialog []";
    // clang-format off
    addExampleRow(
        "fresh: no question, the example's cells, untitled",
        {.start = "fresh", .example = "examples/Q.KXP", .saveName = "Q.KXP", .cells = "Q"});
    addExampleRow("typed, No: the example replaces the cells unsaved",
        {.start = "typed", .example = "examples/Q.KXP", .answers = {"no"}, .shown = {question},
         .saveName = "Q.KXP", .cells = "Q"});
    addExampleRow("typed, Yes: saved under a name, then the example",
        {.start = "typed", .example = "examples/Q.KXP", .answers = {"yes", "a.kxp"},
         .shown = {question, saveBlank}, .written = {"a.kxp=P"}, .saveName = "Q.KXP",
         .cells = "Q"});
    addExampleRow("typed, Yes, Save As cancelled: program lost",
        {.start = "typed", .example = "examples/Q.KXP", .answers = {"yes", "cancel"},
         .shown = {question, saveBlank}, .saveName = "Q.KXP", .cells = "Q"});
    // The failed save stops the command before the example replaces anything: P stays, still
    // marked as changed.
    addExampleRow("typed, Yes, failed Save As: no example",
        {.start = "typed", .example = "examples/Q.KXP", .answers = {"yes", "missing/a.kxp"},
         .shown = {question, saveBlank}, .changed = true, .saveName = "missing/a.kxp", .cells = "P",
         .error = "Cannot create file %1/missing/a.kxp"});
    addExampleRow("filed edited, Yes: saved to its file, then untitled",
        {.start = "filed edited", .example = "examples/Q.KXP", .answers = {"yes"},
         .shown = {question}, .written = {"work/mine.kxp=E"}, .saveName = "Q.KXP", .cells = "Q"});
    addExampleRow(
        "filed: untitled afterwards",
        {.start = "filed", .example = "examples/Q.KXP", .saveName = "Q.KXP", .cells = "Q"});
    addExampleRow("another version: refused as Open refuses it",
        {.start = "fresh", .example = "refused.kxp", .shown = {refusal}, .cells = "Z"});
    // clang-format on
}

void DocumentTest::openExample() {
    QFETCH(const ExampleCase, c);
    // Made before the snapshot, so that the example does not count as written.
    QVERIFY(root_->mkdir("examples"));
    writeAll(root_->filePath("examples/Q.KXP"), fileOf(programs["Q"]));
    this->start(c.start);
    const QMap<QString, QByteArray> before = snapshot(*root_);

    ui_->answers = c.answers;
    QString failure;
    try {
        document_->openExample(root_->filePath(c.example));
    } catch (const FileError& e) {
        failure = e.message();
    }

    QCOMPARE(ui_->shown, c.shown);
    QCOMPARE(ui_->answers, QStringList{});
    QCOMPARE(writtenSince(before, *root_), c.written);
    QCOMPARE(failure, QString(c.error).replace("%1", root_->path()));
    QCOMPARE(programName(cellsOf(*state_)), c.cells);
    QCOMPARE(document_->changed(), c.changed);
    QCOMPARE(ui_->relative(document_->saveDialogName()), c.saveName);
    // After a failed save the document keeps its former state, so the checks below apply to the
    // rows without an error.
    if (c.error.isEmpty()) {
        QCOMPARE(document_->filename(), QString("NEW"));
        // Save asks for a name, proposing the example's; the example is never written.
        ui_->shown.clear();
        ui_->answers = {"cancel"};
        document_->save();
        QCOMPARE(ui_->shown, QStringList{"save dialog [" + c.saveName + "]"});
    }
    // Runs for the failing row too: in no case may the example's own bytes change.
    QCOMPARE(snapshot(*root_).value("examples/Q.KXP"), fileOf(programs["Q"]));
}

void DocumentTest::changedMark() {
    QCOMPARE(document_->filename(), QString("NEW"));
    QCOMPARE(document_->changed(), false);
    state_->setCell(3, "00000000"); // the text it holds: no change
    QCOMPARE(document_->changed(), false);
    // One zero fewer than the cell holds: the mark goes by the text, not by the number it spells.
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
    // init has pointed HOME at the scratch folder, so this does not depend on the user's real
    // home.
    QCOMPARE(settings.directory, QDir::homePath());
    QCOMPARE(settings.mustExist, mustExist);
    // Opening needs an existing file and has nothing to overwrite; saving accepts a new name and
    // asks before replacing.
    QCOMPARE(settings.confirmOverwrite, !mustExist);
}

QTEST_GUILESS_MAIN(DocumentTest)
#include "test_document.moc"
