// Program-wide state shared by the start procedure, the frame loop, the main
// window and the hall's subsystems. Everything here lives for the whole run.
//
// Sections: run state | connection | folders and configuration |
//           engine and device | pointer and main window | main window object
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "platform/WindowSystem.h"

// ---- run state -----------------------------------------------------------------
extern bool bQuitGame;         // leave the frame loop at the top of its next pass
extern bool bHallMode;         // hall frames rather than login passes
extern bool bEngineReady;      // the engine is started (cleared when quitting begins)
extern bool bExitMain;         // the frame loop has returned: the main window may close
extern bool bExitPending;      // a delayed exit action was requested
extern int64_t lngExitTime;    // millisecond clock of that request
extern int16_t iExitAction;    // 1 quit, 2 back to the login window
extern int64_t lngBackgroundPeriod;  // hall background rotation period in ms
extern int16_t HallState;      // 0, or 2 once the hall has been shown

// ---- connection --------------------------------------------------------------------
extern bool bConnWatch;
extern bool bReconnecting;
extern int16_t iReconnectCount;
extern int64_t lngLastReconnect;
extern bool bReLogin;
extern int64_t KeepAliveCurrTime;  // clock of the last message sent; 0 = keep-alive off
extern std::string strConnectServer;
extern int16_t iConnectPort;
extern bool bRegistPending;
extern bool bRegistConnected;
extern int16_t iRegistTries;
extern int64_t lngRegistTryTime;
extern int16_t iRegistWatchState;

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
extern int32_t lngHallID;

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
extern int16_t ActiveFormIndex, SelectFormIndex;
extern bool bResizeLeft, bResizeTop, bResizeRight, bResizeBottom;
extern bool bFormSizeChanged;
extern int32_t lngLastFormWidth, lngLastFormHeight;
// The main window's procedure before SubWndProc took its place.
extern platform::WndProc lngPrevWndProc;

// ---- main window object ------------------------------------------------------------------------
// The main window frmMain: a borderless window loaded on first use. Loading
// creates it hidden and raises its load handler (installed by the start-up
// code) once.
class MainForm {
public:
    // The window, loaded now if it is not yet. Raises RuntimeError when no
    // window can be made.
    platform::Window& Window();
    bool Loaded() const { return window_ != nullptr && !window_->Destroyed(); }
    int32_t hWnd();
    // Closes the window through its unload event; true when it is gone.
    bool Unload();

    std::function<void()> OnLoad;  // Form_Load
    // Forgets the window (tests that start over).
    void ResetForTests();

private:
    platform::Window* window_ = nullptr;
};

extern MainForm frmMain;
