#pragma once

#include <QString>
#include <cstddef>
#include <stdexcept>
#include <string>

class QIODevice;

namespace kestrix {

enum class ReadFailure {
    cannotOpen, // the open failed: systemError() says why
    notRegular, // a folder, a FIFO or a device: refused before it is opened
    cannotRead, // the read failed: systemError() says why
};

// A file that could not be read; what() is the system's text for systemError().
class ReadError : public std::runtime_error {
public:
    ReadError(ReadFailure failure, int systemError);
    ReadFailure failure() const { return failure_; }
    int systemError() const { return systemError_; }

private:
    ReadFailure failure_;
    int systemError_;
};

// The bytes of a regular file, or of one of Qt's resources (":/..."), no more than limit + 1:
// a longer result tells the caller the file holds more than limit. A FIFO holds open(2) until
// a writer comes and a device may never end, so the open does not wait and anything but a
// regular file is refused before a byte is read. Throws ReadError.
std::string readWholeFile(const QString& path, std::size_t limit);

// The same for a path in the system's own bytes, which need be text in no encoding (a Latin-1
// name from an old USB stick). A class's worth of files is read here, so each costs four
// system calls: open, fstat, one read of its size and a byte more, close. Throws ReadError.
std::string readWholeFileAt(const std::string& pathBytes, std::size_t limit);

// The bytes of an open device up to its end, no more than limit + 1, so that an endless device
// ends the read too. Throws ReadError cannotRead.
std::string readToLimit(QIODevice& device, std::size_t limit);

} // namespace kestrix
