// The login and registration parts of the room module.
//
// For now: the saved accounts' loading, the per-frame connection steps and
// the texts the registration replies keep; each does nothing yet.
#pragma once

#include <array>
#include <string>

// Loads the saved accounts from userinfo.ini.
void GetUserinfo();
// Fills the login window from the newest saved account.
void ShowUserinfo();
// The per-frame step of the login connection (hall mode).
void ConnectRoom();
// The per-pass step of the registration connection (login mode).
void RegistConnectRoom();

// The two texts the registration replies keep between replies.
extern std::array<std::string, 2> strRegistInfo;
