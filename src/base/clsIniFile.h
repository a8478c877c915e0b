// Reads and writes one INI file at a time.
//
// An instance only remembers the selected file's path; every call reads or
// writes the file itself, so a value written through one instance is seen
// by the next read through any other. Texts are UTF-8 here and code page 936
// in the file. Paths on disk use '/'.
#pragma once

#include <string>
#include <string_view>

class clsIniFile {
public:
    // Sets strKey = strValue in strSection, creating the file, the section and
    // the key as needed. A value holding CR or LF is not written.
    void WriteIniKey(std::string_view strSection, std::string_view strKey, std::string_view strValue);

    // The value, "" when the file, the section or the key is missing (or no
    // file is selected). At most 2047 code-page-936 bytes of it come back,
    // without blanks at its ends. A file that is there but cannot be read (a
    // folder, an I/O error) also reads as "" and logs one line.
    std::string GetIniKey(std::string_view strSection, std::string_view strKey) const;

    // The selected file's full path.
    const std::string& INIFileName() const { return path_; }
    void INIFileName(std::string_view New_IniPath) { path_ = New_IniPath; }

    void DelIniKey(std::string_view SectionName, std::string_view KeyWord);
    void DelIniSec(std::string_view SectionName);

private:
    friend class IniFileAccess;  // tests reach the path helpers through it

    // folder + "/" + name with exactly one '/' between them.
    static std::string JoinPath(std::string_view folder, std::string_view name);
    void SetFilePathEx(std::string_view folder, std::string_view name);

    std::string path_;
};

// The shared instance; each user points it at its own file before use.
extern clsIniFile objIni;
// The instance with which the start procedure reads ver.ini.
extern clsIniFile objVerIni;
