/*
 * Builds the errors in one place so their wording stays the same; each function returns the error
 * and the caller throws it. Paths are shown with the platform's own separators.
 */
#include "files/fileerror.h"

#include <QDir>

namespace kestrix {

FileError cannotOpenFile(const QString& path) {
    return FileError(QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(path));
}

FileError cannotOpenFolder(const QString& path) {
    return FileError(QStringLiteral("Cannot open folder ") + QDir::toNativeSeparators(path));
}

FileError cannotCreateFile(const QString& path) {
    return FileError(QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path));
}

FileError streamWriteError() {
    return FileError(QStringLiteral("Stream write error"));
}

} // namespace kestrix
