/*
 * UTF-8 text helpers that work in characters (code points). Len counts bytes that are not
 * continuation bytes, and ByteOffset walks the same way to turn a character position into a byte
 * offset. Mid, Left, Right and InStr build on those two, while ToChars and FromChar convert
 * between UTF-8 and code points. Searching, splitting and replacing compare bytes; case folding
 * and trimming touch ASCII only.
 */
#include "base/Text.h"

#include "platform/CodePage.h"

namespace text {
namespace {

// Byte offset of character `index` (0-based), or s.size() past the end.
size_t ByteOffset(std::string_view s, int index) {
    size_t i = 0;
    // Each step passes one lead byte and the continuation bytes after it, and a count past the end
    // stops at s.size(); for "aé" (61 C3 A9), index 1 gives 1 and index 2 gives 3.
    while (index > 0 && i < s.size()) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --index;
    }
    return i;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

int Len(std::string_view s) {
    int n = 0;
    // Only bytes of the form 10xxxxxx are left out, so "é" (C3 A9) counts 1 and a stray
    // continuation byte counts 0.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::u32string ToChars(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
        // gives 4; any other byte at 0x80 or above is read alone and becomes U+FFFD.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        if (n == 1 && c >= 0x80) cp = 0xFFFD;
        size_t j = 1;
        for (; j < static_cast<size_t>(n) && i + j < s.size(); ++j) {
            unsigned char t = static_cast<unsigned char>(s[i + j]);
            if ((t & 0xC0) != 0x80) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        // A sequence cut short by a non-continuation byte or by the text's end becomes U+FFFD and
        // consumes only the bytes read, so for C3 41 the 'A' is decoded next.
        if (j < static_cast<size_t>(n)) cp = 0xFFFD;
        out.push_back(cp);
        i += j;
    }
    return out;
}

std::string FromChar(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string FromChars(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) out += FromChar(c);
    return out;
}

uint32_t AscW(std::string_view s) {
    if (s.empty()) return 0;
    // Only the first character's bytes are decoded, so the rest of the text is never scanned.
    return ToChars(s.substr(0, ByteOffset(s, 1)))[0];
}

std::string ChrW(uint32_t code) { return FromChar(code); }

std::string Mid(std::string_view s, int start, int length) {
    if (start < 1) start = 1;
    // A start below 1 counts from the first character, a negative length takes the rest, and a
    // length past the end stops at s.size(); Mid("aéb", 2, 1) has from = 1 and ByteOffset("éb", 1)
    // = 2, giving "é".
    size_t from = ByteOffset(s, start - 1);
    if (from >= s.size() || length == 0) return {};
    if (length < 0) return std::string(s.substr(from));
    size_t to = from + ByteOffset(s.substr(from), length);
    return std::string(s.substr(from, to - from));
}

std::string Left(std::string_view s, int length) {
    if (length <= 0) return {};
    return std::string(s.substr(0, ByteOffset(s, length)));
}

std::string Right(std::string_view s, int length) {
    if (length <= 0) return {};
    int n = Len(s);
    if (length >= n) return std::string(s);
    // Right("aéb", 2) has n = 3, so the first character is skipped, giving "éb".
    return std::string(s.substr(ByteOffset(s, n - length)));
}

int InStr(std::string_view s, std::string_view find, int start) {
    if (start < 1) start = 1;
    size_t from = ByteOffset(s, start - 1);
    if (from > s.size()) return 0;
    // An empty find returns start while start is at most Len(s) + 1: InStr("ab", "", 3) is 3 and
    // InStr("ab", "", 4) is 0.
    if (find.empty()) return from <= s.size() && start <= Len(s) + 1 ? start : 0;
    size_t pos = s.find(find, from);
    if (pos == std::string_view::npos) return 0;
    return Len(s.substr(0, pos)) + 1;
}

int InStrRev(std::string_view s, std::string_view find) {
    if (find.empty()) return Len(s);
    size_t pos = s.rfind(find);
    if (pos == std::string_view::npos) return 0;
    return Len(s.substr(0, pos)) + 1;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> parts;
    // An empty delimiter leaves the text whole; otherwise adjacent delimiters give empty parts, so
    // Split("a,,b", ",") gives "a", "" and "b".
    if (delimiter.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(delimiter, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + delimiter.size();
    }
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += delimiter;
        out += parts[i];
    }
    return out;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
    if (find.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(find, start);
        if (pos == std::string_view::npos) break;
        out.append(s.substr(start, pos - start));
        out.append(with);
        // Scanning resumes past the match in s, so text inserted from with is never searched
        // again.
        start = pos + find.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string LTrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string RTrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

int GetTextByteLength(std::string_view s) { return platform::GbkByteLength(s); }

std::string_view TakeLine(std::string_view& rest) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    // A CR is dropped only at the line's end: "a\r\nb" gives "a" and then "b", after which rest is
    // empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace text
