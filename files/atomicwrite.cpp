#include "files/atomicwrite.h"

#include "files/fileerror.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include "files/descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#endif

namespace kestrix {

namespace {

#ifdef Q_OS_UNIX

// The longest chain of links followed, the kernel's own limit.
constexpr int linkLimit = 40;

// A name in a folder, both as bytes.
struct Place {
    std::string folder;
    std::string name;
};

Place placeOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The kernel's protected_symlinks rule, which a machine may have switched off: in a sticky
// folder that anyone may write to, a link is followed only when it belongs to the writer or to
// the folder's owner. Anyone else's link there may point at a file the writer never meant.
bool plantedLink(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// Where the bytes go: the name itself, or the end of the chain of links it starts, the whole
// chain followed, so that the folder synced is the one the rename happens in. Nothing for a
// planted link, a chain too long or a link that cannot be read.
std::optional<Place> finalPlace(std::string path) {
    for (int hop = 0; hop <= linkLimit; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            // A missing name or a file: what it is, is checked in its folder.
            return placeOf(path);
        }
        const Place place = placeOf(path);
        struct stat folder {};
        if (::stat(place.folder.c_str(), &folder) != 0 || plantedLink(link, folder)) {
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(size));
        path = target.front() == '/' ? target : place.folder + "/" + target;
    }
    return std::nullopt;
}

// Gives the new file what the former one had besides its bytes. Best effort: a save is not
// refused because a file system keeps no ACL or the writer may not give the file away.
void copyKeeping(int fd, const std::string& formerPath, const struct stat& former) {
    if (::fchown(fd, former.st_uid, former.st_gid) != 0 && errno == EPERM) {
        // Not the owner's, but the group's where the writer belongs to it.
        if (::fchown(fd, static_cast<uid_t>(-1), former.st_gid) != 0) {
            errno = 0;
        }
    }
    // After the owner: a change of owner may clear mode bits.
    if (::fchmod(fd, former.st_mode & 0777) != 0) {
        errno = 0;
    }
#ifdef Q_OS_LINUX
    // The ACL is the extended attribute system.posix_acl_access, copied with the others.
    const ssize_t listed = ::llistxattr(formerPath.c_str(), nullptr, 0);
    if (listed <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t got = ::llistxattr(formerPath.c_str(), names.data(), names.size());
    if (got <= 0) {
        return;
    }
    names.resize(static_cast<std::size_t>(got));
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t size = ::lgetxattr(formerPath.c_str(), name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::lgetxattr(formerPath.c_str(), name, value.data(), value.size());
        if (read >= 0 &&
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(read), 0) != 0) {
            errno = 0; // ENOTSUP, or a name space such as security.* kept from the writer
        }
    }
#else
    static_cast<void>(formerPath);
#endif
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The new file while it is written: without a name where the system allows it, so that a kill
// leaves nothing behind; it gets one only right before the rename. A name it has is hidden and
// never ends in .KXP, so that no search for programs takes it for one; it goes when the write
// fails.
class Temporary {
public:
    Temporary(int folder, const std::string& name, mode_t mode) : folder_(folder), base_(name) {
#ifdef O_TMPFILE
        fd_ = Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        // Without /proc the nameless file could never be named.
        if (fd_ && ::access(selfPath().c_str(), F_OK) == 0) {
            return;
        }
        fd_ = Descriptor();
#endif
        for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
            const std::string candidate = freshName();
            fd_ = Descriptor(::openat(folder, candidate.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_) {
                name_ = candidate;
            } else if (errno != EEXIST) {
                return;
            }
        }
    }
    ~Temporary() {
        if (!name_.empty()) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const {
        return fd_.get();
    }
    explicit operator bool() const {
        return static_cast<bool>(fd_);
    }

    // Puts the file in the place of the name, replacing what is there.
    bool commit() {
        if (name_.empty()) {
            // A new name is linked at once; a file to replace cannot be linked over, so the new
            // one gets a name of its own first.
            if (::linkat(AT_FDCWD, selfPath().c_str(), folder_, base_.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
            for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
                const std::string candidate = freshName();
                if (::linkat(AT_FDCWD, selfPath().c_str(), folder_, candidate.c_str(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    name_ = candidate;
                } else if (errno != EEXIST) {
                    return false;
                }
            }
            if (name_.empty()) {
                return false;
            }
        }
        if (::renameat(folder_, name_.c_str(), folder_, base_.c_str()) != 0) {
            return false;
        }
        name_.clear();
        return true;
    }

private:
    std::string selfPath() const {
        return "/proc/self/fd/" + std::to_string(fd_.get());
    }

    std::string freshName() {
        static constexpr std::string_view letters =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
        std::string name = "." + base_ + ".";
        for (int i = 0; i < 6; ++i) {
            name += letters[pick(random_)];
        }
        return name;
    }

    int folder_;
    std::string base_;
    Descriptor fd_;
    std::string name_; // the name the file has, empty while it has none
    std::minstd_rand random_{std::random_device{}()};
};

bool syncToDisk(int fd) {
#ifdef Q_OS_LINUX
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

#endif

} // namespace

#ifdef Q_OS_UNIX
struct AtomicFile::Open {
    QString shownPath;
    Place place;
    Descriptor folder; // before the temporary, which names its files in it
    std::optional<Temporary> file;
    bool failed = false; // a write failed: the file is never committed
};

AtomicFile::AtomicFile(const QString& path, const QString& shownPath)
    : open_(std::make_unique<Open>()) {
    open_->shownPath = shownPath;
    const std::optional<Place> place = finalPlace(QFile::encodeName(path).toStdString());
    if (!place || place->name.empty()) {
        throw cannotCreateFile(shownPath);
    }
    open_->place = *place;
    open_->folder = Descriptor(::open(place->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!open_->folder) {
        throw cannotCreateFile(shownPath);
    }
    const int folder = open_->folder.get();
    struct stat former {};
    const bool replacing =
        ::fstatat(folder, place->name.c_str(), &former, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replacing && errno != ENOENT) {
        throw cannotCreateFile(shownPath);
    }
    // A FIFO or a device is no file to replace: the rename would put a plain file in its place.
    // A file the writer may not write stays too, though the folder would let it go.
    if (replacing &&
        (!S_ISREG(former.st_mode) || ::faccessat(folder, place->name.c_str(), W_OK, 0) != 0)) {
        throw cannotCreateFile(shownPath);
    }
    // Until it has the former file's mode, nobody else may open the new one.
    open_->file.emplace(folder, place->name, replacing ? 0600 : 0666);
    if (!*open_->file) {
        throw cannotCreateFile(shownPath);
    }
    if (replacing) {
        copyKeeping(open_->file->fd(), place->folder + "/" + place->name, former);
    }
}

void AtomicFile::write(std::string_view bytes) {
    if (open_->failed || !writeAll(open_->file->fd(), bytes)) {
        open_->failed = true;
        throw streamWriteError();
    }
}

void AtomicFile::commit() {
    // The former file is only replaced once the whole file is on the disk.
    if (open_->failed || !syncToDisk(open_->file->fd())) {
        open_->failed = true;
        throw streamWriteError();
    }
    if (!open_->file->commit()) {
        open_->failed = true;
        throw cannotCreateFile(open_->shownPath);
    }
    // The rename lives in the folder: without a sync of it, a power cut can bring the former
    // file back. Best effort, the file itself being safe by now.
    if (::fsync(open_->folder.get()) != 0) {
        errno = 0;
    }
}
#else
struct AtomicFile::Open {
    QString shownPath;
    QSaveFile file;
    explicit Open(const QString& path) : file(path) {}
};

AtomicFile::AtomicFile(const QString& path, const QString& shownPath)
    : open_(std::make_unique<Open>(path)) {
    open_->shownPath = shownPath;
    if (const QFileInfo target(path); target.exists() && !target.isFile()) {
        throw cannotCreateFile(shownPath);
    }
    if (!open_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw cannotCreateFile(shownPath);
    }
}

void AtomicFile::write(std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    if (open_->file.write(bytes.data(), size) != size) {
        throw streamWriteError();
    }
}

void AtomicFile::commit() {
    if (!open_->file.flush()) {
        throw streamWriteError();
    }
    if (!open_->file.commit()) {
        if (open_->file.error() == QFileDevice::WriteError) {
            throw streamWriteError();
        }
        throw cannotCreateFile(open_->shownPath);
    }
}
#endif

AtomicFile::~AtomicFile() = default;

void writeFileAtomically(const QString& path, std::string_view data, const QString& shownPath) {
    AtomicFile file(path, shownPath);
    file.write(data);
    file.commit();
}

} // namespace kestrix
