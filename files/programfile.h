#pragma once

#include "cpu/machine.h"

#include <QString>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace kestrix {

inline constexpr std::string_view programHeader = "Kestrix : CPU : MS Contents";
inline constexpr std::string_view programVersion = "1";
inline constexpr std::string_view refusedVersionMessage =
    "This program was made with a different version of Kestrix : CPU. It cannot be loaded.";
// The most text the reader will hold; a program file is a few hundred bytes at most.
inline constexpr qint64 programFileCapacity = 1024 * 1024;

// A failure that ends a file command; the message is what the user is shown. what() holds it
// in UTF-8 (a path may hold any character), message() gives it back as a QString.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Replaces the file at path with these bytes atomically: a failed write leaves the former file
// whole. Throws FileError "Cannot create file <path>" (also for a FIFO or a device in the file's
// place) or "Stream write error"; the messages name shownPath.
void writeFileAtomically(const QString& path, std::string_view bytes, const QString& shownPath);
inline void writeFileAtomically(const QString& path, std::string_view bytes) {
    writeFileAtomically(path, bytes, path);
}

// The image buffer of a program file: its lines, each a byte string without its line break.
// Bytes are kept as they are: one byte is one character, both ways.
class ProgramImage {
public:
    void clear() { lines_.clear(); }
    // On a cleared image, leaves exactly this one line.
    void setFirst(std::string_view line);
    void add(std::string_view line) { lines_.emplace_back(line); }
    // Line n, counted from 1; empty when the image has fewer lines.
    std::string_view line(int n) const;
    const std::vector<std::string>& lines() const { return lines_; }

    // The lines joined by CR LF, nothing after the last.
    std::string bytes() const;
    // Replaces the content with the lines cut from the given bytes: CR LF is one break, any
    // other CR or LF a break of its own.
    void setBytes(std::string_view bytes);

    // Replaces the file atomically, on the disk before this returns: a failed write or sync
    // leaves the former file whole. Throws FileError "Cannot create file <path>" (also for a
    // FIFO or a device in the file's place) or "Stream write error". The messages name
    // shownPath, for a path that reaches the file another way than its name.
    void saveToFile(const QString& path, const QString& shownPath) const;
    void saveToFile(const QString& path) const { saveToFile(path, path); }
    // Throws FileError "Cannot open file <path>" (also for anything but a regular file, which
    // is refused before it is opened) or "Text exceeds memo capacity"; the image is left as it
    // was then.
    void loadFromFile(const QString& path);
    // Reads an open device to its end and takes its lines. Throws FileError "Text exceeds memo
    // capacity" when it holds more than programFileCapacity bytes, without reading further;
    // returns false, the image left as it was, when the device fails to read.
    [[nodiscard]] bool read(QIODevice& device);

private:
    std::vector<std::string> lines_;
};

// A file that was read but made with another version of the format.
class ProgramRefused : public FileError {
public:
    ProgramRefused()
        : FileError(QString::fromLatin1(refusedVersionMessage.data(),
                                        qsizetype(refusedVersionMessage.size()))) {}
};

// The eight cell texts of a program file, for those who run a program without a window. Throws
// FileError as loadFromFile does, and ProgramRefused for a file of another version.
std::array<WordText, cellCount> readProgram(const QString& path);

// Builds the image of the current cells.
void updatems(ProgramImage& ms, const MachineState& state);
// True when line 2 is exactly the format version.
bool versionAccepted(const ProgramImage& ms);
// Lines 3 to 10 become the texts of m0 to m7, unchanged; missing lines give empty texts.
void takeCells(const ProgramImage& ms, MachineState& state);

} // namespace kestrix
