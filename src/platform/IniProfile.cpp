// INI files: line parse, the read cache, writes, whole-file reads and the
// atomic replace.
//
// Sections of this file:
//   lines        - one parsed line, name matching
//   read index   - the first section of each name with its keys, for lookups
//   read cache   - parses reused while the file is unchanged
//   writes       - set, delete key, delete section
//   public calls - the two INI functions, ReplaceFileAtomically, leftovers, ReadWholeFile
#include "platform/IniProfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// ---- lines ----------------------------------------------------------------------------

// One line of an INI file, kept byte-exact unless a write changes it.
struct Line {
    enum Kind { kOther, kSection, kKey };
    Kind kind = kOther;
    std::string raw;    // the line as stored, without its line ending
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The arguments behave as C strings: nothing after a NUL counts.
std::string_view UpToNul(std::string_view s) {
    size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

bool HoldsLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLeadByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// Compares names without regard to ASCII case. A code-page-936 lead byte takes
// its trail byte with it, and the pair must match exactly: trail bytes include
// ASCII letters, which must not be folded.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// The name with its ASCII letters folded, double-byte pairs kept as they are:
// two names have the same folded form exactly when SameName holds for them.
std::string FoldedName(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(out[i]) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        out[i] = FoldAscii(out[i]);
    }
    return out;
}

Line ParseLine(std::string raw) {
    Line line;
    std::string_view s = TrimBlanks(raw);
    if (!s.empty() && s.front() == '[') {
        s.remove_prefix(1);
        size_t close = s.rfind(']');
        if (close != std::string_view::npos) s = s.substr(0, close);
        line.kind = Line::kSection;
        line.name = TrimBlanks(s);
    } else if (!s.empty() && s.front() != ';') {
        size_t eq = s.find('=');
        line.kind = Line::kKey;
        line.name = TrimBlanks(s.substr(0, eq));
        if (eq != std::string_view::npos) line.value = TrimBlanks(s.substr(eq + 1));
    }
    line.raw = std::move(raw);
    return line;
}

// Calls `take` with each line of the file's bytes (LF or CR LF ended).
template <typename Take>
void ForEachLine(const std::string& bytes, Take take) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string raw = bytes.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        take(ParseLine(std::move(raw)));
        pos = end + 1;
    }
}

// ---- read index -----------------------------------------------------------------------

// What a read can reach: the first section of each name, and in it the first
// value of each key, under their folded names.
struct ReadIndex {
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;

    const std::string* Find(std::string_view section, std::string_view key) const {
        auto s = sections.find(FoldedName(section));
        if (s == sections.end()) return nullptr;
        auto k = s->second.find(FoldedName(key));
        return k == s->second.end() ? nullptr : &k->second;
    }
};

std::shared_ptr<const ReadIndex> BuildIndex(const std::string& bytes) {
    auto index = std::make_shared<ReadIndex>();
    std::unordered_map<std::string, std::string>* current = nullptr;  // null: not a first section
    ForEachLine(bytes, [&](Line line) {
        if (line.kind == Line::kSection) {
            auto [it, first] = index->sections.try_emplace(FoldedName(line.name));
            current = first ? &it->second : nullptr;
        } else if (line.kind == Line::kKey && current) {
            current->try_emplace(FoldedName(line.name), std::move(line.value));
        }
    });
    return index;
}

// ---- read cache -----------------------------------------------------------------------
//
// A kept parse is reused while stat gives the same device, inode, size,
// modification time and change time. Every change of content sets the change
// time to the clock's current value, which no program can set back; so once
// the kept change time lies before the moment the file was read (allowing for
// file systems that keep whole seconds or two-second steps), any later change
// shows. A file read within its own timestamp's tick is "unsettled": it is
// read again on every call until a read happens after that tick. An edit made
// within the same tick, with the same size, thus never gives stale values.

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtim{}, ctim{};
};

