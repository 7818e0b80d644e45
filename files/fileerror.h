#pragma once

#include <QString>
#include <stdexcept>

namespace kestrix {

// A failure that ends a file command; the message is what the user is shown. what() holds it
// in UTF-8 (a path may hold any character), message() gives it back as a QString.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// "Cannot open file <path>", "Cannot open folder <path>", "Cannot create file <path>" and
// "Stream write error".
FileError cannotOpenFile(const QString& path);
FileError cannotOpenFolder(const QString& path);
FileError cannotCreateFile(const QString& path);
FileError streamWriteError();

} // namespace kestrix
