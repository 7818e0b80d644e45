#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace kestrix::test {

// A writer for a FIFO on a thread of its own: once a reader opens the FIFO, it writes the bytes
// and closes it. Whatever the reader under test does, the FIFO gets a writer, so no open or read
// can wait for ever; on leaving, the object opens the FIFO itself to let its writer finish.
class FifoWriter {
public:
    FifoWriter(const QString& path, const QByteArray& bytes)
        : path_(QFile::encodeName(path)), thread_([fifo = path_, bytes] {
              // A reader that leaves early makes the write fail, not end the test.
              sigset_t pipe;
              sigemptyset(&pipe);
              sigaddset(&pipe, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
              const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
              if (fd >= 0) {
                  const ssize_t written = ::write(fd, bytes.constData(), bytes.size());
                  Q_UNUSED(written);
                  ::close(fd);
              }
          }) {}
    ~FifoWriter() {
        const int reader = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) {
            ::close(reader);
        }
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    QByteArray path_;
    std::thread thread_;
};

} // namespace kestrix::test
