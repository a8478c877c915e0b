// The hall's saved settings read while its windows are built.
#pragma once

// Points a fresh objIni at ini/GameSetting.ini and reads the saved sound
// switch into bSoundOn (on when the file is missing).
void GetSetting();
// Shows bSoundOn on the hall window's sound switch (button 13): the normal
// face when on, the latched (pressed) face when off.
void ShowSoundSetting();
// Notes itself in the trace; it has nothing else to do.
void ClearFormInfo();
// Shows bSoundOn on the hall window's button 13: shown, enabled, state 0 when
// the sound is on, 8 (pressed face) otherwise.
void ShowSoundSetting();
