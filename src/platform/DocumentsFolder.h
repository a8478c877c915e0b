// The user's documents folder: $XDG_DOCUMENTS_DIR (from the environment or
// user-dirs.dirs), else $HOME/Documents; "" when neither can be told.
#pragma once

#include <memory>
#include <string>

namespace platform {

class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;
    virtual std::string Path() = 0;

    static DocumentsFolder& Current();
    static void Install(std::shared_ptr<DocumentsFolder> folder);
};

class XdgDocumentsFolder : public DocumentsFolder {
public:
    std::string Path() override;
};

class FakeDocumentsFolder : public DocumentsFolder {
public:
    explicit FakeDocumentsFolder(std::string path) : path_(std::move(path)) {}
    std::string Path() override { return path_; }

private:
    std::string path_;
};

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs text, "$HOME" expanded;
// "" when the line is missing (exposed for tests).
std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home);

}  // namespace platform