FileStamp StampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && SameTime(a.mtim, b.mtim) &&
           SameTime(a.ctim, b.ctim);
}

// Whether any change after `readStart` would give the file a later change time.
bool Settled(const FileStamp& stamp, const timespec& readStart) {
    // Times without nanoseconds come from a file system that may keep whole
    // seconds or even two-second steps.
    if (stamp.ctim.tv_nsec == 0 && stamp.mtim.tv_nsec == 0) return stamp.ctim.tv_sec + 2 < readStart.tv_sec;
    return stamp.ctim.tv_sec < readStart.tv_sec ||
           (stamp.ctim.tv_sec == readStart.tv_sec && stamp.ctim.tv_nsec < readStart.tv_nsec);
}

// Opens a regular file without ever blocking on the open (O_NONBLOCK: a FIFO
// is not waited on), and refuses anything else. `fd` stays open (non-blocking
// flag on) when the open worked, even when the file is refused.
FileRead OpenChecked(const std::string& file, int& fd, struct stat& st, std::string* failure) {
    auto fail = [&](const char* why) {
        if (failure) *failure = why;
        return FileRead::kFailed;
    };
    fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? FileRead::kMissing : fail(std::strerror(errno));
    if (fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return FileRead::kOk;
}

// Reads a whole regular file without ever blocking on open, and the stat it
// had when opened.
FileRead ReadStamped(const std::string& file, std::string& bytes, std::string* failure, FileStamp* stamp) {
    bytes.clear();
    auto fail = [&](const char* why) {
        if (failure) *failure = why;
        return FileRead::kFailed;
    };
    struct stat st {};
    int fd = -1;
    FileRead outcome = OpenChecked(file, fd, st, failure);
    if (outcome == FileRead::kMissing) return outcome;
    if (outcome == FileRead::kOk) {
        bytes.reserve(static_cast<size_t>(st.st_size));
        char chunk[65536];
        while (true) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                outcome = fail(std::strerror(errno));
                bytes.clear();
                break;
            }
            if (n == 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }
    if (fd >= 0) close(fd);
    if (stamp) *stamp = StampOf(st);
    return outcome;
}

struct CachedParse {
    std::string file;
    FileStamp stamp;
    std::shared_ptr<const ReadIndex> index;
};

constexpr size_t kCachedFiles = 8;

// Most recently used first. The lock keeps the cache whole should two threads read.
std::list<CachedParse>& Cache() {
    static std::list<CachedParse> cache;
    return cache;
}

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

void Forget(const std::string& file) {
    std::lock_guard<std::mutex> hold(CacheLock());
    Cache().remove_if([&](const CachedParse& c) { return c.file == file; });
}

// The file's read index, null when it is missing or cannot be read.
std::shared_ptr<const ReadIndex> IndexOf(const std::string& file, std::string* failure) {
    // The coarse clock is the one the kernel stamps files with.
    timespec readStart{};
    clock_gettime(CLOCK_REALTIME_COARSE, &readStart);
    std::lock_guard<std::mutex> hold(CacheLock());
    auto& cache = Cache();
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const CachedParse& c) { return c.file == file; });
    struct stat st {};
    if (hit != cache.end() && stat(file.c_str(), &st) == 0 && SameStamp(hit->stamp, StampOf(st))) {
        cache.splice(cache.begin(), cache, hit);
        return hit->index;
    }
    if (hit != cache.end()) cache.erase(hit);

    std::string bytes;
    FileStamp stamp;
    if (ReadStamped(file, bytes, failure, &stamp) != FileRead::kOk) return nullptr;
    auto index = BuildIndex(bytes);
    if (Settled(stamp, readStart)) {
        cache.push_front(CachedParse{file, stamp, index});
        if (cache.size() > kCachedFiles) cache.pop_back();
    }
    return index;
}

// ---- writes ---------------------------------------------------------------------------

