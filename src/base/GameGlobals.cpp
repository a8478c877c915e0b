#include "base/GameGlobals.h"

#include "base/RuntimeError.h"

bool bQuitGame = false;
bool bHallMode = false;
bool bEngineReady = false;
bool bExitMain = false;
bool bExitPending = false;
int64_t lngExitTime = 0;
int16_t iExitAction = 0;
int64_t lngBackgroundPeriod = 0;
int16_t HallState = 0;

bool bConnWatch = false;
bool bReconnecting = false;
int16_t iReconnectCount = 0;
int64_t lngLastReconnect = 0;
bool bReLogin = false;
int64_t KeepAliveCurrTime = 0;
std::string strConnectServer;
int16_t iConnectPort = 0;
bool bRegistPending = false;
bool bRegistConnected = false;
int16_t iRegistTries = 0;
int64_t lngRegistTryTime = 0;
int16_t iRegistWatchState = 0;

std::string strLaunchExe;
std::string strCmdLine;
std::string strGamesDir;
std::string strDataDir;
std::string strIniDir;
std::string strUserDir;
std::vector<std::string> strServerList;
std::string strCurServer;
int32_t lngHallID = 0;

int16_t iWindowed = 0;
float sngDesignWidth = 0;
float sngDesignHeight = 0;
float sngScaleX = 1;
float sngScaleY = 1;
int32_t lngClientWidth = 0;
int32_t lngClientHeight = 0;
DevicePtr objD3DDevice;

int32_t lngMouseX = 0, lngMouseY = 0;
bool bMouseBtnDown = false, bMouseClick = false, bMouseDblClick = false;
int16_t iMouseButton = 0, iMouseShift = 0;
int16_t ActiveFormIndex = 0, SelectFormIndex = -1;
bool bResizeLeft = false, bResizeTop = false, bResizeRight = false, bResizeBottom = false;
bool bFormSizeChanged = false;
int32_t lngLastFormWidth = 0, lngLastFormHeight = 0;
platform::WndProc lngPrevWndProc;

MainForm frmMain;

platform::Window& MainForm::Window() {
    if (!Loaded()) {
        platform::WindowOptions options;
        options.Width = 1024;
        options.Height = 728;
        options.Borderless = true;
        options.Resizable = true;
        window_ = platform::WindowSystem::Get().CreateWindow(options);
        if (!window_) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
        if (OnLoad) OnLoad();
    }
    return *window_;
}

int32_t MainForm::hWnd() { return Window().hWnd(); }

bool MainForm::Unload() {
    if (!Loaded()) return true;
    return window_->Unload();
}

void MainForm::ResetForTests() {
    if (Loaded()) {
        window_->Events.Unload = nullptr;
        window_->Unload();
    }
    window_ = nullptr;
}
