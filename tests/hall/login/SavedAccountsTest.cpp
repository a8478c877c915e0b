// Saved accounts in userinfo.ini and the saved sound switch.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_FunctionSettings.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"
#include "platform/forms/FormsFixture.h"
#include "support/DateFields.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Each test gets fresh user and ini folders in a temporary directory, with the globals pointed at
// them. Error trapping writes to log.corvanalog there. The machine id is fixed, the saved accounts
// are emptied and the splash window's controls are cleared.
class SavedAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "user");
        fs::create_directories(dir_ / "ini");
        strUserDir = (dir_ / "user").string() + "/";
        strIniDir = (dir_ / "ini").string() + "/";
        strLogDir = dir_.str();
        bTrapError = true;
        // The passwords below are compared with EncryptString keyed by this same id.
        myinfo.MachineId = "FP-1234";
        SavedUsers = {};
        ASSERT_TRUE(forms_test::StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)";
        // Calling Form builds the splash window, so its controls exist before they are cleared.
        frmSplash.Form();
        frmSplash.userList->Clear();
        frmSplash.Img_Gou->Tag.clear();
        frmSplash.txt_username->SetText("");
        frmSplash.txt_userpwd->SetText("");
    }

    fs::path File() const { return dir_ / "user" / "userinfo.ini"; }
    std::string Bytes() const { return ReadFileBytes(File()); }
    // The file's texts come and go in code page 936.
    void Write(const std::string& utf8) { WriteFileBytes(File(), platform::Utf8ToGbk(utf8)); }
    // Values are read through the ini reader and converted from code page 936, so tests compare
    // UTF-8 text.
    std::string Value(const std::string& key) const {
        return platform::GbkToUtf8(platform::GetPrivateProfileStringA("user", key, "", 2048, File().string()));
    }
    // "\x01" serves as a default no stored value uses, which tells an absent key from an empty
    // one.
    bool HasKey(const std::string& key) const {
        return platform::GetPrivateProfileStringA("user", key, "\x01", 2048, File().string()) != "\x01";
    }
    // When stat fails, st stays zeroed and the mode reads as 0.
    unsigned Mode() const {
        struct stat st {};
        stat(File().c_str(), &st);
        return st.st_mode & 0777;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // SavedUsers is read from index 1 to 10, stopping at the first empty name.
        for (size_t i = 1; i <= 10 && !SavedUsers[i].UserName.empty(); ++i) out.push_back(SavedUsers[i].UserName);
        return out;
    }
    std::string ErrorLog() const { return ReadFileBytes(dir_ / "log.corvanalog"); }

    // Ten accounts u01..u10 on consecutive days, u01 the oldest, each with a last game.
    void WriteTen() {
        // For i = 3 this writes username3=u03, time3=2024-01-03 08:00:00 and lg3=103, so a higher
        // number is newer.
        std::string s = "[user]\nnum=10\n";
        for (int i = 1; i <= 10; ++i) {
            const std::string n = std::to_string(i);
            s += "username" + n + "=u" + (i < 10 ? "0" : "") + n + "\nuserpwd" + n + "=\nIP" + n + "=10.0.0.1\ntime" + n +
                 "=2024-01-" + (i < 10 ? "0" : "") + n + " 08:00:00\nlg" + n + "=" + std::to_string(100 + i) + "\n";
        }
        Write(s);
    }

    testing_support::TempDir dir_;
};

// Seconds of a date and time as the reader counts them (the clock's fields
// taken as they stand, with no time zone).
int64_t At(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0) {
    std::tm t = testing_support::DateFields(y, mo, d, h, mi, sec);
    // timegm reads the fields as UTC, so the local time zone never shifts the expected seconds.
    return static_cast<int64_t>(timegm(&t));
}

