// Sections: lines of a file (parse, load, save) | sections and keys (find,
//           set, delete) | the profile functions | atomic replacement
#include "platform/IniProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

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

// Compares names without regard to ASCII case. A code-page-936 lead byte takes
// its trail byte with it, and the pair must match exactly: trail bytes include
// ASCII letters, which must not be folded.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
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

// Reads the file's lines; false when the file cannot be opened.
bool LoadLines(const std::string& file, std::vector<Line>& lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string raw = bytes.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        lines.push_back(ParseLine(std::move(raw)));
        pos = end + 1;
    }
    return true;
}

bool SaveLines(const std::string& file, const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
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
    if (!LoadLines(file, lines)) {
        // Only a missing file starts empty; one that exists but cannot be read is left alone.
        struct stat st {};
        if (stat(file.c_str(), &st) == 0 || errno != ENOENT) return false;
    }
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

}  // namespace

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, size_t size, const std::string& file) {
    if (size == 0) return {};
    section = TrimBlanks(UpToNul(section));
    key = TrimBlanks(UpToNul(key));
    std::string result(UpToNul(def));
    std::vector<Line> lines;
    if (!file.empty() && LoadLines(file, lines)) {
        size_t header = FindSection(lines, section);
        if (header < lines.size()) {
            size_t end = SectionEnd(lines, header);
            for (size_t i = header + 1; i < end; ++i) {
                if (lines[i].kind == Line::kKey && SameName(lines[i].name, key)) {
                    result = lines[i].value;
                    break;
                }
            }
        }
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

bool ReplaceFileAtomically(const std::string& file, std::string_view bytes) {
    if (file.empty()) return false;
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) return false;
    std::string temp = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "." +
                       name + ".XXXXXX";

    int fd = mkstemp(temp.data());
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
    // Keep the old file's permissions; a new file gets rw-r--r--.
    struct stat old {};
    mode_t mode = stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ok = ok && fchmod(fd, mode) == 0;
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace platform
