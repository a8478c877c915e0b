/*
 * Binds the hall windows' hook table to this session's functions: the message box's button
 * handler, readers of myinfo's token and game, the record reset, the leaving step, skin saving,
 * and a user-info fetch that is immediately followed by showing it.
 */
#include "hall/login/SessionHooks.h"

#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/windows/HallHooks.h"

void InstallSessionHooks() {
    HallHooks.RoomMsg_ButtonClick = RoomMsg_ButtonClick;
    HallHooks.SessionToken = [] { return myinfo.Token; };
    HallHooks.CurrentGameExe = [] { return myinfo.GameExe; };
    HallHooks.ResetUserInfo = ResetUserInfo;
    HallHooks.ExitRoom = ExitRoom;
    HallHooks.SaveUserSkin = SaveUserSkin;
    HallHooks.GetUserinfo = [] {
        GetUserinfo();
        ShowUserinfo();
    };
}
