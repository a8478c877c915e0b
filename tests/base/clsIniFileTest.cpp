/*
 * Tests clsIniFile, which reads and writes keys of the INI file set by INIFileName, as code page
 * 936 text with CRLF lines. Also covers the modes of files saved by it and by clsOperXML, and how
 * both handle paths that cannot be read. IniFileAccess reaches two private path helpers, which
 * needs the class to make it a friend. Each IniFileTest gets a fresh TempDir. LoggedLines points
 * strLogDir at a folder of its own, so error lines can be read back while it lives.
 */
#include "base/clsIniFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/Mod_Game.h"
#include "base/clsOperXML.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Reaches the class's private path helpers.
class IniFileAccess {
public:
    static std::string JoinPath(std::string_view folder, std::string_view name) {
        return clsIniFile::JoinPath(folder, name);
    }
    static void SetFilePathEx(clsIniFile& ini, std::string_view folder, std::string_view name) {
        ini.SetFilePathEx(folder, name);
    }
};

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Only sets the path; no file exists until the first write.
    clsIniFile Open(const std::string& name) {
        clsIniFile ini;
        ini.INIFileName((dir_ / name).string());
        return ini;
    }
    TempDir dir_;
};

TEST_F(IniFileTest, ChineseRoundTripIsStoredInCodePage936) {
    clsIniFile ini = Open("userinfo.ini");
    ini.WriteIniKey("用户", "名字", "张三");
    // The file is rewritten as a section line and a key line, each ending in CRLF, with the
    // Chinese text as code page 936 bytes.
    EXPECT_EQ(ReadFileBytes(dir_ / "userinfo.ini"), "[\xD3\xC3\xBB\xA7]\r\n\xC3\xFB\xD7\xD6=\xD5\xC5\xC8\xFD\r\n");
    EXPECT_EQ(ini.GetIniKey("用户", "名字"), "张三");
}

TEST_F(IniFileTest, MissingThingsReadAsEmpty) {
    clsIniFile ini = Open("a.ini");
    // A file that does not exist yet reads as empty, not as an error.
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");  // no file yet
    ini.WriteIniKey("s", "k", "");
    ini.WriteIniKey("s", "other", "x");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
    EXPECT_EQ(ini.GetIniKey("s", "missing"), "");
    EXPECT_EQ(ini.GetIniKey("t", "other"), "");
}

