#pragma once

#include <QString>
#include <memory>
#include <string_view>

namespace kestrix {

// Replaces the file at path with these bytes atomically, on the disk before this returns: a
// failed write or sync leaves the former file whole. What the former file had besides its bytes
// stays: its mode, owner and group (as far as the writer may set them), its extended attributes
// and its ACL. A link is followed to the file it names, but not a link that another user planted
// in a sticky folder anyone may write to. Throws FileError "Cannot create file <path>" (also for
// a folder, a FIFO or a device in the file's place) or "Stream write error"; the messages name
// shownPath, for a path that reaches the file another way than its name.
void writeFileAtomically(const QString& path, std::string_view bytes, const QString& shownPath);
inline void writeFileAtomically(const QString& path, std::string_view bytes) {
    writeFileAtomically(path, bytes, path);
}

// The same replacement written piece by piece, for a file too large to hold whole: opening makes
// the new file beside the former one, write adds bytes to it, and commit puts it in the former
// file's place. Until commit returns, the former file stays whole; a failure at any point, or an
// AtomicFile gone without commit, leaves no new file behind. Throws as writeFileAtomically does:
// "Cannot create file <shownPath>" from opening and commit, "Stream write error" from write and
// commit.
class AtomicFile {
public:
    AtomicFile(const QString& path, const QString& shownPath);
    explicit AtomicFile(const QString& path) : AtomicFile(path, path) {}
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    struct Open;
    std::unique_ptr<Open> open_;
};

} // namespace kestrix
