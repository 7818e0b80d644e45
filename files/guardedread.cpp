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

#ifdef Q_OS_UNIX
// O_NONBLOCK: a FIFO's open does not wait for a writer; on a regular file it changes nothing.
// O_NOCTTY: a terminal named by mistake does not become the program's own.
Descriptor openRegular(const std::string& name, struct stat& info) {
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        throw ReadError(ReadFailure::cannotOpen, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ReadError(ReadFailure::notRegular, 0);
    }
    return fd;
}

// Reads into text from its current size on, in pieces of chunk, until the end or most bytes.
// A short read of a regular file is its end, so a file that keeps its size is read in one call.
void readPieces(int fd, std::string& text, std::size_t chunk, std::size_t most) {
    while (text.size() < most) {
        const std::size_t held = text.size();
        const std::size_t wanted = std::min(chunk, most - held);
        text.resize(held + wanted);
        ssize_t got = 0;
        do {
            got = ::read(fd, text.data() + held, wanted);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            const int error = errno;
            throw ReadError(ReadFailure::cannotRead, error);
        }
        text.resize(held + static_cast<std::size_t>(got));
        if (static_cast<std::size_t>(got) < wanted) {
            break;
        }
    }
}
#endif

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
#ifndef Q_OS_UNIX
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
#ifdef Q_OS_UNIX
    if (!path.startsWith(QLatin1Char(':'))) {
        return readWholeFileAt(QFile::encodeName(path).toStdString(), limit);
    }
#endif
    QFile file;
    openRegularFile(file, path);
    return readToLimit(file, limit);
}

#ifdef Q_OS_UNIX
std::string readWholeFileAt(const std::string& pathBytes, std::size_t limit) {
    struct stat info {};
    const Descriptor fd = openRegular(pathBytes, info);
    const std::size_t most = limit + 1;
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    std::string text;
    readPieces(fd.get(), text, std::min(std::max<std::size_t>(size + 1, 4096), most), most);
    return text;
}

#else
std::string readWholeFileAt(const std::string& pathBytes, std::size_t limit) {
    return readWholeFile(QFile::decodeName(QByteArray::fromStdString(pathBytes)), limit);
}

#endif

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
