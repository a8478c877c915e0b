// Paths read from data files (INI values, XML attributes, message fields).
//
// Data files write Windows paths ("data\UI\Skin.xml"), in code page 936 where
// they are raw bytes. On disk the separator is '/' and names keep their case.
// A path from a data file never climbs out with "..", and is absolute only
// where the caller accepts that.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A path the program builds itself in the Windows form ("data\UI\Skin.xml")
// as it stands on disk: every '\' becomes '/'.
std::string NativePath(std::string_view path);

enum class PathRule {
    Relative,  // an absolute path ("/x", "\x", "C:\x", "C:x") is refused
    Any,       // an absolute path is accepted as it is
};

// A path as a data file gives it, as UTF-8 text (clsIniFile and clsOperXML
// hand out UTF-8): every '\' becomes '/'. No path when a component is "..",
// or when the rule is Relative and the path is absolute.
std::optional<std::string> DataFilePath(std::string_view utf8, PathRule rule = PathRule::Relative);

// The same for code-page-936 bytes. They are decoded first: trail bytes of
// double-byte characters include the byte of '\'.
std::optional<std::string> DataFilePathFromGbk(std::string_view gbk, PathRule rule = PathRule::Relative);

}  // namespace platform
