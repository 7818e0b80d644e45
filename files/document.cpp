/*
 * Runs the File commands on one program, moving it between the machine's cells, the image ms_ and
 * a file. Loading goes from file to image to cells, with the version check before any cell is
 * touched; saving goes the other way. A changed cell sets changed_, and each command clears it as
 * its last step on success, so a FileError on the way leaves the mark as it was.
 */
#include "document.h"

#include "files/places.h"

#include <QFileInfo>

namespace kestrix {

namespace {

constexpr std::string_view emptyWord = "00000000";

} // namespace

FileDialogSettings fileDialogSettings(FileDialogKind kind) {
    const bool open = kind == FileDialogKind::open;
    return FileDialogSettings{
        .title = open ? QStringLiteral("Open CPU Program") : QStringLiteral("Save CPU Program"),
        // Lower-case names are listed too, where file names are case-sensitive.
        .filter = QStringLiteral("Kestrix : CPU Programs (*.KXP *.kxp)"),
        .defaultSuffix = QStringLiteral("KXP"),
        .directory = dialogFolder(),
        .mustExist = open,
        .confirmOverwrite = !open,
    };
}

// The callback holds this, so the object must stay where it was built.
Document::Document(MachineState& state, DocumentUi& ui)
    : state_(state), ui_(ui), filename_(QString::fromLatin1(newProgramName)),
      changeSubscription_(state.onCellChanged([this](int) { changed_ = true; })) {}

bool Document::hasFile() const {
    return filename_ != QLatin1StringView(newProgramName);
}

void Document::savePrompt() {
    if (changed_ && ui_.askSaveChanges()) {
        save();
    }
}

void Document::newProgram() {
    savePrompt();
    for (int i = 0; i < cellCount; ++i) {
        state_.setCell(i, emptyWord);
    }
    // The name "NEW" is itself the sign that there is no file: hasFile() compares with it, and
    // save() then turns to saveAs().
    filename_ = QString::fromLatin1(newProgramName);
    openName_.clear();
    saveName_.clear();
    changed_ = false;
}

void Document::open() {
    savePrompt();
    const std::optional<QString> path = ui_.chooseFile(FileDialogKind::open, openName_);
    if (!path) {
        return;
    }
    openFile(*path);
}

bool Document::readAccepted(const QString& path) {
    loadProgram(ms_, path);
    if (!versionAccepted(ms_)) {
        ui_.showNotice(refusedVersionMessage);
        // The refused file changed no cell, so this asks again when the program is still
        // unsaved.
        newProgram();
        return false;
    }
    return true;
}

void Document::openFile(const QString& path) {
    // Set before the read, so the dialog proposes this path again after a failed read; a refused
    // version clears it through newProgram().
    openName_ = path;
    if (!readAccepted(path)) {
        return;
    }
    filename_ = path;
    saveName_ = path;
    takeCells(ms_, state_);
    // Cleared only after takeCells, since cell changes reported while loading set the mark.
    changed_ = false;
}

void Document::openExample(const QString& path) {
    savePrompt();
    if (!readAccepted(path)) {
        return;
    }
    filename_ = QString::fromLatin1(newProgramName);
    saveName_ = QFileInfo(path).fileName();
    takeCells(ms_, state_);
    changed_ = false;
}

void Document::save() {
    if (!hasFile()) {
        saveAs();
        return;
    }
    updatems(ms_, state_);
    saveProgram(ms_, filename_);
    changed_ = false;
}

void Document::saveAs() {
    // The image is the cells as they were when the command was given.
    updatems(ms_, state_);
    const std::optional<QString> path = ui_.chooseFile(FileDialogKind::save, saveName_);
    if (!path) {
        return;
    }
    // Kept even if the write below throws, while filename_ and changed_ move on only after it
    // succeeds.
    saveName_ = *path;
    saveProgram(ms_, *path);
    filename_ = *path;
    changed_ = false;
}

void Document::close() {
    savePrompt();
}

QString Document::crashSave() {
    if (hasFile()) {
        // With a file present, save() does not reach saveAs(), so no dialog opens during a crash.
        save();
        return filename_;
    }
    const CrashFile file;
    updatems(ms_, state_);
    saveProgram(ms_, file.path(), file.shownPath());
    changed_ = false;
    return file.shownPath();
}

} // namespace kestrix
