// The hall's sounds: named sounds of ini/ogg.ini played through the engine,
// and the saved sound switch of ini/GameSetting.ini.
#include <filesystem>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/clsIniFile.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/Mod_Function.h"
#include "platform/DataFilePath.h"

uint8_t bSoundOn = 0;
int32_t lngBgmSound = 0;

namespace {

constexpr const char* kModule = "Mod_Function";
constexpr const char* kSoundSection = "音效";
constexpr const char* kSoundKey = "state";

enum SoundType : int16_t { kBackgroundMusic = 1, kInterfaceSound = 2 };

const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    bSoundOn = 0;
    lngBgmSound = 0;
});

std::string GameSettingFile() { return strIniDir + "GameSetting.ini"; }

}  // namespace

void PlaySound(const std::string& SoundName, int16_t, int16_t Param, int16_t SoundType) {
    const auto step = [](FunctionRef<void()> f) { TrapStep("PlaySound", kModule, f); };
    TraceEnter("PlaySound", "soundsrc =" + SoundName);
    if (bSoundOn == 0) return;
    // A reader of its own: the shared objIni stays pointed where its user left it.
    clsIniFile ogg;
    ogg.INIFileName(strIniDir + "ogg.ini");
    const std::string id = ogg.GetIniKey(SoundName, "1");
    const std::string file = ogg.GetIniKey("ogg", id);
    // The name comes from a data file: it may not climb out of the data folder.
    const std::optional<std::string> inData = platform::DataFilePath("music" + file);
    if (!inData) return;
    const std::string path = strDataDir + *inData;
    switch (SoundType) {
        case kBackgroundMusic:
            if (lngBgmSound > 0) step([] { JE_CloseUserSound(lngBgmSound); });
            lngBgmSound = 0;
            step([] { JE_SetVolume(1, 0.3f); });
            step([&] { lngBgmSound = JE_PlayBGMSound(path); });
            break;
        case kInterfaceSound:
            step([&] { JE_PlayUISound(path); });
            break;
        default:
            step([&] { JE_Card_PlayGameSound(0, path, Param); });
            break;
    }
}

uint8_t ReadSoundSetting() {
    const std::string file = GameSettingFile();
    if (!std::filesystem::exists(file)) return 1;
    clsIniFile ini;
    ini.INIFileName(file);
    return num::CByte(num::Val(ini.GetIniKey(kSoundSection, kSoundKey)));
}

void WriteSoundSetting(uint8_t value) {
    clsIniFile ini;
    ini.INIFileName(GameSettingFile());
    ini.WriteIniKey(kSoundSection, kSoundKey, std::to_string(value));
}