TEST(LoginTime, ReadsTheCommonDateFormsAndRefusesWhatIsNoDate) {
    // A fixed today makes time-only inputs resolve to a known date.
    const std::tm today = testing_support::DateFields(2026, 12, 13);
    // INT64_MIN is the starting value, and no listed date reaches it.
    constexpr int64_t kNoDate = INT64_MIN;
    struct Case {
        const char* text;
        int64_t want;
    };
    // Accepted forms are year-month-day with '-' or '/', and month/day/four-digit year, each with
    // an optional time. A half-day marker is allowed: AM/PM after the time, or the two Chinese
    // markers before or after it. 12 AM reads as hour 0 and 12 PM as hour 12. Invalid calendar
    // days, hour 0 or 13 with a marker, two markers, a marker without a time, and trailing or
    // mixed text are refused.
    const Case cases[] = {
        // The form the program writes, and its shorter kin.
        {"2024-03-05 17:04:09", At(2024, 3, 5, 17, 4, 9)},
        {"2024/3/5 7:04:09", At(2024, 3, 5, 7, 4, 9)},
        {"2024-03-05", At(2024, 3, 5)},
        {"2024-03-05  17:04", At(2024, 3, 5, 17, 4)},
        // Month, day, year; 12-hour times with the half of the day before or after.
        {"3/5/2009 2:03:07 PM", At(2009, 3, 5, 14, 3, 7)},
        {"03-05-2009 2:03 am", At(2009, 3, 5, 2, 3)},
        {"12/31/2009 11:59:59 PM", At(2009, 12, 31, 23, 59, 59)},
        {"2/29/2024", At(2024, 2, 29)},
        {"2009-3-5 下午 02:03:07", At(2009, 3, 5, 14, 3, 7)},
        {"2009/3/5 上午 12:30:00", At(2009, 3, 5, 0, 30)},
        {"2009/3/5 12:00:00下午", At(2009, 3, 5, 12)},
        {"3/5/2009 12:00 AM", At(2009, 3, 5)},
        // A time alone is a time of today.
        {"14:03:07", At(2026, 12, 13, 14, 3, 7)},
        {"下午 2:03", At(2026, 12, 13, 14, 3)},
        {"9:15:00 AM", At(2026, 12, 13, 9, 15)},
        // Not dates.
        {"2024-02-30 10:00:00", kNoDate},
        {"2023-02-29", kNoDate},
        {"2024-13-01", kNoDate},
        {"13/5/2009", kNoDate},
        {"2/30/2024", kNoDate},
        {"yesterday", kNoDate},
        {"", kNoDate},
        {"2024-03-05 25:00:00", kNoDate},
        {"2024-03-05 10:60", kNoDate},
        {"24:00", kNoDate},
        {"2024-03-05 10:00:00x", kNoDate},
        {"2024-03/05", kNoDate},
        {"2024-03-0517:04", kNoDate},
        {"3/5/09", kNoDate},
        {"3/5/2009/1", kNoDate},
        {"+3/5/2009", kNoDate},
        {"2009-3-5 13:00 PM", kNoDate},
        {"0:30 AM", kNoDate},
        {"下午 2:03 PM", kNoDate},
        {"2009-3-5 PM", kNoDate},
    };
    for (const auto& c : cases) {
        int64_t s = kNoDate;
        // On a refusal the output must still equal kNoDate, its starting value, so a failed read
        // leaves it untouched.
        EXPECT_EQ(ReadLoginTime(c.text, s, today), c.want != kNoDate) << c.text;
        EXPECT_EQ(s, c.want) << c.text;
    }
}

// Slot 3 has no date and slot 4 no name, so both are dropped. The two valid slots are renumbered
// newest first: "newer" becomes 1, "older" 2. Their other keys move with them, and a non-numeric
// lg is written as 0. Keys of the old slot numbers go, and the other section stays.
TEST_F(SavedAccounts, LoadDropsInvalidSlotsAndRewritesNewestFirst) {
    Write("[other]\nx=1\n[user]\nnum=5\n"
          "username2=older\nuserpwd2=AB12\nIP2=1.1.1.1\ntime2=2024-01-01 10:00:00\nlg2=7\npifu2=10分钟\n"
          "username3=nodate\ntime3=not a date\n"
          "username4=\ntime4=2024-05-01 10:00:00\n"
          "username5=newer\nIP5=2.2.2.2\ntime5=2024-02-01 10:00:00\nlg5=x\n");
    GetUserinfo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(SavedUsers[1].Slot, 1);
    EXPECT_EQ(SavedUsers[2].Slot, 2);
    EXPECT_EQ(Value("num"), "2");
    EXPECT_EQ(Value("username1"), "newer");
    EXPECT_EQ(Value("lg1"), "0");
    EXPECT_EQ(Value("username2"), "older");
    EXPECT_EQ(Value("userpwd2"), "AB12");
    EXPECT_EQ(Value("lg2"), "7");
    EXPECT_EQ(Value("pifu2"), "10分钟");
    EXPECT_FALSE(HasKey("username5"));
    EXPECT_FALSE(HasKey("time3"));
    EXPECT_EQ(platform::GetPrivateProfileStringA("other", "x", "", 16, File().string()), "1");

    // A later login of the older account writes under its new slot.
    UpdateUserinfo("older", "pw", "3.3.3.3", "", "");
    EXPECT_EQ(Value("IP2"), "3.3.3.3");
    EXPECT_EQ(Value("IP1"), "2.2.2.2");
    EXPECT_EQ(Names(), (std::vector<std::string>{"older", "newer"}));
}

