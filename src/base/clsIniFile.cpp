#include "base/clsIniFile.h"

#include <algorithm>

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

clsIniFile objIni;
clsIniFile objVerIni;

namespace {
constexpr size_t kBufferSize = 2048;
}

void clsIniFile::WriteIniKey(std::string_view strSection, std::string_view strKey, std::string_view strValue) {
    platform::WritePrivateProfileStringA(platform::Utf8ToGbk(strSection), platform::Utf8ToGbk(strKey),
                                         platform::Utf8ToGbk(strValue), path_);
}

std::string clsIniFile::GetIniKey(std::string_view strSection, std::string_view strKey) const {
    // A buffer of blanks receives the value and its terminating zero byte;
    // the blanks at both ends are trimmed and then every NUL is removed. A
    // value cut at the buffer's end thus keeps blanks it ends with, and a cut
    // through a double-byte character leaves its lead byte (read as '?').
    std::string failure;
    std::string buffer = platform::GetPrivateProfileStringA(
        platform::Utf8ToGbk(strSection), platform::Utf8ToGbk(strKey), "", kBufferSize, path_, &failure);
    // A file that is there but cannot be read reads as "" like a missing one; the log says why.
    if (!failure.empty())
        LogError(RuntimeError(kErrPathAccess, "cannot read " + path_ + ": " + failure), "GetIniKey", "clsIniFile");
    buffer.push_back('\0');
    buffer.resize(kBufferSize, ' ');
    size_t first = buffer.find_first_not_of(' ');
    size_t last = buffer.find_last_not_of(' ');
    std::string value = first == std::string::npos ? std::string() : buffer.substr(first, last - first + 1);
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    return platform::GbkToUtf8(value);
}

void clsIniFile::DelIniKey(std::string_view SectionName, std::string_view KeyWord) {
    platform::WritePrivateProfileStringA(platform::Utf8ToGbk(SectionName), platform::Utf8ToGbk(KeyWord),
                                         std::nullopt, path_);
}

void clsIniFile::DelIniSec(std::string_view SectionName) {
    platform::WritePrivateProfileStringA(platform::Utf8ToGbk(SectionName), std::nullopt, "", path_);
}

std::string clsIniFile::JoinPath(std::string_view folder, std::string_view name) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

void clsIniFile::SetFilePathEx(std::string_view folder, std::string_view name) {
    path_ = JoinPath(folder, name);
}
