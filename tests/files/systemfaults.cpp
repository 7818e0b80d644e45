// System calls that fail for real, for the tests that preload this library (LD_PRELOAD). Each
// one is steered by the test through the environment; left alone, it is the C library's.
//   KESTRIX_FAIL_FDATASYNC    set: fdatasync fails with EIO, as on a dying disk
//   KESTRIX_PASSWD_HOME       set: the password database gives this user that home folder
//   KESTRIX_PASSWD_NO_ENTRY   set: the password database has no entry for this user
//   KESTRIX_FSYNC_LOG         a file: each fsync of a folder adds the folder's path to it, a line
//   KESTRIX_KILL_AT           fdatasync or renameat: that call kills the process, as a power
//                             cut or a kill at that moment would end it
//   KESTRIX_DENY_OPEN         a path's end, such as /locked: open and opendir of a path that
//                             ends so fail with EACCES, as a file or folder without read
//                             permission fails for anyone but root (and the tests run as root)
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <class Function> Function* following(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

void killAt(const char* call) {
    if (const char* at = std::getenv("KESTRIX_KILL_AT");
        at != nullptr && std::strcmp(at, call) == 0) {
        ::raise(SIGKILL);
    }
}

bool denied(const char* path) {
    const char* end = std::getenv("KESTRIX_DENY_OPEN");
    if (end == nullptr || path == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(path);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(path + length - endLength, end) == 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    if (denied(path)) {
        errno = EACCES;
        return -1;
    }
    static auto* const real = following<int(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" DIR* opendir(const char* path) {
    if (denied(path)) {
        errno = EACCES;
        return nullptr;
    }
    static auto* const real = following<DIR*(const char*)>("opendir");
    return real(path);
}

extern "C" int fsync(int fd) {
    struct stat info {};
    if (const char* log = std::getenv("KESTRIX_FSYNC_LOG");
        log != nullptr && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        char folder[PATH_MAX];
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t size = ::readlink(self.c_str(), folder, sizeof folder - 1);
        const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (size > 0 && out >= 0) {
            folder[size] = '\n';
            if (::write(out, folder, static_cast<std::size_t>(size) + 1) != size + 1) {
                errno = 0;
            }
        }
        if (out >= 0) {
            ::close(out);
        }
    }
    static auto* const real = following<int(int)>("fsync");
    return real(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    killAt("renameat");
    static auto* const real = following<int(int, const char*, int, const char*)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

extern "C" int fdatasync(int fd) {
    killAt("fdatasync");
    if (std::getenv("KESTRIX_FAIL_FDATASYNC") != nullptr) {
        errno = EIO;
        return -1;
    }
    static auto* const real = following<int(int)>("fdatasync");
    return real(fd);
}

extern "C" passwd* getpwuid(uid_t uid) {
    if (std::getenv("KESTRIX_PASSWD_NO_ENTRY") != nullptr) {
        return nullptr;
    }
    if (char* home = std::getenv("KESTRIX_PASSWD_HOME"); home != nullptr) {
        static char name[] = "learner";
        static char password[] = "x";
        static char shell[] = "/bin/sh";
        static passwd entry{};
        entry = passwd{.pw_name = name,
                       .pw_passwd = password,
                       .pw_uid = uid,
                       .pw_gid = getgid(),
                       .pw_gecos = name,
                       .pw_dir = home,
                       .pw_shell = shell};
        return &entry;
    }
    static auto* const real = following<passwd*(uid_t)>("getpwuid");
    return real(uid);
}