TEST_F(IniFileTest, NoSelectedFileReadsEmptyAndWritesNothing) {
    clsIniFile ini;
    // With no file chosen, writes are dropped and the folder stays empty.
    EXPECT_EQ(ini.INIFileName(), "");
    ini.WriteIniKey("s", "k", "v");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(IniFileTest, NamesIgnoreCaseAndValuesLoseTheirBlanks) {
    clsIniFile ini = Open("a.ini");
    ini.WriteIniKey("State", "Sound", "  on  ");
    // Section and key names match without regard to case, and blanks around a value are trimmed on
    // read.
    EXPECT_EQ(ini.GetIniKey("STATE", "sound"), "on");
    ini.WriteIniKey("state", "SOUND", "off");
    EXPECT_EQ(ini.GetIniKey("State", "Sound"), "off");
    // The stored names keep their first spelling, and only the value is replaced.
    EXPECT_EQ(ReadFileBytes(dir_ / "a.ini"), "[State]\r\nSound=off\r\n");
}

TEST_F(IniFileTest, LongValuesAreCutAt2047Bytes) {
    const std::string a2040(2040, 'a');
    const std::string zhang = "张";  // two bytes in code page 936
    std::string zhang1024;
    for (int i = 0; i < 1024; ++i) zhang1024 += zhang;
    // The 1023-character prefix is cut by the UTF-8 size of 张. In code page 936 it takes 2046
    // bytes.
    const std::string zhang1023 = zhang1024.substr(0, 1023 * zhang.size());
    struct Case {
        const char* what;
        std::string stored;
        std::string read;
    } cases[] = {
        {"2047 bytes", std::string(2047, 'x'), std::string(2047, 'x')},
        {"2048 bytes", std::string(2047, 'x') + "y", std::string(2047, 'x')},
        {"5000 bytes", std::string(5000, 'z'), std::string(2047, 'z')},
        // 1024 double-byte characters: the cut leaves a lone lead byte.
        {"split character", zhang1024, zhang1023 + "?"},
        {"whole characters", "a" + zhang1024, "a" + zhang1023},
        // Blanks before the cut are inside the value, so they stay.
        {"blanks before the cut", a2040 + "       b", a2040 + "       "},
    };
    clsIniFile ini = Open("a.ini");
    for (const Case& c : cases) {
        // Each case overwrites the same key.
        ini.WriteIniKey("s", "k", c.stored);
        EXPECT_EQ(ini.GetIniKey("s", "k"), c.read) << c.what;
    }
}

TEST_F(IniFileTest, DeletingKeysAndSections) {
    clsIniFile ini = Open("userinfo.ini");
    ini.WriteIniKey("user1", "name", "a");
    ini.WriteIniKey("user1", "pass", "b");
    ini.WriteIniKey("user2", "name", "c");
    // Deleting ignores case too, just as reading does.
    ini.DelIniKey("USER1", "Pass");
    EXPECT_EQ(ini.GetIniKey("user1", "pass"), "");
    EXPECT_EQ(ini.GetIniKey("user1", "name"), "a");
    ini.DelIniSec("User1");
    EXPECT_EQ(ini.GetIniKey("user1", "name"), "");
    EXPECT_EQ(ini.GetIniKey("user2", "name"), "c");
    // Deleting the section leaves only user2 in the file.
    EXPECT_EQ(ReadFileBytes(dir_ / "userinfo.ini"), "[user2]\r\nname=c\r\n");
}

TEST_F(IniFileTest, ValuesWithLineBreaksAreNotWritten) {
    clsIniFile ini = Open("a.ini");
    ini.WriteIniKey("s", "nick", "safe");
    // A value with CR or LF is refused outright, so "safe" stays and no extra section or key
    // appears.
    ini.WriteIniKey("s", "nick", "x\r\n[admin]\r\nlevel=9");
    ini.WriteIniKey("s", "nick", "x\nlevel=9");
    EXPECT_EQ(ini.GetIniKey("s", "nick"), "safe");
    EXPECT_EQ(ini.GetIniKey("admin", "level"), "");
    EXPECT_EQ(ini.GetIniKey("s", "level"), "");
}

TEST_F(IniFileTest, AWriteThroughOneInstanceIsSeenThroughAnother) {
    clsIniFile reader = Open("Hall.ini");
    EXPECT_EQ(reader.GetIniKey("s", "k"), "");
    clsIniFile writer = Open("Hall.ini");
    writer.WriteIniKey("s", "k", "1");
    // The reader's earlier empty read does not stick: each later read shows the writer's latest
    // value.
    EXPECT_EQ(reader.GetIniKey("s", "k"), "1");
    writer.WriteIniKey("s", "k", "2");
    EXPECT_EQ(reader.GetIniKey("s", "k"), "2");
}

TEST_F(IniFileTest, ReadsAWindowsStyleFileWrittenElsewhere) {
    // A file with blanks around "=" and a code page 936 section name. Names match regardless of
    // case, and the value's blanks are trimmed.
    WriteFileBytes(dir_ / "ver.ini", "[Version]\r\nHall = 1.0.3 \r\n[\xC9\xE8\xD6\xC3]\r\nServer=127.0.0.1\r\n");
    clsIniFile ini = Open("ver.ini");
    EXPECT_EQ(ini.GetIniKey("version", "hall"), "1.0.3");
    EXPECT_EQ(ini.GetIniKey("设置", "Server"), "127.0.0.1");
}

// Sets the umask for one scope.
class ScopedUmask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

// Keeps the permission bits plus setuid, setgid and sticky. If stat fails, the zeroed struct gives
// 0.
mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SavedFileModes, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    enum Kind { kIni, kXml };
    struct Case {
        mode_t mask;
        Kind kind;
        mode_t before;  // 0: no file yet
        mode_t expected;
    } cases[] = {
        {022, kIni, 0, 0644}, {022, kIni, 0600, 0600}, {022, kXml, 0, 0644}, {022, kXml, 0600, 0600},
        {077, kIni, 0, 0600}, {077, kIni, 0600, 0600}, {077, kXml, 0, 0600}, {077, kXml, 0600, 0600},
        {077, kIni, 0644, 0644},  // a replaced file keeps its mode whatever the umask
        {002, kIni, 0, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.mask << (c.kind == kIni ? ", INI" : ", XML")
                                        << ", before " << c.before);
        TempDir dir;
        const auto file = dir / "f";
        if (c.before != 0) {
            WriteFileBytes(file, c.kind == kIni ? "[s]\r\nk=1\r\n" : "<root/>");
            // The mode is set after writing, so the umask in force then does not affect the
            // existing file.
            std::filesystem::permissions(file, std::filesystem::perms(c.before));
        }
        // The mask applies only from here on, to files made by the code under test.
        ScopedUmask mask(c.mask);
        if (c.kind == kIni) {
            clsIniFile ini;
            ini.INIFileName(file.string());
            ini.WriteIniKey("s", "k", "2");
            EXPECT_EQ(ini.GetIniKey("s", "k"), "2");
        } else {
            clsOperXML xml;
            if (c.before == 0) {
                xml.NewXmlDoc(file.string());
            } else {
                ASSERT_TRUE(xml.LoadFiles(file.string()));
                xml.CreateNode("", "", "a", "1");
                xml.SaveFiles(file.string());
            }
            EXPECT_TRUE(clsOperXML().LoadFiles(file.string()));
        }
        // A new file gets 0666 less the umask: 022 gives 0644, 077 gives 0600, and 002 gives 0664.
        // A replaced file keeps its earlier mode.
        EXPECT_EQ(ModeOf(file), c.expected) << std::oct << ModeOf(file);
    }
}