// A damaged file: a count far past the ten slots and 200,000 other keys in the
// section. Reading it costs time in proportion to its size; the file once took
// seconds per login for a lookup that walked every key for each key (four
// minutes here; a linear read takes seconds, under the sanitizers too).
TEST_F(SavedAccounts, ADamagedCountAmongManyKeysReadsInLinearTime) {
    std::string s = "[user]\nnum=2147483647\n";
    for (int i = 0; i < 200000; ++i) s += "Key" + std::to_string(i) + "=v\n";
    s += "username1=b\ntime1=2024-01-01 10:00:00\nlg1=5\nusername2=a\ntime2=2024-06-01 10:00:00\n";
    Write(s);
    myinfo.UserName = "a";
    const auto start = std::chrono::steady_clock::now();
    GetUserinfo();
    // remarkLastGame records a game for myinfo.UserName ("a"), and getLGameid reads it back
    // through the same damaged section.
    remarkLastGame(42);
    const int32_t lastGame = getLGameid("a");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The bound is loose enough for slow builds yet far below the quadratic read's minutes.
    EXPECT_LT(seconds, 60.0) << "a quadratic read takes minutes here";
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Value("num"), "2");  // the section is rewritten with its two slots
    EXPECT_EQ(lastGame, 42);
    // The user name is a global, so it is cleared for later tests.
    myinfo.UserName.clear();
}

// Times written by another program in its own date form keep their accounts,
// ordered by what the times say (a time alone being today's).
TEST_F(SavedAccounts, AccountsSavedInOtherDateFormsAreKept) {
    const std::string file = "[user]\nnum=4\n"
                             "username1=morning\ntime1=2009-3-5 上午 02:03:07\n"
                             "username2=afternoon\ntime2=3/5/2009 2:03:07 PM\n"
                             "username3=today\ntime3=14:03:07\n"
                             "username4=written\ntime4=2024-01-01 10:00:00\n";
    Write(file);
    GetUserinfo();
    // The time-only entry is today, newer than 2024. The two 2009 entries are ordered by their
    // half of the day, 14:03 after 02:03.
    EXPECT_EQ(Names(), (std::vector<std::string>{"today", "written", "afternoon", "morning"}));
    // All four slots are valid and numbered from 1, so the file is left as written although its
    // order differs from the times.
    EXPECT_EQ(Bytes(), platform::Utf8ToGbk(file));  // nothing to clean
}

// With no valid slot left, the whole [user] section is removed while [keep] survives.
TEST_F(SavedAccounts, ASectionWithoutValidSlotsIsDeleted) {
    Write("[user]\nnum=2\nusername1=a\ntime1=\nusername2=b\ntime2=soon\n[keep]\nk=v\n");
    GetUserinfo();
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(HasKey("num"));
    EXPECT_EQ(Bytes().find("[user]"), std::string::npos);
    EXPECT_NE(Bytes().find("k=v"), std::string::npos);
}

TEST_F(SavedAccounts, AConsistentFileIsLeftByteForByte) {
    const std::string file = "; saved\n[user]\nnum=2\nusername1=b\ntime1=2024-01-01 10:00:00\n"
                             "username2=a\ntime2=2024-06-01 10:00:00\n";
    Write(file);
    fs::permissions(File(), fs::perms(0640));
    GetUserinfo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));  // the order comes from the times
    // The comment line and the 0640 mode come through untouched, since nothing needed rewriting.
    EXPECT_EQ(Bytes(), file);
}

// With no file yet, the first login creates one with mode 0600. The password is stored encrypted
// with the machine id, the time is one ReadLoginTime accepts, and the splash window shows the
// account.
TEST_F(SavedAccounts, FirstAccountCreatesAnOwnerOnlyFileWithoutPiFu) {
    GetUserinfo();
    UpdateUserinfo("first01", "secret", "9.9.9.9", "1", "30分钟");
    EXPECT_EQ(Mode(), 0600u);
    EXPECT_EQ(Value("num"), "1");
    EXPECT_EQ(Value("username1"), "first01");
    EXPECT_EQ(Value("userpwd1"), EncryptString("secret", "FP-1234"));
    EXPECT_EQ(Value("IP1"), "9.9.9.9");
    int64_t s = 0;
    // This call leaves out the today argument.
    EXPECT_TRUE(ReadLoginTime(Value("time1"), s)) << Value("time1");
    EXPECT_FALSE(HasKey("pifu1"));
    EXPECT_EQ(Bytes().find("secret"), std::string::npos);
    // The login window shows the account with its password and the tick.
    EXPECT_EQ(frmSplash.txt_username->Text(), "first01");
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "secret");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");
}