// Reads the file's lines; false when the file is missing or cannot be read.
bool LoadLines(const std::string& file, std::vector<Line>& lines, FileRead* outcome = nullptr) {
    std::string bytes;
    FileRead read = ReadWholeFile(file, bytes);
    if (outcome) *outcome = read;
    if (read != FileRead::kOk) return false;
    ForEachLine(bytes, [&](Line line) { lines.push_back(std::move(line)); });
    return true;
}

bool SaveLines(const std::string& file, const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    Forget(file);
    return ReplaceFileAtomically(file, bytes);
}

bool IsSectionNamed(const Line& line, std::string_view name) {
    return line.kind == Line::kSection && SameName(line.name, name);
}

// End (exclusive) of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != Line::kSection) ++end;
    return end;
}

size_t FindSection(const std::vector<Line>& lines, std::string_view name) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (IsSectionNamed(lines[i], name)) return i;
    return lines.size();
}

bool SetKey(const std::string& file, std::string_view section, std::string_view key, std::string_view value) {
    std::vector<Line> lines;
    FileRead read = FileRead::kOk;
    // Only a missing file starts empty; one that exists but cannot be read is left alone.
    if (!LoadLines(file, lines, &read) && read != FileRead::kMissing) return false;
    size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        lines.push_back(ParseLine(std::string("[").append(section).append("]")));
        lines.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
        return SaveLines(file, lines);
    }
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::kKey && SameName(lines[i].name, key)) {
            lines[i] = ParseLine(lines[i].name + "=" + std::string(value));
            return SaveLines(file, lines);
        }
    }
    // A new key goes after the section's last non-blank line.
    size_t at = end;
    while (at > header + 1 && TrimBlanks(lines[at - 1].raw).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 ParseLine(std::string(key) + "=" + std::string(value)));
    return SaveLines(file, lines);
}

// Drops the lines of `section` that `drop` picks (the section's own header
// line included when it picks that); rewrites the file only when one went.
template <typename Pred>
bool DropSectionLines(const std::string& file, std::string_view section, Pred drop) {
    std::vector<Line> lines;
    if (!LoadLines(file, lines)) return true;
    bool changed = false;
    bool inSection = false;
    std::vector<Line> kept;
    for (Line& line : lines) {
        if (line.kind == Line::kSection) inSection = IsSectionNamed(line, section);
        if (inSection && drop(line)) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    return !changed || SaveLines(file, kept);
}

bool DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
    return DropSectionLines(file, section,
                            [&](const Line& line) { return line.kind == Line::kKey && SameName(line.name, key); });
}

bool DeleteSection(const std::string& file, std::string_view section) {
    return DropSectionLines(file, section, [](const Line&) { return true; });
}

constexpr size_t kTemporarySuffix = 8;
constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Whether `name` is one CreateTemporary gives beside an INI file.
bool IsTemporaryName(std::string_view name) {
    if (name.size() < 1 + 5 + 1 + kTemporarySuffix || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffix);
    if (suffix.find_first_not_of(kTemporaryLetters) != std::string_view::npos) return false;
    std::string_view target = name.substr(1, name.size() - 1 - kTemporarySuffix);
    if (target.back() != '.') return false;
    target.remove_suffix(1);
    return target.size() > 4 && SameName(target.substr(target.size() - 4), ".ini");
}

// A temporary file beside `file`, created with `mode` (less the umask); -1 when it cannot be.
int CreateTemporary(const std::string& file, mode_t mode, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long tag = (static_cast<unsigned long long>(getpid()) << 32) ^
                                 static_cast<unsigned long long>(now.tv_nsec) ^ (counter++ * 0x9E3779B9ull);
        char suffix[kTemporarySuffix];
        for (char& c : suffix) {
            c = kTemporaryLetters[tag % 36];
            tag /= 36;
        }
        temp = folder + "." + name + "." + std::string(suffix, sizeof suffix);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The file that `file` stands for: a symbolic link is followed, link by link,
// to the file it names (a relative target counts from the link's folder), so
// that a write replaces that file and keeps the link. A link whose target does
// not exist yet gives that target. False for a loop of links.
bool FollowLinks(const std::string& file, std::string& target) {
    constexpr int kMaxLinks = 40;  // as many as the system follows in one path
    target = file;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), next.data(), next.size());
        if (n < 0 || static_cast<size_t>(n) >= next.size()) return false;
        next.resize(static_cast<size_t>(n));
        if (next.empty()) return false;
        const size_t slash = target.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) next.insert(0, target, 0, slash + 1);
        target = std::move(next);
    }
    return false;
}

}  // namespace

