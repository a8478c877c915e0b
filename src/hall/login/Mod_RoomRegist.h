// The registration exchange over the hall-server connection that the login
// later reuses: the first connection phase, the registration message 19/10/14
// (submit, account question, nickname question) and its reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens the registration connection as the login window's register button
// does the first time: submit greyed, attempt 1 made, the window's tag "1".
void BeginRegistRoom();
// The per-pass step of the first phase (login mode): enables the submit once
// connected, retries about once a second, gives up after 11 attempts.
void RegistConnectRoom();
// The tip when the registration connection is not there.
inline constexpr const char* kRegistNoServer = "暂时无法连接服务器，请稍后再试！";

// kind 1 submit, 2 account question, 3 nickname question; gender 1 or 2.
// The password goes out as the digest of its digest. False when it could not
// go out (the connection is down or being made again): no answer will come.
bool SendRegister(uint8_t kind, const std::string& account, const std::string& nickname,
                  const std::string& password, uint8_t gender);
// The reply 19/10/14: kind, result code, user number.
void RevRegister(std::vector<std::string>& fields);