// "ABC" matches the saved "abc" ignoring case. The file keeps the saved spelling, takes the new IP
// and time, and keeps lg and pifu. The empty tick clears the stored password. The 0640 mode is
// kept, while the list in memory shows the name as typed.
TEST_F(SavedAccounts, ALoginMatchingInAnyCaseUpdatesTheSavedAccount) {
    Write("[user]\nnum=2\nusername1=abc\nuserpwd1=FFFF\nIP1=1.1.1.1\ntime1=2024-01-01 10:00:00\nlg1=5\npifu1=无\n"
          "username2=zed\nIP2=1.1.1.1\ntime2=2024-02-01 10:00:00\n");
    fs::permissions(File(), fs::perms(0640));
    GetUserinfo();
    UpdateUserinfo("ABC", "pw", "2.2.2.2", "", "");
    EXPECT_EQ(Mode(), 0640u);
    EXPECT_EQ(Value("num"), "2");
    EXPECT_EQ(Value("username1"), "abc");
    EXPECT_EQ(Value("userpwd1"), "");  // tick cleared: no password kept
    EXPECT_EQ(Value("IP1"), "2.2.2.2");
    EXPECT_NE(Value("time1"), "2024-01-01 10:00:00");
    EXPECT_EQ(Value("lg1"), "5");
    EXPECT_EQ(Value("pifu1"), "无");
    EXPECT_EQ(Names(), (std::vector<std::string>{"ABC", "zed"}));
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "");

    // The skin choice matches names exactly, so "ABC" finds no slot.
    const std::string before = Bytes();
    myinfo.UserName = "ABC";
    SaveUserSkin();
    EXPECT_EQ(Bytes(), before);
    myinfo.UserName = "zed";
    SaveUserSkin();
    EXPECT_TRUE(HasKey("pifu2"));
    EXPECT_EQ(Value("pifu2"), "");  // no skin window: an empty choice
}

// With ten slots full, the newcomer takes the slot of the oldest account, u01 at SavedUsers[10].
// Its last game resets to 0 and the new skin is written. In memory it moves to the front, leaving
// u02 oldest, and the splash list shows all ten.
TEST_F(SavedAccounts, AnEleventhAccountTakesTheOldestSlotWithoutItsLastGame) {
    WriteTen();
    fs::permissions(File(), fs::perms(0600));
    GetUserinfo();
    ASSERT_EQ(SavedUsers[10].UserName, "u01");
    const int slot = SavedUsers[10].Slot;
    UpdateUserinfo("newcomer", "pw", "5.5.5.5", "1", "60分钟");
    EXPECT_EQ(Mode(), 0600u);
    const std::string n = std::to_string(slot);
    EXPECT_EQ(Value("num"), "10");
    EXPECT_EQ(Value("username" + n), "newcomer");
    EXPECT_EQ(Value("lg" + n), "0");
    EXPECT_EQ(Value("pifu" + n), "60分钟");
    EXPECT_EQ(SavedUsers[1].UserName, "newcomer");
    EXPECT_EQ(SavedUsers[1].Slot, slot);
    EXPECT_EQ(SavedUsers[10].UserName, "u02");
    EXPECT_EQ(frmSplash.userList->ListCount(), 10);
    EXPECT_EQ(frmSplash.userList->List(0), "newcomer");
    EXPECT_EQ(frmSplash.userList->ItemData(0), 1);

    // The next load reads the same ten, the newcomer first.
    GetUserinfo();
    EXPECT_EQ(Names().front(), "newcomer");
    EXPECT_EQ(Names().size(), 10u);
}

// The file size limit of 64 bytes makes writing the replacement fail part-way. SIGXFSZ is ignored
// so the write fails with an error instead of ending the process. Both are restored before the
// checks.
TEST_F(SavedAccounts, AFailedWriteLeavesTheOldFileWhole) {
    WriteTen();
    GetUserinfo();
    const std::string before = Bytes();
    // Files may not grow past a few bytes: the write of the replacement fails part-way.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tight);
    UpdateUserinfo("newcomer", "pw", "5.5.5.5", "1", "");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Bytes(), before);
    for (const auto& entry : fs::directory_iterator(dir_ / "user"))
        EXPECT_EQ(entry.path().filename(), "userinfo.ini");  // no temporary left behind
}

