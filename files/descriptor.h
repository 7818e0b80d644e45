#pragma once

// POSIX only: the files/ sources include this inside Q_OS_UNIX.
#include <unistd.h>
#include <utility>

namespace kestrix {

// An open file descriptor with one owner, closed when the owner goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Hands the descriptor on; this object no longer closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace kestrix
