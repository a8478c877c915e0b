// Start-up's reading of the skin and layout files: each way a file fails is
// one error-log line naming the file and the case; good files log nothing.
#include <gtest/gtest.h>

#include "app/Mod_GameStart.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "support/TempDir.h"

namespace {

// Fixture that points the global data folder and log folder at two temporary folders, so each test
// reads its own layout files and writes its own log.
class LayoutFilesLog : public ::testing::Test {
protected:
    void SetUp() override {
        strDataDir = data.str() + "/";
        strLogDir = logs.str();
        // The UI folder exists from the start, so a missing-file case lacks only the file itself.
        std::filesystem::create_directories(data / "UI");
    }
    // strLogDir is cleared so that logging after the test is not aimed at this fixture's folder.
    void TearDown() override { strLogDir.clear(); }
    std::string Log() const { return testing_support::ReadFileBytes(logs / "log.corvanalog"); }

    testing_support::TempDir data, logs;
};

TEST_F(LayoutFilesLog, EachFailureIsOneLineNamingFileAndCase) {
    // One case per failure: the file written (or none) and the log text expected.
    struct Case {
        const char* name;
        const char* file;      // nullptr: no file
        std::string content;
        const char* logged;    // "" for nothing
    } cases[] = {
        {"layout missing", nullptr, "", "data/UI/Lumvex.xml is missing"},
        {"layout with a lone LF", "UI/Lumvex.xml", "PGEvPg==\n", "data/UI/Lumvex.xml decodes to nothing"},
        {"layout that does not parse", "UI/Lumvex.xml", "PGE+", "data/UI/Lumvex.xml does not parse"},
        {"good layout", "UI/Lumvex.xml", "PGEvPg==\r\n", ""},
    };
    // The log and the layout are removed on each pass, so a case sees only its own file and log
    // lines.
    for (const Case& c : cases) {
        std::filesystem::remove(logs / "log.corvanalog");
        std::filesystem::remove(data / "UI/Lumvex.xml");
        if (c.file) testing_support::WriteFileBytes(data / c.file, c.content);
        const XmlNode root = LoadLayoutDocument();
        // A root is expected exactly when nothing is logged: the "good layout" case expects a
        // non-null root and an empty log.
        EXPECT_EQ(static_cast<bool>(root), std::string(c.logged).empty()) << c.name;
        const std::string log = Log();
        if (std::string(c.logged).empty()) {
            EXPECT_EQ(log, "") << c.name;
            continue;
        }
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        // One newline means the failure produced exactly one log line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name;
    }

    std::filesystem::remove(logs / "log.corvanalog");
    EXPECT_EQ(ReadSkinText(), "");
    EXPECT_NE(Log().find("data/UI/Skin.xml is missing"), std::string::npos);
    std::filesystem::remove(logs / "log.corvanalog");
    // The skin file begins with a UTF-8 byte-order mark.
    testing_support::WriteFileBytes(data / "UI/Skin.xml", "\xEF\xBB\xBFPGEvPg==");
    EXPECT_EQ(ReadSkinText(), "");
    EXPECT_NE(Log().find("data/UI/Skin.xml decodes to nothing"), std::string::npos);
}

}  // namespace