// Error-log lines written while the test runs.
class LoggedLines {
public:
    // The destructor clears strLogDir, so later code stops logging into this folder once it is
    // gone.
    LoggedLines() { strLogDir = dir_.str(); }
    ~LoggedLines() { strLogDir.clear(); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string bytes = ReadFileBytes(dir_ / "log.corvanalog");
        // Collects only lines ended by CRLF.
        for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(bytes.substr(at, end - at));
        return lines;
    }

private:
    TempDir dir_;
};

TEST(UnreadableDataFiles, ReadAsNothingWithOneLogLineEach) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    // A directory and a FIFO both exist but cannot be read as data files.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Reader {
        const char* where;  // the log line's end
        std::function<bool(const std::string&)> readsNothing;
    } readers[] = {
        {"At Line0,GetIniKey,clsIniFile",
         [](const std::string& path) {
             clsIniFile ini;
             ini.INIFileName(path);
             return ini.GetIniKey("server", "num").empty();
         }},
        {"At Line0,LoadFiles,clsOperXML",
         [](const std::string& path) {
             clsOperXML xml;
             // A document is loaded first, so the failed LoadFiles must also leave node "a"
             // unreachable.
             return xml.LoadXMLString("<r><a>1</a></r>") && !xml.LoadFiles(path) && !xml.GetNode_byName("a");
         }},
    };
    for (const char* name : {"folder", "fifo"}) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(name) + " " + reader.where);
            const std::string path = (dir / name).string();
            // A fresh log for each pair, so exactly one line is expected.
            LoggedLines log;
            EXPECT_TRUE(reader.readsNothing(path));
            const auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            // The line carries error number 75 and "cannot read <path>: ", followed by a reason.
            EXPECT_NE(lines[0].find(",75,cannot read " + path + ": "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(reader.where), std::string::npos) << lines[0];
        }
    }
    // A missing file is no failure: nothing is logged.
    LoggedLines log;
    clsIniFile ini;
    ini.INIFileName((dir / "missing.ini").string());
    // A missing file reads as empty and, unlike the unreadable ones, logs nothing.
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
    EXPECT_FALSE(clsOperXML().LoadFiles((dir / "missing.xml").string()));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(IniFilePath, JoinPathPutsExactlyOneSeparatorBetween) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/games/ini//", "/a.ini", "/games/ini/a.ini"},
        {"/games/ini", "a.ini", "/games/ini/a.ini"},
        {"/games/ini/", "//sub/a.ini", "/games/ini/sub/a.ini"},
        {"", "a.ini", "/a.ini"},
    };
    // Separators at the end of the folder and the start of the name are dropped, and exactly one
    // "/" joins them. An empty folder yields "/a.ini".
    for (const Case& c : cases) EXPECT_EQ(IniFileAccess::JoinPath(c.folder, c.name), c.joined);

    clsIniFile ini;
    // SetFilePathEx joins folder and name the same way, and the result becomes the name
    // INIFileName reports.
    IniFileAccess::SetFilePathEx(ini, "/games/ini//", "/设置.ini");
    EXPECT_EQ(ini.INIFileName(), "/games/ini/设置.ini");
}

}  // namespace
