// Our own implementation of the two INI-file functions the program relies on.
//
// Files are Windows-style INI files in code page 936: "[section]" lines and
// "key=value" lines, read with LF or CR LF endings and written with CR LF.
// Section and key names match without regard to ASCII case (the bytes of a
// double-byte character always match exactly). Values and names are trimmed
// of blanks and tabs. Every write replaces the file atomically: the new
// content goes to a temporary file in the same folder, which is then renamed
// over the old one, so a crash never leaves a half-written file. A file that
// is a symbolic link is written through it: the file it names is replaced.
//
// Reads keep the parse of each recently read file and reuse it while the file
// is unchanged (same device, inode, size, modification and change times), so
// reading many keys of one file costs one parse. A file changed by another
// program is read again; see the cache notes in IniProfile.cpp.
//
// All texts here are code-page-936 bytes; `file` is a path on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of `key` in `section` of `file`, at most `size` - 1 bytes, or
// `def` (cut the same way) when the file, the section or the key is missing,
// or when `file` is empty. The first matching section and key count. A file
// that exists but cannot be read (a folder, an I/O error, anything but a
// regular file) also gives `def`, and `failure`, when given, says why.
std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, size_t size, const std::string& file,
                                     std::string* failure = nullptr);

// With a key and a value: sets the key, creating the file, the section and
// the key as needed. With a key and no value: deletes the key. With no key:
// deletes the whole section with its keys. A name or value holding CR or LF
// is refused, as is an empty file path. Returns whether the file now holds
// what was asked (deleting from a missing file succeeds without creating it).
bool WritePrivateProfileStringA(std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value, const std::string& file);

// Replaces `file` by `bytes` through a temporary file in the same folder and a
// rename. Returns false (leaving any old file untouched) when it cannot. A
// replaced file keeps its permission bits; a new one gets 0666 less the umask.
// When `file` is a symbolic link (or a chain of them), the file it names is
// replaced, in that file's folder, and the link stays; a link to a file that
// does not exist yet creates that file. A loop of links fails.
bool ReplaceFileAtomically(const std::string& file, std::string_view bytes);

// Removes from `folder` the temporary files that ReplaceFileAtomically leaves
// when the process dies between creating one and renaming it over its INI file
// (".<name>.ini.<eight letters or digits>"): regular files last modified
// before `before` (seconds since the epoch), so that a write in progress in
// another process is left alone. Returns the names removed.
std::vector<std::string> RemoveLeftoverTemporaries(const std::string& folder, std::time_t before);

enum class FileRead { kOk, kMissing, kFailed };

// Reads the whole of `file`. Missing means no such file (or a folder on the
// way is missing). Anything but a regular file fails without blocking (a FIFO
// is not waited on), as does a read error; `failure`, when given, says why.
FileRead ReadWholeFile(const std::string& file, std::string& bytes, std::string* failure = nullptr);

// Opens `file` for reading the way ReadWholeFile does: anything but a regular
// file is refused without blocking. On kOk `fd` is a blocking, close-on-exec
// descriptor that the caller closes, and `size` the file's size.
FileRead OpenRegularFile(const std::string& file, int& fd, int64_t& size, std::string* failure = nullptr);

// A whole regular file mapped read-only, opened as OpenRegularFile does (for
// readers that take a file as memory and keep it: fonts, streamed music).
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    FileRead Map(const std::string& file, std::string* failure = nullptr);
    const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }
    size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform
