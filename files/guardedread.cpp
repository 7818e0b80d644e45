#include "files/guardedread.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef Q_OS_UNIX
#include "files/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace kestrix {

namespace {

// Opens a regular file for reading, or throws.
void openRegularFile(QFile& file, const QString& path) {
    // Qt's resources (the bundled examples) are held in memory, where nothing can block.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw ReadError(ReadFailure::cannotOpen, ENOENT);
        }
        return;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ReadError(ReadFailure::notRegular, 0);
    }
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ReadError(ReadFailure::notRegular, 0);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        throw ReadError(ReadFailure::cannotOpen, EBADF);
    }
    fd.release();
#else
    if (QFileInfo info(path); info.exists() && !info.isFile()) {
        throw ReadError(ReadFailure::notRegular, 0);
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ReadError(ReadFailure::cannotOpen, ENOENT);
    }
#endif
}

} // namespace

ReadError::ReadError(ReadFailure failure, int systemError)
    : std::runtime_error(std::system_category().message(systemError)), failure_(failure),
      systemError_(systemError) {}

std::string readWholeFile(const QString& path, std::size_t limit) {
    QFile file;
    openRegularFile(file, path);
    return readToLimit(file, limit);
}

std::string readToLimit(QIODevice& device, std::size_t limit) {
    const auto most = static_cast<qint64>(limit) + 1;
    // A plain file is read in one piece of its own size, and one byte more to see its end;
    // zero-filling a large buffer cost more than the reading itself.
    const qint64 chunk = device.isSequential()
                             ? 64 * 1024
                             : std::min(std::max<qint64>(device.size() + 1, 4096), most);
    std::string text;
    while (static_cast<qint64>(text.size()) < most) {
        const auto held = static_cast<qint64>(text.size());
        const qint64 wanted = std::min(chunk, most - held);
        text.resize(static_cast<std::size_t>(held + wanted));
        errno = 0;
        const qint64 got = device.read(text.data() + held, wanted);
        if (got < 0) {
            throw ReadError(ReadFailure::cannotRead, errno != 0 ? errno : EIO);
        }
        text.resize(static_cast<std::size_t>(held + got));
        if (got == 0) {
            break;
        }
    }
    return text;
}

} // namespace kestrix
