// The record of the logged-in user.
//
// For now the fields the start-up writes and the download queue it empties;
// the rest of the record comes with the login.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LoadDownInfo {
    int16_t InUse = 0;
    std::string GameFolder;
    int32_t Gid = 0;
};

struct UserInfo {
    std::string UserName;
    std::string UserPwd;
    std::string MachineId;
    int32_t RemarkSeq = 0;
    int16_t CurloadDown = 0;
    std::vector<LoadDownInfo> LoadDownList{LoadDownInfo{}};  // entries from 1
    std::string strMacList;
};

extern UserInfo myinfo;
