#include "programfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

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

void writeFileAtomically(const QString& path, std::string_view bytes) {
    // Unbuffered: with Qt's buffer, a flush cut short inside commit() went unnoticed and a short
    // file replaced the former one. The former file is only replaced by commit(), once the whole
    // image is on the disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileError(withPath("Cannot create file ", path));
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        throw FileError(QStringLiteral("Stream write error"));
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError) {
            throw FileError(QStringLiteral("Stream write error"));
        }
        throw FileError(withPath("Cannot create file ", path));
    }
}

void ProgramImage::saveToFile(const QString& path) const {
    writeFileAtomically(path, bytes());
}

void ProgramImage::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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
    constexpr qint64 chunk = 64 * 1024;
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
