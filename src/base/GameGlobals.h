// Program-wide state shared by the start procedure, the frame loop, the main
// window and the hall's subsystems. Everything here lives for the whole run.
// The main window object itself belongs to start-up (app/frmMain.h); lower
// layers reach it through the hook hall/windows/Mod_Form.h declares.
//
// Sections: run state | connection | folders and configuration |
//           engine and device | pointer and main window
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"

// ---- run state -----------------------------------------------------------------
extern bool bQuitGame;         // leave the frame loop at the top of its next pass
extern bool bHallMode;         // hall frames rather than login passes
extern bool bEngineReady;      // the engine is started (cleared when quitting begins)
extern bool bExitMain;         // the frame loop has returned: the main window may close
extern bool bExitPending;      // a delayed exit action was requested
extern int64_t lngExitTime;    // millisecond clock of that request
extern int16_t iExitAction;    // 1 quit, 2 back to the login window
extern int64_t lngBackgroundPeriod;  // hall background rotation period in ms (lngSkinInterval)
extern int16_t HallState;      // 0, or 2 once the hall has been shown (iHallState)

// ---- connection --------------------------------------------------------------------
extern bool bConnWatch;
extern bool bReconnecting;
extern int16_t iReconnectCount;
extern int64_t lngLastReconnect;
extern bool bReLogin;
extern int64_t KeepAliveCurrTime;  // clock of the last message sent; 0 = keep-alive off
extern std::string strConnectServer;  // strConnServer
// iConnPort; a port above 32767 is kept by its 16 bits (read it back as uint16_t).
extern int16_t iConnectPort;
extern bool bRegistPending;  // bRegistConnecting
extern bool bRegistConnected;
extern int16_t iRegistTries;
extern int64_t lngRegistTryTime;
extern int16_t iRegistWatchState;  // iRegistWatch

// Ends the watch over the session's connection: no keep-alive, no
// reconnection, no re-login waiting for its reply. Every way that ends a
// session (leaving the hall, logged out by the server, the reconnection given
// up) goes through it.
void EndConnectionWatch();

// ---- folders and configuration -------------------------------------------------------
// Folder globals end in a separator; on disk the separator is '/'.
extern std::string strLaunchExe;
extern std::string strCmdLine;
extern std::string strGamesDir;
extern std::string strDataDir;
extern std::string strIniDir;
extern std::string strUserDir;
extern std::vector<std::string> strServerList;
extern std::string strCurServer;
extern int64_t lngHallID;  // a 4-byte field of the login requests

// ---- engine and device ------------------------------------------------------------------
extern int16_t iWindowed;
extern float sngDesignWidth;
extern float sngDesignHeight;
extern float sngScaleX;
extern float sngScaleY;
extern int32_t lngClientWidth;
extern int32_t lngClientHeight;
extern DevicePtr objD3DDevice;  // the engine's device, borrowed by the hall

// ---- pointer and main window ---------------------------------------------------------------
extern int32_t lngMouseX, lngMouseY;
extern bool bMouseBtnDown, bMouseClick, bMouseDblClick;
extern int16_t iMouseButton, iMouseShift;
extern int16_t ActiveFormIndex;  // window holding the pointer this frame; 0 none
extern int16_t SelectFormIndex;  // window captured by the press; -1 none, 0 before the first press
// The text box holding the keyboard focus (window, TextBoxs index); 0 none.
extern int16_t FocusFormIndex, FocusControlIndex;
extern bool bResizeLeft, bResizeTop, bResizeRight, bResizeBottom;
extern bool bFormSizeChanged;
extern int32_t lngLastFormWidth, lngLastFormHeight;

// The start values again (the reset between tests).
void ResetGameGlobals();
