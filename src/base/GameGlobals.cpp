/*
 * Defines the program-wide globals declared in GameGlobals.h with their start values, and two
 * functions that write them back. EndConnectionWatch clears only the keep-alive clock, the watch
 * and reconnection flags and the reconnection count. It leaves the server address, port, last
 * reconnection time and registration fields as they were. ResetGameGlobals restores every start
 * value given here, section by section, so a global added here needs its line there too.
 */
#include "base/GameGlobals.h"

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
int64_t lngHallID = 0;

int16_t iWindowed = 0;
float sngDesignWidth = 0;
float sngDesignHeight = 0;
// The scales start at 1, the identity, rather than 0 like the other numbers.
float sngScaleX = 1;
float sngScaleY = 1;
int32_t lngClientWidth = 0;
int32_t lngClientHeight = 0;
DevicePtr objD3DDevice;

int32_t lngMouseX = 0, lngMouseY = 0;
bool bMouseBtnDown = false, bMouseClick = false, bMouseDblClick = false;
int16_t iMouseButton = 0, iMouseShift = 0;
int16_t ActiveFormIndex = 0, SelectFormIndex = 0;  // -1 (none) from the first press on
int16_t FocusFormIndex = 0, FocusControlIndex = 0;
bool bResizeLeft = false, bResizeTop = false, bResizeRight = false, bResizeBottom = false;
bool bFormSizeChanged = false;
int32_t lngLastFormWidth = 0, lngLastFormHeight = 0;
void EndConnectionWatch() {
    // A clock of 0 is what marks keep-alive as off.
    KeepAliveCurrTime = 0;
    bConnWatch = false;
    bReconnecting = false;
    bReLogin = false;
    iReconnectCount = 0;
}

void ResetGameGlobals() {
    bQuitGame = bHallMode = bEngineReady = bExitMain = bExitPending = false;
    lngExitTime = lngBackgroundPeriod = 0;
    iExitAction = HallState = 0;

    bConnWatch = bReconnecting = bReLogin = bRegistPending = bRegistConnected = false;
    iReconnectCount = iConnectPort = iRegistTries = iRegistWatchState = 0;
    lngLastReconnect = KeepAliveCurrTime = lngRegistTryTime = 0;
    strConnectServer.clear();

    // The strings are cleared through pointers in one loop; the server list is a vector, so it is
    // cleared on its own.
    for (std::string* s : {&strLaunchExe, &strCmdLine, &strGamesDir, &strDataDir, &strIniDir, &strUserDir,
                           &strCurServer})
        s->clear();
    strServerList.clear();
    lngHallID = 0;

    iWindowed = 0;
    sngDesignWidth = sngDesignHeight = 0;
    sngScaleX = sngScaleY = 1;
    lngClientWidth = lngClientHeight = 0;
    objD3DDevice.reset();

    lngMouseX = lngMouseY = 0;
    bMouseBtnDown = bMouseClick = bMouseDblClick = false;
    iMouseButton = iMouseShift = 0;
    ActiveFormIndex = 0;
    // Back to 0, the value before the first press, not the -1 that later frames use for none.
    SelectFormIndex = 0;
    FocusFormIndex = FocusControlIndex = 0;
    bResizeLeft = bResizeTop = bResizeRight = bResizeBottom = bFormSizeChanged = false;
    lngLastFormWidth = lngLastFormHeight = 0;
}
