// System calls that fail for real, for the tests that preload this library (LD_PRELOAD). Each
// one is steered by the test through the environment; left alone, it is the C library's.
//   KESTRIX_FAIL_FDATASYNC    set: fdatasync fails with EIO, as on a dying disk
//   KESTRIX_PASSWD_HOME       set: the password database gives this user that home folder
//   KESTRIX_PASSWD_NO_ENTRY   set: the password database has no entry for this user
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

namespace {

template <class Function> Function* following(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fdatasync(int fd) {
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
