// The last game of each saved account in userinfo.ini: recorded when a game
// starts, read back at login.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/ProgramState.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/UserInfo.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class LastGame : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        // The trailing slash lets the code append file names to this directory directly.
        strUserDir = dir.str() + "/";
    }
    void TearDown() override { ResetProgramState(); }
    fs::path File() const { return dir / "userinfo.ini"; }
    // The file is written in code page 936 with owner-only read and write, and the cases check
    // that remarkLastGame keeps those permissions.
    void Write(const std::string& utf8) {
        testing_support::WriteFileBytes(File(), platform::Utf8ToGbk(utf8));
        fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string Read() const { return platform::GbkToUtf8(testing_support::ReadFileBytes(File())); }
    testing_support::TempDir dir;
};

// Builds a [user] section with num=n and username1..n set to u1..un, with CRLF line ends, followed
// by extra.
std::string Accounts(int n, const std::string& extra = "") {
    std::string s = "[user]\r\nnum=" + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i) s += "username" + std::to_string(i) + "=u" + std::to_string(i) + "\r\n";
    return s + extra;
}

TEST_F(LastGame, RecordAndReadBack) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no userinfo.ini
        std::string user;
        int64_t id;
        std::string after;  // the file after remarkLastGame ("" when it must not exist)
        int64_t lastGame, readBack;
    };
    // A known name updates its lg slot. A new name is appended as slot num+1 only below 10
    // accounts. Names match only exactly, case included. Values up to 4294967295 are kept, and
    // 4294967296 reads as 0.
    const std::vector<Case> cases = {
        {"update", Accounts(2, "lg2=3\r\n"), "u2", 7, Accounts(2, "lg2=7\r\n"), 7, 7},
        {"append below 10", Accounts(2), "玩家", 7,
         "[user]\r\nnum=3\r\nusername1=u1\r\nusername2=u2\r\nusername3=玩家\r\nlg3=7\r\n", 7, 7},
        {"full", Accounts(10), "玩家", 7, Accounts(10), 7, 0},
        {"no file", std::nullopt, "u1", 7, "", 0, 0},
        {"missing lg", Accounts(2, "lg1=5\r\n"), "u2", 0, Accounts(2, "lg1=5\r\n"), 0, 0},
        {"exact name only", Accounts(1, "lg1=5\r\n"), "U1", 0, Accounts(1, "lg1=5\r\n"), 0, 0},
        {"no name", Accounts(2), "", 7, Accounts(2), 7, 0},
        // A game's jump gives the relation id as a 4-byte field: any value it holds is kept.
        {"past 31 bits", Accounts(2, "lg2=3\r\n"), "u2", 4294967295, Accounts(2, "lg2=4294967295\r\n"),
         4294967295, 4294967295},
        {"past 4 bytes", Accounts(2, "lg2=4294967296\r\n"), "u2", 0, Accounts(2, "lg2=4294967296\r\n"), 0, 0},
        // A count past 16 bits reaches every slot.
        {"count past 16 bits", "[user]\r\nnum=40000\r\nusername1=u1\r\nlg1=3\r\n", "u1", 7,
         "[user]\r\nnum=40000\r\nusername1=u1\r\nlg1=7\r\n", 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own file, or from none.
        fs::remove(File());
        if (c.file) Write(*c.file);
        myinfo.UserName = c.user;
        // Zeroed so the check sees only what remarkLastGame sets.
        myinfo.LastGameId = 0;
        remarkLastGame(c.id);
        EXPECT_EQ(myinfo.LastGameId, c.lastGame);
        if (c.after.empty()) {
            EXPECT_FALSE(fs::exists(File()));
        } else {
            EXPECT_EQ(Read(), c.after);
            // Masking with perms::all keeps only the permission bits.
            EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
        // Reads the value back from the file for the same name.
        EXPECT_EQ(getLGameid(c.user), c.readBack);
    }
}

}  // namespace
