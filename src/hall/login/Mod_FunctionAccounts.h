// The saved accounts of userinfo.ini (user folder): up to ten accounts that
// logged in on this computer, newest first, each with its enciphered password
// when the player asked to remember it.
//
// The file is created owner-only and keeps its mode; each procedure that
// changes it replaces it once, with all its changes, through a temporary
// file, so a crash never leaves a slot half written.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

struct SavedUserInfo {
    std::string UserName;
    std::string UserPwd;  // still enciphered
    std::string IP;
    std::string LoginTime;  // as stored
    int16_t Slot = 0;       // the number of this account's keys in the file
    int64_t LastGameId = 0;
    std::string PiFu;
};

// Entries 1..n hold the valid accounts, newest first; entry 0 is a work entry.
extern std::array<SavedUserInfo, 11> SavedUsers;

// Seconds since 1970-01-01 of a stored login time, or false when the text is
// not a date. Read are the forms a date is commonly written in: year first
// ("2009-03-05", "2009/3/5") or month, day, year ("3/5/2009"), with "-" or
// "/"; then, after blanks, a time "H:MM" or "H:MM:SS", 24-hour or 12-hour
// with "AM"/"PM" or "上午"/"下午" before or after it. A time alone is a time
// of `today` (the local date unless given). The program itself writes
// "YYYY-MM-DD HH:MM:SS".
bool ReadLoginTime(const std::string& text, int64_t& seconds, const std::tm& today);
bool ReadLoginTime(const std::string& text, int64_t& seconds);

// Rebuilds SavedUsers from the file, dropping invalid slots and rewriting the
// section in newest-first order when it is not already consistent.
void GetUserinfo();
// Fills the login window's account list and shows the newest account.
void ShowUserinfo();
// Records a successful login; Remember "1" keeps the password.
void UpdateUserinfo(const std::string& UserName, const std::string& Pwd, const std::string& IP,
                    const std::string& Remember, const std::string& PiFu);
// Writes the skin window's rotation choice into the logged-in account's slot.
void SaveUserSkin();
// The saved rotation period of the account named exactly `name`, "" when none.
std::string SavedSkinPeriod(const std::string& name);
// Records gameId as the logged-in account's last game (myinfo and its slot's
// "lg" key; a new slot with name and game only while fewer than ten exist).
// Nothing for an id of 0 or less or without the file.
void remarkLastGame(int64_t gameId);
// The last game recorded for the logged-in account (searched by myinfo's
// name); 0 for an empty name, without the file or without a record.
int64_t getLGameid(const std::string& userName);
