// The login and registration parts of the room module: the user-name rule,
// the login connection with its bounded retries, the login requests and
// their reply, and the login report.
//
// Sections: name rule | connection step | senders | reply
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- state of the login connection ----------------------------------------------
extern bool bLoginPending;          // the connection step ConnectRoom is armed
extern int16_t iLoginTries;         // connection attempts counted so far
extern int64_t lngLoginTryTime;     // clock of the last attempt
// The hall server's port: 9527 unless HALL_SERVER_PORT in the environment names another.
int32_t HallServerPort();

// ---- name rule ----------------------------------------------------------------------
// Position of a character code in the name alphabet A-Z, a-z, 0-9, "_" (1..63), or -1.
int16_t all_char(int32_t code);
// 6 to 16 characters, a letter first, then letters, digits and "_"; never "sys_email".
bool check_id(const std::string& name);

// ---- connection step ------------------------------------------------------------------
// Arms the step; opens the connection unless the registration window's Tag says
// one is open already.
void BeginLoginRoom();
// The per-frame step (hall mode): sends the login request once connected,
// retries about once a second, gives up after 11 attempts.
void ConnectRoom();
void EndLoginRoom();
void LockLoginForm();
void UnLockLoginForm();

// ---- senders ------------------------------------------------------------------------------
void SendLoginRequest(int32_t marker1, int32_t marker2, const std::string& name, const std::string& password,
                      const std::string& machineId);
void SendLoginSeqRequest(int32_t marker1, int32_t marker2, const std::string& name, const std::string& password,
                         const std::string& machineId, int64_t seq);
void SendLoginReport(int64_t userId, const std::string& macList, int64_t hallId);

// ---- reply ------------------------------------------------------------------------------------
// The text shown for a refused login (result other than 0).
std::string LoginRefusalText(const std::vector<std::string>& fields);
// The login reply 19/10/1.
void RoomLogin(std::vector<std::string>& fields);
// Puts the account's background rotation period ("无", "10分钟", "30分钟",
// "60分钟") into the skin window's first combo box and starts or stops the
// timed background change by it; the skin window then takes it as the period
// last applied, so choosing it again does not restart the interval.
void ApplySkinPeriod(const std::string& period);

// The two texts the registration replies keep between replies.
extern std::array<std::string, 2> strRegistInfo;

// Joins field texts with the character 0, the body form every hall sender uses.
std::string JoinFields(const std::vector<std::string>& fields);
// Sends one hall message (game type 19) and notes the time for the keep-alive.
void SendHallMessage(int16_t big, int16_t small, const std::string& body);
// Field i as a number (0 when missing or not numeric).
double FieldValue(const std::vector<std::string>& fields, size_t i);
