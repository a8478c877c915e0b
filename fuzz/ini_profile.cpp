// INI files of arbitrary bytes read through the INI functions, checked
// against a plain line-by-line reading of the same rules, then written and
// read back.
//
// Input: byte 0 gives the section name's length and byte 1 the key's (each
// 0..15), then come the two names; the rest is the file. The file is written
// over the same path for every input, often within one timestamp tick, so a
// parse kept from an earlier input that is wrongly reused shows as a mismatch.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/IniProfile.h"

namespace {

std::string g_file;

void RemoveFile() { unlink(g_file.c_str()); }

const std::string& File() {
    if (g_file.empty()) {
        char path[] = "/tmp/fuzz-ini-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) std::abort();
        close(fd);
        g_file = path;
        std::atexit(RemoveFile);
    }
    return g_file;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// ASCII case ignored, a double-byte character (lead byte 0x81..0xFE) compared exactly.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto c = static_cast<unsigned char>(a[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < a.size()) {
            if (a.substr(i, 2) != b.substr(i, 2)) return false;
            ++i;
            continue;
        }
        auto fold = [](char x) { return (x >= 'a' && x <= 'z') ? static_cast<char>(x - 32) : x; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The value a reading by the rules gives: the first section of the name, its
// keys up to the next section line, the first key of the name.
std::string Expected(std::string_view file, std::string_view section, std::string_view key, const std::string& def) {
    bool inFirst = false, seen = false;
    while (!file.empty()) {
        size_t eol = file.find('\n');
        std::string_view line = file.substr(0, eol);
        file.remove_prefix(eol == std::string_view::npos ? file.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            std::string_view name = line.substr(1);
            size_t close = name.rfind(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            if (inFirst) return def;
            inFirst = !seen && Same(Trim(name), section);
            seen = seen || inFirst;
        } else if (inFirst && !line.empty() && line.front() != ';') {
            size_t eq = line.find('=');
            if (Same(Trim(line.substr(0, eq)), key))
                return eq == std::string_view::npos ? std::string() : std::string(Trim(line.substr(eq + 1)));
        }
    }
    return def;
}

// A name that a write stores and a read finds again under the same name.
bool Plain(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '\0' || c == '\r' || c == '\n' || c == '=' || c == '[' || c == ']' || c == ';') return false;
    return Trim(name) == name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t sectionLength = data[0] % 16, keyLength = data[1] % 16;
    if (size < 2 + sectionLength + keyLength) return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::string section(bytes + 2, sectionLength);
    const std::string key(bytes + 2 + sectionLength, keyLength);
    const std::string content(bytes + 2 + sectionLength + keyLength, size - 2 - sectionLength - keyLength);
    const std::string& file = File();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // Names are cut at a NUL and trimmed, as the function takes them.
    const std::string_view s = Trim(std::string_view(section.c_str()));
    const std::string_view k = Trim(std::string_view(key.c_str()));

    const std::string def = "\x01";
    std::string got = platform::GetPrivateProfileStringA(section, key, def, 4096, file);
    if (got != Expected(content, s, k, def).substr(0, 4095)) std::abort();

    if (platform::WritePrivateProfileStringA(section, key, "v", file) && Plain(s) && Plain(k)) {
        if (platform::GetPrivateProfileStringA(section, key, def, 4096, file) != "v") std::abort();
        if (!platform::WritePrivateProfileStringA(section, key, std::nullopt, file)) std::abort();
        if (platform::GetPrivateProfileStringA(section, key, def, 4096, file) == "v") std::abort();
    }
    return 0;
}