// ---- public calls ---------------------------------------------------------------------

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, size_t size, const std::string& file,
                                     std::string* failure) {
    if (size == 0) return {};
    section = TrimBlanks(UpToNul(section));
    key = TrimBlanks(UpToNul(key));
    std::string result(UpToNul(def));
    if (!file.empty()) {
        if (auto index = IndexOf(file, failure))
            if (const std::string* value = index->Find(section, key)) result = *value;
    }
    if (result.size() > size - 1) result.resize(size - 1);
    return result;
}

bool WritePrivateProfileStringA(std::string_view section, std::optional<std::string_view> key,
                                std::optional<std::string_view> value, const std::string& file) {
    if (file.empty()) return false;
    section = TrimBlanks(UpToNul(section));
    if (key) key = TrimBlanks(UpToNul(*key));
    if (value) value = UpToNul(*value);
    // A line break would let the text start lines of its own (new keys or sections).
    if (HoldsLineBreak(section) || (key && HoldsLineBreak(*key)) || (value && HoldsLineBreak(*value)))
        return false;
    if (!key) return DeleteSection(file, section);
    if (!value) return DeleteKey(file, section, *key);
    return SetKey(file, section, *key, *value);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    std::string file;
    if (!FollowLinks(path, file)) return false;
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    if (slash + 1 == file.size()) return false;

    // A new file gets the umask's mode; a replaced one keeps its own, set
    // once the content is in (until then only the owner may open it).
    struct stat old {};
    const bool replacing = stat(file.c_str(), &old) == 0;
    std::string temp;
    int fd = CreateTemporary(file, replacing ? 0600 : 0666, temp);
    if (fd < 0) return false;
    bool ok = true;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (replacing) ok = ok && fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::vector<std::string> RemoveLeftoverTemporaries(const std::string& folder, std::time_t before) {
    std::vector<std::string> removed;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return removed;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name)) continue;
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime >= before) continue;
        if (unlink(path.c_str()) == 0) removed.push_back(name);
    }
    closedir(dir);
    return removed;
}

FileRead ReadWholeFile(const std::string& file, std::string& bytes, std::string* failure) {
    return ReadStamped(file, bytes, failure, nullptr);
}

FileRead OpenRegularFile(const std::string& file, int& fd, int64_t& size, std::string* failure) {
    struct stat st {};
    FileRead outcome = OpenChecked(file, fd, st, failure);
    if (outcome == FileRead::kOk && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (failure) *failure = std::strerror(errno);
        outcome = FileRead::kFailed;
    }
    if (outcome != FileRead::kOk) {
        if (fd >= 0) close(fd);
        fd = -1;
        return outcome;
    }
    size = static_cast<int64_t>(st.st_size);
    return outcome;
}

MappedFile::~MappedFile() {
    if (data_) munmap(data_, size_);
}

FileRead MappedFile::Map(const std::string& file, std::string* failure) {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    int fd = -1;
    int64_t size = 0;
    FileRead outcome = OpenRegularFile(file, fd, size, failure);
    if (outcome != FileRead::kOk) return outcome;
    if (size > 0) {
        void* at = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) {
            if (failure) *failure = std::strerror(errno);
            outcome = FileRead::kFailed;
        } else {
            data_ = at;
            size_ = static_cast<size_t>(size);
        }
    }
    close(fd);
    return outcome;
}

}  // namespace platform
