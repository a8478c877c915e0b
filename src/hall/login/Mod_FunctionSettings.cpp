/*
 * Loads the hall's saved sound switch from the settings file into bSoundOn and mirrors it on the
 * hall window's button 13. ShowSoundSetting shows whatever value GetSetting last read.
 */
#include "hall/login/Mod_FunctionSettings.h"

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/clsIniFile.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"

void GetSetting() {
    objIni = clsIniFile();
    objIni.INIFileName(strIniDir + "GameSetting.ini");
    // A value that is no byte is logged and the switch stays as it was.
    TrapStep("GetSetting", "Mod_Function", [] { bSoundOn = ReadSoundSetting(); });
}

void ShowSoundSetting() {
    // Index 0 counts as no hall window; an index out of range leaves the switch untouched.
    if (FormIndexHall <= 0 || FormIndexHall >= static_cast<int32_t>(FormTable.size())) return;
    auto& buttons = FormTable[static_cast<size_t>(FormIndexHall)].Buttons;
    if (buttons.size() <= 13 || !buttons[13]) return;
    UI_clsButton& sound = *buttons[13];
    sound.Visible = true;
    sound.Enabled(true);
    sound.State(bSoundOn == 1 ? kButtonNormal : kButtonLatched);
}

void ClearFormInfo() { TraceEnter("ClearFormInfo", "无"); }
