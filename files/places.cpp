#include "files/places.h"

#include "files/fileerror.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace kestrix {

namespace {

QString crashName() {
    return QString::fromLatin1(crashFileName.data(), static_cast<qsizetype>(crashFileName.size()));
}

} // namespace

QByteArray homeFolder() {
#ifdef Q_OS_UNIX
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        // A service or a cron job may run without HOME; the password database still knows.
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
#else
    return QFile::encodeName(QDir::homePath());
#endif
}

QString dialogFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:/");
#else
    const QByteArray home = homeFolder();
    return home.isEmpty() ? QDir::rootPath() : QDir::cleanPath(QFile::decodeName(home));
#endif
}

CrashFile::CrashFile() {
#ifdef Q_OS_WIN
    path_ = QStringLiteral("c:\\") + crashName();
    shownPath_ = path_;
#else
    const QByteArray home = homeFolder();
    if (home.isEmpty()) {
        throw cannotCreateFile(crashName());
    }
    const QString folder = QDir::cleanPath(QFile::decodeName(home));
    shownPath_ = QDir(folder).filePath(crashName());
    path_ = shownPath_;
#ifdef Q_OS_LINUX
    // Qt decodes a name that is no UTF-8 with replacement characters, and that name leads
    // nowhere; the folder opened by its own bytes is reached through its descriptor instead.
    if (QFile::encodeName(QFile::decodeName(home)) != home) {
        folder_ = Descriptor(::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder_) {
            throw cannotCreateFile(shownPath_);
        }
        path_ = QStringLiteral("/proc/self/fd/%1/").arg(folder_.get()) + crashName();
    }
#endif
#endif
}

} // namespace kestrix
