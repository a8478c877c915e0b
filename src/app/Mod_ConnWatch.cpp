/*
 * Polls the network state on each call and drives two bounded reconnection loops from shared
 * globals: the hall loop, armed by bConnWatch and carried through bReconnecting and bReLogin, and
 * the registration loop, carried through iRegistWatchState. Attempts are spaced by comparing
 * platform::Clock::Now() with the last try time, and keep-alives go out only while the watched
 * connection is up.
 */
#include "app/Mod_ConnWatch.h"

#include "base/GameGlobals.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"

namespace {

bool Connected() { return objNetWork.GetConnectState() == 7; }

void KeepAliveIfIdle() {
    // A zero KeepAliveCurrTime sends nothing; otherwise a stamp at 10000 sends on the first call
    // where Now() passes 18000.
    if (KeepAliveCurrTime > 0 && platform::Clock::Now() - KeepAliveCurrTime > kKeepAliveIdleMs) SendKeepAlive(0);
}

}  // namespace

void HallConnectionWatch() {
    const int64_t now = platform::Clock::Now();
    if (bConnWatch && !Connected()) {
        bConnWatch = false;
        bReconnecting = true;
        iReconnectCount = 0;
        // Zeroing the last-attempt time lets the block below make its first connect in this same
        // call, once the clock is past 1000 ms.
        lngLastReconnect = 0;
    } else if (bReLogin && !bReconnecting && !bExitPending && !Connected()) {
        // Lost again before the re-login's reply: carry on with the attempts
        // already made, so the bound still holds.
        bReLogin = false;
        bReconnecting = true;
        lngLastReconnect = 0;
    }
    if (bReconnecting) {
        if (Connected()) {
            // The count is kept until a login reply accepts the session.
            bReconnecting = false;
            SendLoginRequest(1, 1, myinfo.UserName, myinfo.UserPwd, myinfo.MachineId);
            bReLogin = true;
        } else if (iReconnectCount >= kReconnectAttempts) {
            EndConnectionWatch();
            objNetWork.Disconnect();
            ShowRoomMsg("重连失败，请退出大厅重新登陆试试！");
            SetRoomMsgTag("重连失败");
            TellGame_ConnectLost();
        } else if (now - lngLastReconnect > 1000) {
            lngLastReconnect = now;
            objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
            ++iReconnectCount;
        }
    }
    if (Connected()) KeepAliveIfIdle();
}

void LoginModeConnectionWatch() {
    if (frmRegist.Visible() && frmRegist.Tag == "1" && !bRegistPending) {
        if (Connected()) {
            // Only a connect this watch started (state 1) resets the tries and marks the link
            // usable for keep-alives.
            if (iRegistWatchState == 1) {
                iRegistTries = 0;
                lngRegistTryTime = 0;
                iRegistWatchState = 0;
                bRegistConnected = true;
            }
        } else if (iRegistTries <= 10) {
            if (platform::Clock::Now() - lngRegistTryTime > 1000) {
                objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
                lngRegistTryTime = platform::Clock::Now();
                ++iRegistTries;
                iRegistWatchState = 1;
                bRegistConnected = false;
                frmRegist.ConnectionLost();
            }
        } else if (iRegistWatchState != 2) {
            objNetWork.Disconnect();
            iRegistWatchState = 2;
            bRegistConnected = false;
        }
    }
    if (bRegistConnected) KeepAliveIfIdle();
}
