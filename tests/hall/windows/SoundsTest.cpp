// Named sounds through ogg.ini and the engine's call log, and the saved sound
// switch of GameSetting.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "base/clsIniFile.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/Mod_Function.h"
#include "support/TempDir.h"

namespace {

using testing_support::ReadFileBytes;

// The fixture points the ini, data and log folders into a temporary folder, writes an ogg.ini for
// three sound names, switches sound on and empties the engine's call log, so every test starts
// from the same files and an empty log.
class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "ini");
        strIniDir = (dir_ / "ini").string() + "/";
        strDataDir = (dir_ / "data").string() + "/";
        strLogDir = dir_.str();
        bTrapError = true;
        clsIniFile ogg;
        ogg.INIFileName(strIniDir + "ogg.ini");
        // A name's section gives key "1" an id, and the "ogg" section maps that id to a file name.
        // For example, 点击按钮 gives 7, which gives \click.ogg, and the cases expect it played from
        // strDataDir + "music/click.ogg".
        ogg.WriteIniKey("点击按钮", "1", "7");
        ogg.WriteIniKey("背景", "1", "2");
        ogg.WriteIniKey("抽奖", "1", "9");
        ogg.WriteIniKey("ogg", "7", "\\click.ogg");
        ogg.WriteIniKey("ogg", "2", "\\bgm\\hall.ogg");
        // This file name climbs two folders above the music folder; the cases expect it to play
        // nothing.
        ogg.WriteIniKey("ogg", "9", "\\..\\..\\secret.ogg");
        bSoundOn = 1;
        engine::ClearCallLog();
    }

    // These are the texts of every engine call since the log was last cleared.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& c : engine::CallLog()) out.push_back(c.Text());
        return out;
    }
    std::string Data(const std::string& rest) const { return strDataDir + rest; }

    testing_support::TempDir dir_;
};

TEST_F(Sounds, EachTypeGoesToItsEngineCall) {
    struct Case {
        const char* name;
        int16_t param, type;
        std::vector<std::string> calls;
    };
    // Type 2 sends the path alone to JE_PlayUISound. Types 3 and 0 send 0, the path and the
    // caller's param to JE_Card_PlayGameSound.
    const Case cases[] = {
        {"点击按钮", 0, 2, {"JE_PlayUISound(" + Data("music/click.ogg") + ")"}},
        {"点击按钮", 5, 3, {"JE_Card_PlayGameSound(0," + Data("music/click.ogg") + ",5)"}},
        {"点击按钮", -2, 0, {"JE_Card_PlayGameSound(0," + Data("music/click.ogg") + ",-2)"}},
        // Not listed: an empty id and file name, the music folder alone.
        {"无此声音", 0, 2, {"JE_PlayUISound(" + Data("music") + ")"}},
        // A file name climbing out of the data folder plays nothing.
        {"抽奖", 0, 2, {}},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, so a case compares only its own calls.
        engine::ClearCallLog();
        PlaySound(c.name, 0, c.param, c.type);
        EXPECT_EQ(Calls(), c.calls) << c.name << " type " << c.type;
    }
}

// Type 1 is background music: the second start closes the first handle before it sets the volume
// and plays again, and each start returns a higher handle.
TEST_F(Sounds, BackgroundMusicStartedTwiceStopsTheFirst) {
    PlaySound("背景", 0, -1, 1);
    const int32_t first = lngBgmSound;
    EXPECT_GT(first, 0);
    PlaySound("背景", 0, -1, 1);
    const std::string path = Data("music/bgm/hall.ogg");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"JE_SetVolume(1,0.3)", "JE_PlayBGMSound(" + path + ")",
                                                 "JE_CloseUserSound(" + std::to_string(first) + ")",
                                                 "JE_SetVolume(1,0.3)", "JE_PlayBGMSound(" + path + ")"}));
    EXPECT_GT(lngBgmSound, first);
    EXPECT_EQ(engine::CurrentMusic(), lngBgmSound);
}

TEST_F(Sounds, SwitchedOffNothingIsReadOrPlayed) {
    // ogg.ini as a folder: a read of it would write an error-log line.
    std::filesystem::remove(strIniDir + "ogg.ini");
    // Once ogg.ini is a folder, any read of it writes a line to log.corvanalog. An empty log
    // therefore shows that PlaySound with sound off returns before it reads ogg.ini.
    std::filesystem::create_directory(strIniDir + "ogg.ini");
    bSoundOn = 0;
    PlaySound("背景", 0, -1, 1);
    PlaySound("点击按钮", 0, 0, 2);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(lngBgmSound, 0);
    EXPECT_EQ(ReadFileBytes(dir_ / "log.corvanalog"), "");

    bSoundOn = 1;  // the same folder is read once sound is on
    PlaySound("点击按钮", 0, 0, 2);
    EXPECT_NE(ReadFileBytes(dir_ / "log.corvanalog"), "");
}

TEST_F(Sounds, SavedSwitchIsReadBackAndLeavesOggIniAndObjIniAlone) {
    const std::string ogg = ReadFileBytes(strIniDir + "ogg.ini");
    // objIni gets a known file name so the last check can show that the setting functions leave it
    // unchanged.
    objIni.INIFileName(strUserDir + "userinfo.ini");
    EXPECT_EQ(ReadSoundSetting(), 1);  // no file yet: sound on
    WriteSoundSetting(0);
    EXPECT_EQ(ReadSoundSetting(), 0);
    PlaySound("点击按钮", 0, 0, 2);
    WriteSoundSetting(1);
    EXPECT_EQ(ReadSoundSetting(), 1);
    EXPECT_EQ(ReadFileBytes(strIniDir + "ogg.ini"), ogg);
    EXPECT_EQ(objIni.INIFileName(), strUserDir + "userinfo.ini");

    clsIniFile setting;
    setting.INIFileName(strIniDir + "GameSetting.ini");
    EXPECT_EQ(setting.GetIniKey("音效", "state"), "1");
}

// A GameSetting.ini without the 音效 state key reads 0, and so does a non-number. A value of 7 comes
// back as it is, while 300 exceeds a byte and must throw RuntimeError with kErrOverflow.
TEST_F(Sounds, SavedValuesThatAreNotZeroOrOne) {
    clsIniFile setting;
    setting.INIFileName(strIniDir + "GameSetting.ini");
    setting.WriteIniKey("other", "x", "1");  // the file without the key: off
    EXPECT_EQ(ReadSoundSetting(), 0);
    setting.WriteIniKey("音效", "state", "abc");
    EXPECT_EQ(ReadSoundSetting(), 0);
    setting.WriteIniKey("音效", "state", "7");
    EXPECT_EQ(ReadSoundSetting(), 7);
    setting.WriteIniKey("音效", "state", "300");
    // If ReadSoundSetting returns normally instead of throwing, ADD_FAILURE records the miss.
    try {
        ReadSoundSetting();
        ADD_FAILURE() << "300 read as a byte";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
}

}  // namespace
