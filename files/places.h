#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

#ifdef Q_OS_LINUX
#include "files/descriptor.h"
#endif

namespace kestrix {

inline constexpr std::string_view crashFileName = "cpu1.kxp";

// The user's home folder in the bytes the system names it by: HOME, or this user's entry in the
// password database when HOME is unset or empty; empty when neither names one.
QByteArray homeFolder();

// The folder the file dialogs start in: C:/, or without drive letters the home folder (the root
// when there is none).
QString dialogFolder();

// Where the crash routine saves a program that has no file: "c:\cpu1.kxp", or without drive
// letters cpu1.kxp in the home folder. The object holds the place while the file is written.
class CrashFile {
public:
    // Throws FileError "Cannot create file cpu1.kxp" when there is no home folder, and "Cannot
    // create file <path>" when the home folder cannot be reached.
    CrashFile();

    // The path to write to.
    const QString& path() const { return path_; }
    // The path as the user reads it: the crash text and the error messages name this one.
    const QString& shownPath() const { return shownPath_; }

private:
    QString path_;
    QString shownPath_;
#ifdef Q_OS_LINUX
    Descriptor folder_; // the home folder, when nothing but its descriptor can name it
#endif
};

} // namespace kestrix
