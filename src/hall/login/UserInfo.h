// The record of the logged-in player, myinfo, read and written directly by
// every hall module, and ResetUserInfo, which empties it when the player
// leaves the hall. The hall state lives beside it as HallState (GameGlobals).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One slot of the download queue.
struct LoadDownInfo {
    int16_t InUse = 0;        // -1 while the slot holds a queued game
    uint8_t LoadType = 0;     // first field of the download question's Tag
    std::string GameName;     // the room's name, for the box and the messages
    std::string GameDir;      // the game's folder under games/
    int32_t Gid = 0;          // game id; the key of every launcher message
    int64_t Roomid = 0;       // server room id from the question (a 4-byte id)
    int64_t FileSize = 0;     // size the launcher reported, 0 to 2^32 - 1
    int64_t QueueTime = 0;    // clock when the game was queued
    int32_t LauncherPid = 0;  // process of the launcher the queue started for the game; 0 when none
};

// Values of 4-byte fields of the server and the games (ids, counts) are kept
// whole in 64 bits: received as 0 to 2^32 - 1, they go back as the same bytes.
struct UserInfo {
    std::string UserName;  // account of the current login
    std::string UserPwd;   // as typed; only its digest leaves the hall
    int64_t LastGameId = 0;  // the relation id of the last game played
    int64_t UserId = 0;
    std::string NickName;
    int32_t HeadKind = 0;  // 1 shows frame 0 of the head picture, any other frame 1
    double Balance2 = 0;
    double Gold = 0;
    std::string Token;  // session token, up to 32 characters
    int64_t CurRoomId = 0;
    double PrizePool = 0;
    std::string MachineId;  // this machine's fingerprint
    int64_t RemarkSeq = 0;  // installation sequence number; above 0 selects the 19/10/21 login
    int16_t DrawNum1 = 0;
    int16_t DrawNum2 = 0;
    int16_t DrawCount = 0;
    std::vector<int64_t> DrawList;  // goods ids, entries 1..DrawCount
    std::string GameFolder;
    std::string GameExe;  // GameFolder + ".exe"; empty while no game was chosen
    int32_t GameId = 0;
    std::string GameRoomName;
    int64_t GameRoomid = 0;
    int64_t relationId = 0;
    int16_t CurloadDown = 0;
    int64_t LoadDownActiveTime = 0;
    int64_t LoadDownProbeTime = 0;
    int64_t LoadDownStartTime = 0;
    std::vector<LoadDownInfo> LoadDownList{LoadDownInfo{}};  // entries from 1
    std::string strMacList;  // adapter addresses; when not blank the login report carries them
};

extern UserInfo myinfo;

// Empties myinfo, keeping only MachineId and RemarkSeq, and forgets what the
// session left open: the shared connection's marker, the registration
// connection flag, the reclaim and warehouse lists and the timed background
// change. HallState is not touched.
void ResetUserInfo();
