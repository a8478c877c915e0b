#include "hall/login/Mod_FunctionSettings.h"

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/clsIniFile.h"
#include "hall/windows/Mod_Function.h"

void GetSetting() {
    objIni = clsIniFile();
    objIni.INIFileName(strIniDir + "GameSetting.ini");
    // A value that is no byte is logged and the switch stays as it was.
    TrapStep("GetSetting", "Mod_Function", [] { bSoundOn = ReadSoundSetting(); });
}

void ClearFormInfo() { TraceEnter("ClearFormInfo", "无"); }
