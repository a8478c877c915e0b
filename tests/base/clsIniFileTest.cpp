#include "base/clsIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(ReadFileBytes(dir_ / "userinfo.ini"), "[\xD3\xC3\xBB\xA7]\r\n\xC3\xFB\xD7\xD6=\xD5\xC5\xC8\xFD\r\n");
    EXPECT_EQ(ini.GetIniKey("用户", "名字"), "张三");
}

TEST_F(IniFileTest, MissingThingsReadAsEmpty) {
    clsIniFile ini = Open("a.ini");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");  // no file yet
    ini.WriteIniKey("s", "k", "");
    ini.WriteIniKey("s", "other", "x");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
    EXPECT_EQ(ini.GetIniKey("s", "missing"), "");
    EXPECT_EQ(ini.GetIniKey("t", "other"), "");
}

TEST_F(IniFileTest, NoSelectedFileReadsEmptyAndWritesNothing) {
    clsIniFile ini;
    EXPECT_EQ(ini.INIFileName(), "");
    ini.WriteIniKey("s", "k", "v");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(IniFileTest, NamesIgnoreCaseAndValuesLoseTheirBlanks) {
    clsIniFile ini = Open("a.ini");
    ini.WriteIniKey("State", "Sound", "  on  ");
    EXPECT_EQ(ini.GetIniKey("STATE", "sound"), "on");
    ini.WriteIniKey("state", "SOUND", "off");
    EXPECT_EQ(ini.GetIniKey("State", "Sound"), "off");
    EXPECT_EQ(ReadFileBytes(dir_ / "a.ini"), "[State]\r\nSound=off\r\n");
}

TEST_F(IniFileTest, LongValuesAreCutAt2047Bytes) {
    const std::string a2040(2040, 'a');
    const std::string zhang = "张";  // two bytes in code page 936
    std::string zhang1024;
    for (int i = 0; i < 1024; ++i) zhang1024 += zhang;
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
        ini.WriteIniKey("s", "k", c.stored);
        EXPECT_EQ(ini.GetIniKey("s", "k"), c.read) << c.what;
    }
}

TEST_F(IniFileTest, DeletingKeysAndSections) {
    clsIniFile ini = Open("userinfo.ini");
    ini.WriteIniKey("user1", "name", "a");
    ini.WriteIniKey("user1", "pass", "b");
    ini.WriteIniKey("user2", "name", "c");
    ini.DelIniKey("USER1", "Pass");
    EXPECT_EQ(ini.GetIniKey("user1", "pass"), "");
    EXPECT_EQ(ini.GetIniKey("user1", "name"), "a");
    ini.DelIniSec("User1");
    EXPECT_EQ(ini.GetIniKey("user1", "name"), "");
    EXPECT_EQ(ini.GetIniKey("user2", "name"), "c");
    EXPECT_EQ(ReadFileBytes(dir_ / "userinfo.ini"), "[user2]\r\nname=c\r\n");
}

TEST_F(IniFileTest, ValuesWithLineBreaksAreNotWritten) {
    clsIniFile ini = Open("a.ini");
    ini.WriteIniKey("s", "nick", "safe");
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
    EXPECT_EQ(reader.GetIniKey("s", "k"), "1");
    writer.WriteIniKey("s", "k", "2");
    EXPECT_EQ(reader.GetIniKey("s", "k"), "2");
}

TEST_F(IniFileTest, ReadsAWindowsStyleFileWrittenElsewhere) {
    WriteFileBytes(dir_ / "ver.ini", "[Version]\r\nHall = 1.0.3 \r\n[\xC9\xE8\xD6\xC3]\r\nServer=127.0.0.1\r\n");
    clsIniFile ini = Open("ver.ini");
    EXPECT_EQ(ini.GetIniKey("version", "hall"), "1.0.3");
    EXPECT_EQ(ini.GetIniKey("设置", "Server"), "127.0.0.1");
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
    for (const Case& c : cases) EXPECT_EQ(IniFileAccess::JoinPath(c.folder, c.name), c.joined);

    clsIniFile ini;
    IniFileAccess::SetFilePathEx(ini, "/games/ini//", "/设置.ini");
    EXPECT_EQ(ini.INIFileName(), "/games/ini/设置.ini");
}

}  // namespace
