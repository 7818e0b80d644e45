#include "programfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#ifdef Q_OS_UNIX
#include "files/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrix {

namespace {

constexpr std::string_view lineBreak = "\r\n";
constexpr int firstCellLine = 3;

QString withPath(const char* message, const QString& path) {
    return QString::fromLatin1(message) + QDir::toNativeSeparators(path);
}

[[noreturn]] void throwCapacity() {
    throw FileError(QStringLiteral("Text exceeds memo capacity"));
}

// Opens a regular file for reading. A FIFO holds open(2) until a writer comes and a device may
// never end, so anything else is refused before it is opened; the open itself does not wait, for
// a FIFO that takes the file's place in between.
bool openRegularFile(QFile& file, const QString& path) {
    // Qt's resources (the bundled examples) are held in memory, where nothing can block.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    fd.release();
    return true;
#else
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

// Qt 6.4's commit() syncs the file but ignores the result: a disk that fails the sync (EIO from
// a dying USB stick) would replace the former file with one that may never reach it.
bool syncToDisk(QSaveFile& file) {
    if (!file.flush()) {
        return false;
    }
#if defined(Q_OS_LINUX)
    return ::fdatasync(file.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

// The rename lives in the folder: without a sync of it, a power cut can bring the former file
// back. Best effort, the file itself being safe by now.
void syncFolder(const QString& path) {
#ifdef Q_OS_UNIX
    // The save went to a link's target, as QSaveFile resolves it.
    const QFileInfo info(path);
    const QString folder =
        info.isSymLink() ? QFileInfo(info.symLinkTarget()).absolutePath() : info.absolutePath();
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

void ProgramImage::setFirst(std::string_view line) {
    if (lines_.empty()) {
        lines_.emplace_back(line);
    } else {
        lines_.front() = line;
    }
}

std::string_view ProgramImage::line(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) {
        return {};
    }
    return lines_[static_cast<std::size_t>(n - 1)];
}

std::string ProgramImage::bytes() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            out += lineBreak;
        }
        out += lines_[i];
    }
    return out;
}

void ProgramImage::setBytes(std::string_view bytes) {
    lines_.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines_.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    // The text after the last break is a line too, empty when the bytes end with a break.
    lines_.emplace_back(bytes.substr(start));
}

void writeFileAtomically(const QString& path, std::string_view data, const QString& shownPath) {
    // A FIFO or a device is no program file: the rename would put a plain file in its place.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        throw FileError(withPath("Cannot create file ", shownPath));
    }
    // Unbuffered: with Qt's buffer, a flush cut short inside commit() went unnoticed and a short
    // file replaced the former one. The former file is only replaced by commit(), once the whole
    // image is on the disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileError(withPath("Cannot create file ", shownPath));
    }
    const auto size = static_cast<qint64>(data.size());
    if (file.write(data.data(), size) != size || !syncToDisk(file)) {
        throw FileError(QStringLiteral("Stream write error"));
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError) {
            throw FileError(QStringLiteral("Stream write error"));
        }
        throw FileError(withPath("Cannot create file ", shownPath));
    }
    syncFolder(path);
}

void ProgramImage::saveToFile(const QString& path, const QString& shownPath) const {
    writeFileAtomically(path, bytes(), shownPath);
}

void ProgramImage::loadFromFile(const QString& path) {
    QFile file;
    if (!openRegularFile(file, path)) {
        throw FileError(withPath("Cannot open file ", path));
    }
    if (!read(file)) {
        throw FileError(withPath("Cannot open file ", path));
    }
}

bool ProgramImage::read(QIODevice& device) {
    // A plain file says its size up front; anything else is read no further than one byte past
    // the capacity, so an endless device ends the read too.
    if (!device.isSequential() && device.size() > programFileCapacity) {
        throwCapacity();
    }
    // A plain file is read in one piece of its own size, and one byte more to see its end;
    // zero-filling a large buffer cost more than the reading itself.
    const qint64 chunk = device.isSequential() ? 64 * 1024 : device.size() + 1;
    std::string text;
    while (static_cast<qint64>(text.size()) <= programFileCapacity) {
        const auto held = static_cast<qint64>(text.size());
        const qint64 wanted = std::min(chunk, programFileCapacity + 1 - held);
        text.resize(static_cast<std::size_t>(held + wanted));
        const qint64 got = device.read(text.data() + held, wanted);
        if (got < 0) {
            return false;
        }
        text.resize(static_cast<std::size_t>(held + got));
        if (got == 0) {
            break;
        }
    }
    if (static_cast<qint64>(text.size()) > programFileCapacity) {
        throwCapacity();
    }
    setBytes(text);
    return true;
}

void updatems(ProgramImage& ms, const MachineState& state) {
    ms.clear();
    ms.setFirst(programHeader);
    ms.add(programVersion);
    for (int i = 0; i < cellCount; ++i) {
        ms.add(state.cell(i));
    }
}

bool versionAccepted(const ProgramImage& ms) {
    return ms.line(2) == programVersion;
}

std::array<WordText, cellCount> readProgram(const QString& path) {
    ProgramImage ms;
    ms.loadFromFile(path);
    if (!versionAccepted(ms)) {
        throw ProgramRefused();
    }
    MachineState state;
    takeCells(ms, state);
    std::array<WordText, cellCount> cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = state.cell(i);
    }
    return cells;
}

void takeCells(const ProgramImage& ms, MachineState& state) {
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, ms.line(firstCellLine + i));
    }
}

} // namespace kestrix
