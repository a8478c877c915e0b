#include "hall/rooms/Mod_RoomEntry.h"

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_SingleGame.h"

void SendEnterRoom(int32_t Roomid) { SendHallMessage(10, 4, std::to_string(Roomid)); }

void GetGameIp(std::vector<std::string>& fields, bool) {
    TrapStep("GetGameIp", "Mod_Room", [&] {
    const int32_t roomId = num::CLng(FieldValue(fields, 0));
    if (JumpRoomid <= 0) return;
    if (roomId == JumpRoomid) {
        myinfo.CurRoomId = roomId;
        SendJumpInfo(myinfo.GameExe, fields.size() > 1 ? fields[1] : std::string(),
                     num::CInt(FieldValue(fields, 2)));
    }
    JumpRoomid = 0;
    });
}
