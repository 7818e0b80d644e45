#pragma once

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A temporary folder removed with everything in it, whatever the bytes of the names: Qt's
// QTemporaryDir decodes names, loses those that are not UTF-8 and leaves them behind.
class BytesFolder {
public:
    BytesFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~BytesFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BytesFolder(const BytesFolder&) = delete;
    BytesFolder& operator=(const BytesFolder&) = delete;

    // The folder's own name is ASCII, so Qt may take it.
    const std::string& path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_); }
    std::string filePath(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
