#pragma once

#include "cpu/machine.h"
#include "files/programfile.h"

#include <QString>
#include <optional>

namespace kestrix {

inline constexpr std::string_view newProgramName = "NEW";
inline constexpr std::string_view saveChangesQuestion = "Save changes to your program?";

enum class FileDialogKind { open, save };

// The fixed settings of the two file dialogs.
// (The open dialog's read-only check box has no counterpart in Qt's dialog and is left out.)
struct FileDialogSettings {
    QString title;         // "Open CPU Program" / "Save CPU Program"
    QString filter;        // one entry listing *.KXP (and *.kxp)
    QString defaultSuffix; // "KXP", added to a name typed without an extension
    QString directory;     // the folder a dialog starts in (files/places.h)
    bool mustExist;        // open: only an existing file in an existing folder is returned
    bool confirmOverwrite; // save: asks before replacing an existing file
};
FileDialogSettings fileDialogSettings(FileDialogKind kind);

// Everything modal that the document commands need; the main window implements it.
class DocumentUi {
public:
    virtual ~DocumentUi() = default;
    // "Save changes to your program?" with Yes (default) and No; true for Yes.
    virtual bool askSaveChanges() = 0;
    // Shows the dialog with the given name in its name box; the chosen full path, or nothing
    // when cancelled.
    virtual std::optional<QString> chooseFile(FileDialogKind kind, const QString& name) = 0;
    // A plain notice with OK (the refusal of a file of another version).
    virtual void showNotice(std::string_view text) = 0;
};

// The program being edited: its file name, its changed mark and the File commands.
// File failures leave as FileError, with the state as the command left it.
class Document {
public:
    // The start values: filename "NEW", changed 0.
    Document(MachineState& state, DocumentUi& ui);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const QString& filename() const { return filename_; }
    bool changed() const { return changed_; }
    const QString& openDialogName() const { return openName_; }
    const QString& saveDialogName() const { return saveName_; }

    void newProgram(); // New
    void open();       // Open
    // Open's steps after its dialog: the program file at path replaces the cells, or is refused
    // with the notice and a new program. Also the file named on the command line.
    void openFile(const QString& path);
    void save();   // Save
    void saveAs(); // Save As
    // Open Example: the save question, then the cells of the example's file (a file of another
    // version is refused as Open refuses it). The program stays untitled, so Save asks for a
    // name and an example is never written over; the save dialog proposes the example's name.
    void openExample(const QString& path);
    // The save question before the window closes. Throws when the save that Yes started fails;
    // the window then stays open.
    void close();

    // The crash routine's save: through Save when the program has a file, else the image of
    // the cells to the crash file (files/places.h), the name untouched. Clears the mark and
    // returns the path, as the crash text names it.
    QString crashSave();
    bool hasFile() const;

private:
    void savePrompt();
    // Reads the file into the image. A file of another version is refused with its notice and
    // gives a new program: false.
    bool readAccepted(const QString& path);

    MachineState& state_;
    DocumentUi& ui_;
    ProgramImage ms_;
    QString filename_;
    bool changed_ = false;
    QString openName_;
    QString saveName_;
    MachineState::Subscription changeSubscription_;
};

} // namespace kestrix