// Before start-up sets the user folder there is no file: the working folder's
// userinfo.ini (a test's or a checkout's) is neither read nor written.
TEST_F(SavedAccounts, WithoutAUserFolderTheWorkingFoldersFileIsLeftAlone) {
    testing_support::TempDir work;
    const std::string stray = "[user]\r\nnum=1\r\nusername1=stray\r\ntime1=2024-01-01 10:00:00\r\nlg1=3\r\n";
    WriteFileBytes(work / "userinfo.ini", stray);
    // InFolder changes the working folder and restores it when the block ends.
    struct InFolder {
        explicit InFolder(const fs::path& to) : back(fs::current_path()) { fs::current_path(to); }
        ~InFolder() { fs::current_path(back); }
        fs::path back;
    };
    {
        InFolder in(work.path());
        // An empty strUserDir is the state before start-up sets the user folder.
        strUserDir.clear();
        myinfo.UserName = "stray";
        GetUserinfo();
        EXPECT_TRUE(Names().empty());
        EXPECT_EQ(getLGameid("stray"), 0);
        remarkLastGame(7);
        UpdateUserinfo("player", "pw", "1.1.1.1", "1", "");
        SaveUserSkin();
    }
    EXPECT_EQ(ReadFileBytes(work / "userinfo.ini"), stray);
    // The folder still holds exactly one entry, so nothing was created beside the stray file.
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
    myinfo.UserName.clear();
}

// ShowUserinfo shows the newest account, "keeper", with its password decrypted. Picking "plain",
// which has no password, empties the password and clears the tick. Picking "keeper" again restores
// both.
TEST_F(SavedAccounts, PickingASavedAccountFillsOrEmptiesThePassword) {
    Write("[user]\nnum=2\nusername1=keeper\nuserpwd1=" + EncryptString("pw1", "FP-1234") +
          "\ntime1=2024-02-01 10:00:00\nusername2=plain\ntime2=2024-01-01 10:00:00\n");
    GetUserinfo();
    ShowUserinfo();
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "pw1");
    frmSplash.userList->SetListIndex(1);
    EXPECT_EQ(frmSplash.txt_username->Text(), "plain");
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "");
    frmSplash.userList->SetListIndex(0);
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "pw1");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");
}

TEST_F(SavedAccounts, SoundSwitchFromGameSetting) {
    const fs::path file = dir_ / "ini" / "GameSetting.ini";
    struct Case {
        const char* content;  // nullptr: no file
        uint8_t before, after;
        bool logged;
    };
    // No file turns the sound on. A section without a state key turns it off. A state of 0 or 1 is
    // taken as it stands. A state of 300 leaves the switch unchanged and writes one line to the
    // error log.
    const Case cases[] = {
        {nullptr, 0, 1, false},
        {"[音效]\nother=1\n", 1, 0, false},
        {"[音效]\nstate=0\n", 1, 0, false},
        {"[音效]\nstate=1\n", 0, 1, false},
        {"[音效]\nstate=300\n", 1, 1, true},
    };
    for (const auto& c : cases) {
        // The settings file and the error log are removed so one case's file or log line cannot
        // carry into the next.
        fs::remove(file);
        fs::remove(dir_ / "log.corvanalog");
        if (c.content) WriteFileBytes(file, platform::Utf8ToGbk(c.content));
        bSoundOn = c.before;
        GetSetting();
        EXPECT_EQ(bSoundOn, c.after) << (c.content ? c.content : "no file");
        const std::string log = ErrorLog();
        const size_t lines = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
        EXPECT_EQ(lines, c.logged ? 1u : 0u) << log;
    }
}

TEST_F(SavedAccounts, SoundSwitchButtonShowsTheSetting) {
    // The hall form sits at index 1 with buttons 0 to 13. Button 13 starts disabled to show that
    // ShowSoundSetting enables and shows it.
    FormTable.resize(2);
    FormIndexHall = 1;
    auto& buttons = FormTable[1].Buttons;
    buttons.clear();
    for (int i = 0; i <= 13; ++i) buttons.push_back(std::make_shared<UI_clsButton>());
    buttons[13]->Enabled(false);
    // Only a setting of 1 gives the normal state; 0 and 2 both give the latched state.
    const std::pair<uint8_t, int32_t> cases[] = {{1, kButtonNormal}, {0, kButtonLatched}, {2, kButtonLatched}};
    for (const auto& [sound, state] : cases) {
        bSoundOn = sound;
        ShowSoundSetting();
        EXPECT_TRUE(buttons[13]->Visible);
        EXPECT_TRUE(buttons[13]->Enabled());
        EXPECT_EQ(buttons[13]->State(), state) << int(sound);
    }
    // The hall index is reset for later tests; FormTable keeps its two entries.
    FormIndexHall = 0;
}

}  // namespace
