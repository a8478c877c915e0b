// Room entry and game start.
//
//   helpers        - windows, messages, room lookups
//   icon click     - Room_PictureMouseClick and the launcher's start
//   entry reply    - chooseEnterGame, LastGameTip and the last-game question
//   game start     - GetGameIp and the game client's command line
#include "hall/rooms/Mod_RoomEntry.h"

#include <filesystem>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/Text.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/CodePage.h"
#include "platform/ProcessService.h"
#include "platform/WindowSystem.h"

namespace {

constexpr const char* kModule = "Mod_Room";
// Hall pictures 5 to 16 carry the game icons.
constexpr int16_t kFirstIcon = 5, kLastIcon = 16;
// The window state given to the main window once a game client has started.
constexpr int16_t kMinimized = 1;

// ---- helpers ------------------------------------------------------------------------------------

FormInfo* Window(int16_t index) {
    // Element 0 of FormTable is never a window. An index of 0 or below, or one past the table,
    // gives null so callers can test before using the window.
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return &FormTable[static_cast<size_t>(index)];
}

bool Showing(int16_t index) {
    const FormInfo* form = Window(index);
    // A window that has not been created counts as not showing.
    return form != nullptr && form->Form->Visible();
}

// A missing field reads as empty text, so a short reply never indexes past the vector.
std::string Field(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? fields[i] : ""; }

// The first entry without children whose Roomid is roomId; 0 when none.
int16_t LeafByRoomid(int64_t roomId) {
    // Only leaves (childCount 0) are matched, scanning from index 1, and the first match wins.
    for (size_t i = 1; i < roominfo.size(); ++i)
        if (roominfo[i].childCount == 0 && roominfo[i].Roomid == roomId) return static_cast<int16_t>(i);
    return 0;
}

// The room of an unfinished game: the entry whose id is LastGameId, else the
// last leaf with that Roomid; 0 when none.
int16_t UnfinishedRoom(int64_t roomId) {
    // Each matching leaf overwrites fallback, so the last one wins unless a leaf's id equals
    // LastGameId, which stops the scan there. Example: leaves 3 and 7 both have Roomid 101, and
    // entry 3's id is LastGameId, so 3 is returned; with no id match, 7 is returned.
    int16_t fallback = 0;
    for (size_t i = 1; i < roominfo.size(); ++i) {
        const RoomInfo& r = roominfo[i];
        if (r.childCount != 0 || r.Roomid != roomId) continue;
        fallback = static_cast<int16_t>(i);
        if (myinfo.LastGameId > 0 && r.id == myinfo.LastGameId) break;
    }
    return fallback;
}

// Only the opening of the message with the threshold in it; each caller appends its own ending.
std::string Threshold(double mins) { return "您的金币不够房间门槛(" + num::CStr(mins) + ")"; }

std::string ChoiceTag(const std::vector<std::string>& fields, size_t first) {
    return Field(fields, first) + ";" + Field(fields, first + 1) + ";" + Field(fields, first + 2) + ";";
}

// Names the unfinished game's room in the question and shows it.
void AskLastGame(FormInfo& query, int16_t room) {
    const RoomInfo& r = roominfo[static_cast<size_t>(room)];
    // Label 1 gets the parent's and the room's names inside colour markup. The size check keeps a
    // window with fewer labels from being indexed.
    if (query.Labels.size() > 1)
        query.Labels[1]->caption("<c:255,255,255,0>" + r.parentName + r.roomName + "房间的游戏还在进行,是否继续？</c>");
    // The roominfo index is kept as text in the form's Tag, and SelectName marks this window as
    // the selected one.
    query.Form->Tag = std::to_string(room);
    query.Form->Visible(true);
    SelectName = "Form" + std::to_string(FormIndexLastGameQuery);
}

FormInfo* LastGameQuery() {
    // The question window is created on first use. The result is still null if creation leaves no
    // entry in FormTable.
    if (Window(FormIndexLastGameQuery) == nullptr) Create_LastGameQuery();
    return Window(FormIndexLastGameQuery);
}

// The file name of the running hall without its extension.
std::string HallProgramName() {
    std::error_code ec;
    // The link is read with an error code, so a failure gives an empty path and an empty name. A
    // link to "/opt/hall/hall.bin" gives "hall".
    return std::filesystem::read_symlink("/proc/self/exe", ec).stem().string();
}

// The session token goes into the command line between "-" separators.
bool TokenFitsCommandLine(const std::string& token) {
    // A "-" would shift every later field of the game's argument. Blanks and control bytes (below
    // 0x20, and 0x7F) are refused too. Bytes from 0x80 up pass, since c is unsigned.
    for (const unsigned char c : token)
        if (c == '-' || c == ' ' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// ---- game start ---------------------------------------------------------------------------------

void StartGame(int64_t roomId, const std::string& address, const std::string& port) {
    // The room id, address and port are checked together, and the token must fit the "-"-separated
    // argument. Either failure is logged and shown, and nothing starts.
    if (!GameServerFieldsValid({std::to_string(roomId), address, port}) || !TokenFitsCommandLine(myinfo.Token)) {
        LogError(RuntimeError(kErrTypeMismatch, "game start refused: room " + std::to_string(roomId) + ", server " +
                                                    address + ":" + port),
                 "GetGameIp", kModule);
        ShowRoomMsg("游戏服务器信息有误，无法启动游戏！");
        return;
    }
    // Exitproc on the current executable blocks a second start while the game is running.
    if (Exitproc(myinfo.GameExe)) {
        ShowRoomMsg("您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！");
        return;
    }
    const std::string program = strGamesDir + myinfo.GameFolder + "/" + myinfo.GameExe;
    // The argument is built in UTF-8 and handed to the game converted to GBK.
    const std::string argument = platform::Utf8ToGbk(GameCommandArgument(roomId, address, port));
    // A negative result from Spawn is the failure case. The last game, CurRoomId and the window
    // state change only after a start.
    if (platform::ProcessService::Current().Spawn(program, {argument}, "") < 0) {
        LogError(RuntimeError(kErrFileNotFound, "cannot start " + program), "GetGameIp", kModule);
        ShowRoomMsg("启动游戏失败！");
        return;
    }
    remarkLastGame(myinfo.relationId);
    myinfo.CurRoomId = roomId;
    // The hall is minimized once the game is running.
    MainWindow().SetWindowState(kMinimized);
}

}  // namespace

// ---- icon click ---------------------------------------------------------------------------------

void SelectCurrentGame(int16_t r) {
    // Out-of-range indexes leave myinfo untouched.
    if (r <= 0 || static_cast<size_t>(r) >= roominfo.size()) return;
    const RoomInfo& room = roominfo[static_cast<size_t>(r)];
    myinfo.relationId = room.id;
    myinfo.GameRoomName = room.roomName;
    myinfo.GameRoomid = room.Roomid;
    myinfo.GameId = room.gid;
    myinfo.GameFolder = room.gameExeName;
    // Example: gameExeName "ddz" gives folder "ddz" and executable "ddz.exe"; GetGameIp later
    // starts strGamesDir + "ddz/ddz.exe" from these fields.
    myinfo.GameExe = room.gameExeName + ".exe";
}

void Room_PictureMouseClick(int16_t index) {
    TrapStep("Room_PictureMouseClick", kModule, [&] {
        // The checks run in order and each failing one ends the click. The order is: icon range,
        // icon entry, running games, pending download, launcher file.
        if (index < kFirstIcon || index > kLastIcon) return;
        FormInfo* hall = Window(FormIndexHall);
        if (hall == nullptr || static_cast<size_t>(index) >= hall->Pictures.size()) return;
        // Goods_Index holds the roominfo index that ShowSubRoomList gave this icon. Emptied icons
        // hold 0, which is rejected below.
        const int16_t r = hall->Pictures[static_cast<size_t>(index)]->Goods_Index;
        if (r <= 0 || static_cast<size_t>(r) >= roominfo.size()) return;
        const RoomInfo& room = roominfo[static_cast<size_t>(r)];
        // Categories and entries without an executable or a server room are not playable.
        if (room.gameExeName.empty() || room.Roomid <= 0) return;
        // An open last-game question is hidden before a new game is chosen.
        if (Showing(FormIndexLastGameQuery)) Window(FormIndexLastGameQuery)->Form->Visible(false);
        // The clicked game itself is already running.
        if (Exitproc(room.gameExeName + ".exe")) return ShowRoomMsg("已在该游戏中！");
        // Another current game is running; an empty GameExe means none was selected yet.
        if (!myinfo.GameExe.empty() && Exitproc(myinfo.GameExe))
            return ShowRoomMsg("您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！");
        // An open download question is answered with its button 3 before the queue moves on.
        if (Showing(FormIndexLoadDownQuery)) loadDownQuery_ButtonClick(3);
        // A queued game whose launcher has ended waits for nothing, and the
        // queue goes on if it stood still.
        MoveQueueOn("Room_PictureMouseClick");
        // Element 0 of LoadDownList is skipped. An entry in use for the same gid means the game is
        // still waiting to download.
        for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i)
            if (myinfo.LoadDownList[i].InUse != 0 && myinfo.LoadDownList[i].Gid == room.gid)
                return ShowRoomMsg("该游戏等待下载中，请稍后。。。");
        if (!Is_File_Exist(strLaunchExe, "launch.exe")) return ShowRoomMsg("launch.exe丢失，启动游戏失败！");
        // Only the launcher starts here. The game client starts later from GetGameIp, which reads
        // the folder and executable that SelectCurrentGame sets.
        SelectCurrentGame(r);
        StartLauncher(room.gameExeName, room.gid, "Room_PictureMouseClick");
    });
}

bool LauncherFolderAllowed(const std::string& folder) {
    // The folder is one "-"-separated field of the launcher's argument and names a directory. So
    // "mj-2", "a b", "x/y" and "..x" are all refused.
    return !folder.empty() && folder.find_first_of(" -/") == std::string::npos &&
           folder.find("..") == std::string::npos;
}

int32_t StartLauncher(const std::string& folder, int32_t gid, std::string_view procedure) {
    if (!LauncherFolderAllowed(folder)) {
        LogError(RuntimeError(kErrTypeMismatch, "launcher not started for folder \"" + folder + "\""), procedure,
                 kModule);
        return 0;
    }
    // Example: main window handle 4711, folder "ddz" and gid 3 give "4711-ddz-3".
    const std::string argument = std::to_string(MainWindow().hWnd()) + "-" + folder + "-" + std::to_string(gid);
    const pid_t pid = platform::ProcessService::Current().Spawn(strLaunchExe, {argument}, "");
    // A process id of 0 is treated like a failure, so callers can read 0 as "not started".
    if (pid <= 0) {
        LogError(RuntimeError(kErrFileNotFound, "cannot start " + strLaunchExe + " for game " + std::to_string(gid)),
                 procedure, kModule);
        return 0;
    }
    return static_cast<int32_t>(pid);
}

// The room id goes as its decimal text as the message's only field.
void SendEnterRoom(int64_t Roomid) { SendHallMessage(10, 4, std::to_string(Roomid)); }

// ---- entry reply --------------------------------------------------------------------------------

void chooseEnterGame(std::vector<std::string>& fields) {
    TrapStep("chooseEnterGame", kModule, [&] {
        // Without the question window nothing is done.
        FormInfo* query = LastGameQuery();
        if (query == nullptr) return;
        // When the unfinished game's room (field 4) equals the requested one (field 0), the game
        // resumes at once, with no threshold check and no question.
        if (num::Val(Field(fields, 4)) == num::Val(Field(fields, 0))) {
            std::vector<std::string> server = fields;
            GetGameIp(server, false);
            return;
        }
        // The requested room must be a known leaf; otherwise the reply is dropped.
        const int16_t requested = LeafByRoomid(num::ValField4(Field(fields, 0)));
        if (requested == 0) return;
        const double mins = roominfo[static_cast<size_t>(requested)].mins;
        // Only the requested room's threshold is checked; a threshold of 0 or less means none.
        if (mins > 0 && mins > myinfo.Gold) return ShowRoomMsg(Threshold(mins) + "，不能进入该房间！");
        // Button 3 keeps the requested room's server (fields 0 to 2) and button 1 keeps the
        // unfinished game's server (fields 4 to 6), each as a ChoiceTag.
        if (query->Buttons.size() > 3) {
            query->Buttons[3]->Tag = ChoiceTag(fields, 0);
            query->Buttons[1]->Tag = ChoiceTag(fields, 4);
        }
        // The question is asked only when the unfinished game's room is found in the catalogue.
        const int16_t room = UnfinishedRoom(num::ValField4(Field(fields, 4)));
        if (room == 0) return;
        AskLastGame(*query, room);
    });
}

void LastGameTip(std::vector<std::string>& fields) {
    TrapStep("LastGameTip", kModule, [&] {
        FormInfo* query = LastGameQuery();
        if (query == nullptr) return;
        if (query->Buttons.size() > 3) {
            // Only the unfinished game is offered: button 1 gets its server, and button 3's tag is
            // emptied.
            query->Buttons[1]->Tag = ChoiceTag(fields, 0);
            query->Buttons[3]->Tag.clear();
        }
        const int16_t room = UnfinishedRoom(num::ValField4(Field(fields, 0)));
        // No question when the room is unknown or its game is already running.
        if (room == 0 || Exitproc(roominfo[static_cast<size_t>(room)].gameExeName + ".exe")) return;
        AskLastGame(*query, room);
        LabelsFormat(FormIndexLastGameQuery, 1);
    });
}

// ---- game start ---------------------------------------------------------------------------------

std::string GameCommandArgument(int64_t roomId, const std::string& address, const std::string& port) {
    // An unknown room still gives a full argument, with its two name fields empty.
    const int16_t room = GetRoomIndexByRoomid(roomId);
    const RoomInfo* entry = room > 0 ? &roominfo[static_cast<size_t>(room)] : nullptr;
    const std::vector<std::string> parts = {
        address,
        port,
        std::to_string(roomId),
        myinfo.Token,
        std::to_string(myinfo.UserId),
        num::CStr(myinfo.Gold),
        HallProgramName(),
        std::to_string(WinsockGoldS.LocalPort()),
        entry != nullptr ? entry->parentName : "",
        entry != nullptr ? entry->roomName : "",
        myinfo.UserName,
        std::to_string(myinfo.relationId),
    };
    return text::Join(parts, "-");
}

void GetGameIp(std::vector<std::string>& fields, bool checkThreshold) {
    TrapStep("GetGameIp", kModule, [&] {
        // A 4-byte field: kept whole, so the game gets the number the server sent.
        const int64_t roomId = num::CField4(num::Val(Field(fields, 0)));
        const std::string address = Field(fields, 1);
        // Read unsigned: the port is checked against 1 to 65535 before a start.
        const std::string port = Field(fields, 2);
        // Only with checkThreshold is the room looked up. An unknown room then ends the reply
        // silently, and too little gold shows the threshold message.
        if (checkThreshold) {
            const int16_t r = LeafByRoomid(roomId);
            if (r == 0) return;
            const double mins = roominfo[static_cast<size_t>(r)].mins;
            if (mins > 0 && mins > myinfo.Gold) return ShowRoomMsg(Threshold(mins) + "，不能进入该房间！！");
        }
        // SelectCurrentGame must have run before this reply, or nothing can start.
        if (myinfo.GameFolder.empty() || myinfo.GameExe.empty())
            return ShowRoomMsg("启动异常" + myinfo.GameFolder + " " + myinfo.GameExe);
        const std::string program = strGamesDir + myinfo.GameFolder + "/" + myinfo.GameExe;
        std::error_code ec;
        // An error while checking the file counts as a missing file.
        if (!std::filesystem::is_regular_file(program, ec)) return ShowRoomMsg(program + "文件找不到，无法启动游戏！");
        // A pending jump never starts a new process. Only a matching room id is passed to the
        // running game; a mismatch just drops the jump. Either way JumpRoomid is cleared.
        if (JumpRoomid > 0) {
            if (roomId == JumpRoomid) {
                myinfo.CurRoomId = roomId;
                SendJumpInfo(myinfo.GameExe, address, static_cast<int16_t>(num::ValLong(port)));
            }
            JumpRoomid = 0;
            remarkLastGame(myinfo.relationId);
            return;
        }
        // StartGame does the remaining checks and the start itself.
        StartGame(roomId, address, port);
    });
}

void InstallRoomEntryHooks() {
    HallHooks.Room_PictureMouseClick = Room_PictureMouseClick;
    HallHooks.SelectCurrentGame = SelectCurrentGame;
    // The hook receives the fields as const, and GetGameIp takes them by non-const reference, so a
    // copy is passed.
    HallHooks.GetGameIp = [](const std::vector<std::string>& fields, bool check) {
        std::vector<std::string> copy = fields;
        GetGameIp(copy, check);
    };
}
