/*
 * Turns a path taken from a data file into its on-disk form: every backslash becomes '/', and the
 * result is refused when any component is "..", or when the rule is Relative and the path is
 * absolute. The code-page-936 entry decodes to UTF-8 before any of this.
 */
#include "platform/DataFilePath.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace platform {

namespace {

bool IsAbsolute(std::string_view path) {
    // Only '/' needs testing here: DataFilePath converts "\x" to "/x" before calling this.
    if (!path.empty() && path.front() == '/') return true;
    // A drive letter: "C:\x" and the drive-relative "C:x".
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool ClimbsUp(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        // Splits on '/', so "x/../y" yields "x", "..", "y" and returns true, while "..." or "a..b"
        // do not match.
        size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::optional<std::string> DataFilePath(std::string_view utf8, PathRule rule) {
    const std::string path = NativePath(utf8);
    // The ".." refusal holds under both rules.
    if (ClimbsUp(path)) return std::nullopt;
    if (rule == PathRule::Relative && IsAbsolute(path)) return std::nullopt;
    return path;
}

std::optional<std::string> DataFilePathFromGbk(std::string_view gbk, PathRule rule) {
    return DataFilePath(GbkToUtf8(gbk), rule);
}

}  // namespace platform
