// The local game link: datagrams between the hall's UDP socket and the
// running game clients on 127.0.0.1, the list of announced games, the
// games' local commands, both relays, and the hall's notices to the games.
//
// Every datagram: big (2), small (2), the bytes 15 and 255, the total length
// (2), the game type (2; 0 for local commands and notices), then the body.
// Numbers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/UdpSocket.h"

// The main window's UDP socket for the game clients.
extern platform::UdpSocketControl WinsockGoldS;

inline constexpr int32_t kGameHeaderLength = 10;
// The header's 16-bit length field bounds every datagram.
inline constexpr int32_t kMaxGameDatagram = 65535;

// ---- byte routines --------------------------------------------------------------------
// The array grows when the bytes do not fit.
void LongTo4Byte(int32_t value, std::vector<uint8_t>& arr, int32_t position);
// A whole number as a 64-bit big-endian integer into zero-filled bytes.
void DoubleTo8Byte(double value, std::vector<uint8_t>& arr, int32_t position);
// The text's code-page-936 bytes from start on; end := the index after the last byte.
void strToByteArr(const std::string& text, std::vector<uint8_t>& arr, int32_t start, int32_t& end);

// ---- receiver and relays ------------------------------------------------------------
// Binds the socket's events to the handlers below.
void ConnectGameLinkEvents();
// Takes one datagram from the socket. A loopback one whose sending socket
// belongs to another user, or is no longer listed and is not an announced
// game's, is dropped, with one log line per sender.
void WinsockGoldS_DataArrival(int32_t bytesTotal);
// Suppresses the error display and does nothing else.
void WinsockGoldS_Error(int32_t number, const std::string& description, bool& cancelDisplay);
// One received datagram and its source. Only loopback sources are heard.
void HandleGameDatagram(const std::vector<uint8_t>& data, const std::string& fromHost, int32_t fromPort);
bool IsLoopbackHost(const std::string& host);
// A game's message (the whole datagram) to the hall server. Its schema
// replaces the one relayed before for its key; a schema longer than any
// frame's body can use is refused (one log line, nothing sent), and only the
// kMaxRelayedKeys keys relayed last keep theirs.
inline constexpr size_t kMaxRelayedKeys = 128;
// A body holds at most 8,176 bytes: its length and one one-byte field per
// byte ("1;1;") take less than this.
inline constexpr size_t kMaxRelayedSchemaLength = 32768;
void SendMsgToGameServer(int16_t gameType, int16_t big, int16_t small, const std::vector<uint8_t>& datagram);
// A hall-server message of another game type (its body followed by one 0) to that game.
void SendMsgToGameClient(int16_t gameType, int16_t big, int16_t small, const std::vector<uint8_t>& body);

// ---- notices ----------------------------------------------------------------------------
// All but TellGame_ServerDown and TellGame_ConnectLost are sent only while the
// game gameExe names runs.
void TellGameAboutLogin(const std::string& gameExe, int32_t port);
void TellGameAboutGold(const std::string& gameExe);
void TellGameAboutPropChang(const std::string& gameExe);
void TellGameToken(const std::string& gameExe);
void TellGameExit(const std::string& gameExe, uint8_t kind, const std::string& text);
void SendJumpInfo(const std::string& gameExe, const std::string& address, int16_t port);
void TellGame_RoseComp(const std::string& gameExe, std::vector<std::string>& fields);
void TellGame_ServerMsg(const std::string& gameExe, std::vector<std::string>& fields);
void TellGame_ServerDown(std::vector<std::string>& fields);
void TellGame_ConnectLost();
void TellGameAboutFish_start(const std::string& gameExe, std::vector<std::string>& fields);
void TellGameAboutFish_result(const std::string& gameExe, std::vector<std::string>& fields);
