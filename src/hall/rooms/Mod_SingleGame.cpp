// Contents: socket and state | byte routines | datagram building and targets |
// receiver | local commands | relays | notices
#include "hall/rooms/Mod_SingleGame.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <optional>

#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/cls_sendMsg.h"
#include "hall/windows/Mod_Form.h"
#include "net/NW_Mod_Data.h"
#include "net/NW_clsNetWork.h"
#include "platform/CodePage.h"

// ---- socket and state ---------------------------------------------------------------

platform::UdpSocketControl WinsockGoldS;

namespace {

constexpr const char* kModule = "Mod_SingleGame";
// Every datagram to a game goes to the local machine; games are told apart only by port.
constexpr const char* kLoopback = "127.0.0.1";

// The registered game whose jump or fishing request awaits its answer (its
// port; 0 = none, the answer goes to the socket's current destination).
int32_t lngJumpAsker = 0;
int32_t lngFishAsker = 0;
// Source ports whose refused datagrams were logged (one line per sender).
std::bitset<65536> refusedSenders;
// Keys with a relayed send schema, the one relayed longest ago first.
std::vector<std::array<int16_t, 3>> relayedKeys;

// Registered during static initialisation. On each hall-session reset, the socket is passed to
// RemakeInPlace and the askers, logged senders and relayed keys are cleared, so the new session
// logs and relays afresh.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    RemakeInPlace(WinsockGoldS);
    lngJumpAsker = 0;
    lngFishAsker = 0;
    refusedSenders.reset();
    relayedKeys.clear();
});

}  // namespace

// ---- byte routines ----------------------------------------------------------------------

namespace {

// Grows with zero bytes up to `end` and never shrinks, so a write in the middle keeps the bytes
// after it.
void Room(std::vector<uint8_t>& arr, size_t end) {
    if (arr.size() < end) arr.resize(end, 0);
}

// A number's whole part; 0 for what no 64-bit integer holds.
int64_t Whole(double v) {
    // Cuts toward zero: -3.7 gives -3. NaN, infinities and magnitudes of 9.2e18 or more (just
    // under 2^63) give 0.
    return std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<int64_t>(v) : 0;
}

}  // namespace

// Big-endian: 258 at position 0 writes 00 00 01 02, and -1 writes FF FF FF FF. A negative position
// throws.
void LongTo4Byte(int32_t value, std::vector<uint8_t>& arr, int32_t position) {
    if (position < 0) throw RuntimeError(kErrSubscript);
    const auto p = static_cast<size_t>(position);
    Room(arr, p + 4);
    const auto v = static_cast<uint32_t>(value);
    arr[p] = static_cast<uint8_t>(v >> 24);
    arr[p + 1] = static_cast<uint8_t>(v >> 16);
    arr[p + 2] = static_cast<uint8_t>(v >> 8);
    arr[p + 3] = static_cast<uint8_t>(v);
}

// Writes the whole part big-endian from the last byte backwards. 65537 sets bytes p+5 to p+7 to 01
// 00 01 and stops once nothing is left, so the leading bytes keep their earlier contents. For
// negatives, floor keeps v at -1, so -1 fills all eight bytes with FF.
void DoubleTo8Byte(double value, std::vector<uint8_t>& arr, int32_t position) {
    if (position < 0) throw RuntimeError(kErrSubscript);
    const auto p = static_cast<size_t>(position);
    Room(arr, p + 8);
    double v = static_cast<double>(Whole(value));
    for (size_t i = p + 8; i-- > p;) {
        const double high = std::floor(v / 256);
        arr[i] = static_cast<uint8_t>(static_cast<int>(v - high * 256));
        v = high;
        if (v == 0) break;
    }
}

// The text goes in as GBK bytes with no length or terminator. "ab" written at 12 sets end to 14.
void strToByteArr(const std::string& text, std::vector<uint8_t>& arr, int32_t start, int32_t& end) {
    if (start < 0) throw RuntimeError(kErrSubscript);
    const std::string bytes = platform::Utf8ToGbk(text);
    const auto s = static_cast<size_t>(start);
    Room(arr, s + bytes.size());
    std::copy(bytes.begin(), bytes.end(), arr.begin() + static_cast<std::ptrdiff_t>(s));
    end = static_cast<int32_t>(s + bytes.size());
}

// ---- datagram building and targets ------------------------------------------------------

namespace {

// A datagram under construction: header first, body appended field by field.
class Datagram {
public:
    // Header: bytes 0-1 big, 2-3 small, 4-5 the markers 15 and 255 that HandleGameDatagram
    // demands, 6-7 the total length (set by Finish) and 8-9 the game type. All other header bytes
    // are zero.
    Datagram(int32_t big, int32_t small, int32_t gameType = 0) : bytes_(kGameHeaderLength, 0) {
        Put16(0, big);
        Put16(2, small);
        bytes_[4] = 15;
        bytes_[5] = 255;
        Put16(8, gameType);
    }
    // Keeps only the low 8 bits: 300 is sent as 44.
    void Byte(double v) { bytes_.push_back(static_cast<uint8_t>(Whole(v))); }
    // The conversion to int32 wraps, so 4294967295 goes out as FF FF FF FF; the full unsigned
    // 4-byte range survives.
    void Long(double v) { LongTo4Byte(static_cast<int32_t>(Whole(v)), bytes_, Size()); }
    void Quad(double v) { DoubleTo8Byte(v, bytes_, Size()); }
    void Zeros(int n) { bytes_.resize(bytes_.size() + static_cast<size_t>(n), 0); }
    void Text(const std::string& text) {
        int32_t end = 0;
        strToByteArr(text, bytes_, Size(), end);
    }
    // A start at or past the end of `bytes` appends nothing.
    void Raw(const std::vector<uint8_t>& bytes, size_t from) {
        if (from >= bytes.size()) return;
        const size_t at = bytes_.size();
        bytes_.resize(at + (bytes.size() - from));
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Writes the total length; false (with one log line) when it does not fit 16 bits.
    bool Finish(std::string_view sender) {
        // The length field at bytes 6-7 is 16 bits; a datagram longer than kMaxGameDatagram is
        // never sent.
        if (bytes_.size() > static_cast<size_t>(kMaxGameDatagram)) {
            LogError(RuntimeError(kErrOverflow, "datagram of " + std::to_string(bytes_.size()) + " bytes refused"),
                     sender, kModule);
            return false;
        }
        // Finish must come after the last field, because the length counts every byte appended so
        // far.
        Put16(6, static_cast<int32_t>(bytes_.size()));
        return true;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
    void Put16(size_t at, int32_t v) {
        // Big-endian; only the low 16 bits of v are kept.
        bytes_[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
        bytes_[at + 1] = static_cast<uint8_t>(v & 0xFF);
    }
    std::vector<uint8_t> bytes_;
};

// The socket's remote host and port stay set afterwards, so a later plain SendData, as in
// SendToAsker's fallback, goes to the last port written here.
void SendToPort(const std::vector<uint8_t>& bytes, int32_t port) {
    WinsockGoldS.RemoteHost = kLoopback;
    WinsockGoldS.RemotePort = port;
    WinsockGoldS.SendData(bytes);
}

// Entries whose port is not positive are skipped.
void SendToEveryGame(const Datagram& d) {
    for (size_t i = 0; i < GameClientList.size(); ++i)
        if (GameClientList[i].port > 0) SendToPort(d.Bytes(), GameClientList[i].port);
}

// The game that asked, when it is still registered; otherwise the socket's
// current destination.
void SendToAsker(const Datagram& d, int32_t asker) {
    // An asker that has since left the list falls back to the socket's current destination.
    for (const GameClientInfo& g : GameClientList)
        if (asker > 0 && g.port == asker) return SendToPort(d.Bytes(), asker);
    WinsockGoldS.SendData(d.Bytes());
}

// Nothing is sent when no game executable is named, or when Exitproc returns false for it.
bool GameRunning(const std::string& gameExe) { return !gameExe.empty() && Exitproc(gameExe); }

// Returns the port only when a listed game has it; a port of 0 or below always gives 0.
int32_t RegisteredPort(int32_t port) {
    for (const GameClientInfo& g : GameClientList)
        if (port > 0 && g.port == port) return port;
    return 0;
}

uint32_t Read16(const std::vector<uint8_t>& d, size_t at) { return d[at] * 256u + d[at + 1]; }
// A 4-byte field, 0 to 2^32 - 1: ids and game types are kept whole, as the
// server's 4-byte fields are, and go on as the same 4 bytes.
int64_t Read32(const std::vector<uint8_t>& d, size_t at) {
    // Big-endian, unsigned: FF FF FF FF reads 4294967295, never a negative value.
    return (int64_t{d[at]} << 24) | (int64_t{d[at + 1]} << 16) | (int64_t{d[at + 2]} << 8) | d[at + 3];
}
// A game's UDP port; a value that is no port reads 0, which is never a target.
int32_t ReadPort(const std::vector<uint8_t>& d, size_t at) {
    const int64_t port = Read32(d, at);
    // A value past 65535, such as 70000, reads 0.
    return port <= 65535 ? static_cast<int32_t>(port) : 0;
}

// A missing field reads as an empty string.
std::string Field(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? fields[i] : std::string(); }

}  // namespace

// ---- receiver ---------------------------------------------------------------------------

void ConnectGameLinkEvents() {
    WinsockGoldS.DataArrival = WinsockGoldS_DataArrival;
    WinsockGoldS.Error = WinsockGoldS_Error;
}

// Setting cancelDisplay hides socket errors; nothing else is done about them.
void WinsockGoldS_Error(int32_t, const std::string&, bool& cancelDisplay) { cancelDisplay = true; }

namespace {

// Any local account can send to the link's port: only the player's own
// user's processes are heard. A game may close its socket right after its
// last datagram (its exit): a sender no longer listed is heard when it is a
// game that announced itself, since no one else can send from that port
// without a socket of their own being listed there.
bool FromPlayersUser(const std::string& host, int32_t port) {
    // The sender's owning user is looked up by host and port; if a user is found, it must be the
    // one this process runs as.
    const std::optional<uint32_t> owner = platform::UdpNetwork::Current().SourceOwner(host, port);
    if (owner && *owner == platform::UdpNetwork::ProcessUser()) return true;
    if (!owner && port > 0 && RegisteredPort(port) == port) return true;
    // The range check keeps the bitset index valid. Each refused port is logged only the first
    // time.
    if (port >= 0 && port < static_cast<int32_t>(refusedSenders.size()) && !refusedSenders[size_t(port)]) {
        refusedSenders[size_t(port)] = true;
        const std::string who = owner ? "user " + std::to_string(*owner) : "no listed socket";
        LogError(RuntimeError(kErrPermissionDenied, "datagrams from " + host + ":" + std::to_string(port) + " (" +
                                                        who + ") dropped: not the player's user"),
                 "WinsockGoldS_DataArrival", kModule);
    }
    return false;
}

}  // namespace

// Non-loopback senders skip the owner check here; HandleGameDatagram drops them. Exceptions are
// logged, so one bad datagram does not end the receiver.
void WinsockGoldS_DataArrival(int32_t) {
    std::vector<uint8_t> data;
    std::string host;
    int32_t port = 0;
    if (!WinsockGoldS.GetData(data, host, port)) return;
    try {
        if (IsLoopbackHost(host) && !FromPlayersUser(host, port)) return;
        HandleGameDatagram(data, host, port);
    } catch (const RuntimeError& e) {
        LogError(e, "WinsockGoldS_DataArrival", kModule);
    } catch (const std::exception& e) {
        LogError(e, "WinsockGoldS_DataArrival", kModule);
    }
}

bool IsLoopbackHost(const std::string& host) {
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

namespace {

void GameHello(const std::vector<uint8_t>& d);
void GameExit(const std::vector<uint8_t>& d);
void GameJump(const std::vector<uint8_t>& d, int32_t fromPort);
void GameFishResult(const std::vector<uint8_t>& d);

}  // namespace

void HandleGameDatagram(const std::vector<uint8_t>& d, const std::string& fromHost, int32_t fromPort) {
    if (!IsLoopbackHost(fromHost)) {
        WriteTrace("game datagram from a non-loopback source dropped");
        return;
    }
    const size_t total = d.size();
    // A datagram is dropped when it is shorter than the header, lacks the 15/255 markers, or has a
    // length field that differs from its real size.
    if (total < static_cast<size_t>(kGameHeaderLength) || d[4] != 15 || d[5] != 255 || Read16(d, 6) != total) return;
    const uint32_t big = Read16(d, 0), small = Read16(d, 2), gameType = Read16(d, 8);
    WriteTrace("game datagram " + std::to_string(gameType) + "/" + std::to_string(big) + "/" +
               std::to_string(small) + " of " + std::to_string(total) + " bytes");
    // A non-zero game type is relayed to the game server. Values above 32767 are dropped, because
    // the relay takes 16-bit signed numbers.
    if (gameType > 0) {
        if (gameType > 32767 || big > 32767 || small > 32767) return;
        SendMsgToGameServer(static_cast<int16_t>(gameType), static_cast<int16_t>(big), static_cast<int16_t>(small), d);
        return;
    }
    // Game type 0 is a local command, matched by big, small and exact length.
    const auto is = [&](uint32_t b, uint32_t s, size_t length) { return big == b && small == s && total == length; };
    if (is(9, 9, 18)) {
        GameHello(d);
    } else if (is(1, 2, 18)) {
        double v = 0;
        // Bytes 10 to 17 are read as an unsigned big-endian number into a double.
        for (size_t i = 10; i <= 17; ++i) v = v * 256 + d[i];
        if (v != myinfo.PrizePool) myinfo.PrizePool = v;
    } else if (is(3, 1, 19)) {
        if (d[10] == 1) GameExit(d);
    } else if (big == 4 && small == 1) {
        // Any length is passed on; GameJump itself requires 18 bytes.
        GameJump(d, fromPort);
    } else if (is(11, 1, 11)) {
        if (d[10] != 1) return;
        lngFishAsker = RegisteredPort(fromPort);
        SendMsgObject().SendStartFish(1);
    } else if (big == 11 && small == 2 && total >= 15 && total == 15 + 2u * d[14]) {
        lngFishAsker = RegisteredPort(fromPort);
        GameFishResult(d);
    }
}

// ---- local commands ---------------------------------------------------------------------

namespace {

// The port is in bytes 10-13 and the game type in 14-17. The list always ends with a spare
// element. A known type has its port updated; a new one fills the spare slot and a fresh spare is
// appended: [A, spare] with type B becomes [A, B, spare].
void GameHello(const std::vector<uint8_t>& d) {
    const int32_t port = ReadPort(d, 10);
    const int64_t gameType = Read32(d, 14);
    if (GameClientList.empty()) GameClientList.emplace_back();
    const size_t spare = GameClientList.size() - 1;
    size_t i = 0;
    while (i < spare && GameClientList[i].gameType != gameType) ++i;
    if (i < spare) {
        GameClientList[i].port = port;
    } else {
        GameClientList[spare] = GameClientInfo{gameType, port};
        GameClientList.emplace_back();
    }
    // Each hello is answered on the announced port with the header-only 9/9 datagram.
    TellGameAboutLogin(myinfo.GameExe, port);
}

void GameExit(const std::vector<uint8_t>& d) {
    TrapStep("GameExit", kModule, [] {
        if (MainWindowHook) MainWindow().SetWindowState(0);
    });
    // Byte 10 is the exit flag, so the port and type sit one byte later than in the hello.
    const int32_t port = ReadPort(d, 11);
    const int64_t gameType = Read32(d, 15);
    // The spare element is never removed, so it stays last.
    for (size_t i = 0; i + 1 < GameClientList.size(); ++i) {
        if (GameClientList[i].port == port && GameClientList[i].gameType == gameType) {
            GameClientList.erase(GameClientList.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// The room id is in bytes 10-13 and the relation id in 14-17. roominfo is searched from index 1.
// An unknown room leaves JumpRoomid at 0 and sends nothing.
void GameJump(const std::vector<uint8_t>& d, int32_t fromPort) {
    JumpRoomid = 0;
    if (d.size() != 18) return;
    JumpRoomid = Read32(d, 10);
    for (size_t i = 1; i < roominfo.size(); ++i) {
        if (roominfo[i].Roomid == JumpRoomid) {
            // The asker is remembered before the entry request, so the later SendJumpInfo can
            // reach this game.
            lngJumpAsker = RegisteredPort(fromPort);
            SendEnterRoom(JumpRoomid);
            myinfo.relationId = 0;
            myinfo.relationId = Read32(d, 14);
            return;
        }
    }
    JumpRoomid = 0;
}

// The reply text is the id, the count n and the 2n bytes as decimal numbers, separated by NUL
// bytes. Id 7, n = 1 and bytes 3, 4 give "7", NUL, "1", NUL, "3", NUL, "4".
void GameFishResult(const std::vector<uint8_t>& d) {
    const int n = d[14];
    std::string text = std::to_string(Read32(d, 10));
    text += '\0';
    text += std::to_string(n);
    for (int i = 0; i < 2 * n; ++i) {
        text += '\0';
        text += std::to_string(d[15 + static_cast<size_t>(i)]);
    }
    SendMsgObject().SendGetFishResult(text);
}

}  // namespace

// ---- relays -----------------------------------------------------------------------------

namespace {

// Moves the key to the newest place; the oldest beyond the bound loses its
// schema (a game's next relay of it brings the schema again).
void KeepRelayedKey(int16_t gameType, int16_t big, int16_t small) {
    // Only keys that have a schema in SendCmdTable are tracked. Beyond kMaxRelayedKeys, the oldest
    // key's schema is replaced with an empty string.
    if (!SendCmdTable.Has(gameType, big, small)) return;
    const std::array<int16_t, 3> key{gameType, big, small};
    std::erase(relayedKeys, key);
    relayedKeys.push_back(key);
    if (relayedKeys.size() <= kMaxRelayedKeys) return;
    const std::array<int16_t, 3> oldest = relayedKeys.front();
    relayedKeys.erase(relayedKeys.begin());
    objNetWork.AddSendCmd(oldest[0], oldest[1], oldest[2], "");
}

}  // namespace

// The body after the header is split at the first '$': "ab$xyz" registers schema "ab" and sends
// content "xyz", both converted from GBK to UTF-8. A '$' that is missing or in the first two bytes
// sends an empty content with no new schema.
void SendMsgToGameServer(int16_t gameType, int16_t big, int16_t small, const std::vector<uint8_t>& datagram) {
    WriteTrace("SendMsgToGameServer " + std::to_string(gameType) + "/" + std::to_string(big) + "/" +
               std::to_string(small));
    const std::string body(datagram.begin() + std::min<size_t>(datagram.size(), kGameHeaderLength), datagram.end());
    const size_t dollar = body.find('$');
    std::string content;
    // The hall's own schema for a game-type-19 key is put back after the send.
    const std::string hallOwn = gameType == 19 ? SendCmdTable.Get(gameType, big, small) : std::string();
    const bool registered = dollar != std::string::npos && dollar >= 2;
    if (registered) {
        if (dollar > kMaxRelayedSchemaLength) {
            LogError(RuntimeError(kErrOverflow, "relayed schema of " + std::to_string(dollar) + " bytes for " +
                                                    std::to_string(gameType) + "/" + std::to_string(big) + "/" +
                                                    std::to_string(small) + " refused; message not sent"),
                     "SendMsgToGameServer", kModule);
            return;
        }
        objNetWork.AddSendCmd(gameType, big, small, platform::GbkToUtf8(std::string_view(body).substr(0, dollar)));
        if (gameType != 19) KeepRelayedKey(gameType, big, small);
        content = platform::GbkToUtf8(std::string_view(body).substr(dollar + 1));
    } else {
        WriteTrace("SendMsgToGameServer: no schema before $");
    }
    // The game type is set before SendMessage sends under it.
    objNetWork.GameType(gameType);
    objNetWork.SendMessage(gameType, big, small, 0, content, 0);
    if (registered && gameType == 19) objNetWork.AddSendCmd(gameType, big, small, hallOwn);
}

// Only the first listed entry with the game type is used. If its port is not positive, nothing is
// sent and the "no game" trace is written. An oversized datagram is logged by Finish and dropped.
void SendMsgToGameClient(int16_t gameType, int16_t big, int16_t small, const std::vector<uint8_t>& body) {
    for (const GameClientInfo& g : GameClientList) {
        if (g.gameType != gameType) continue;
        if (g.port <= 0) break;
        Datagram d(big, small, gameType);
        d.Raw(body, 0);
        if (!d.Finish("SendMsgToGameClient")) return;
        WriteTrace("SendMsgToGameClient " + std::to_string(gameType) + "/" + std::to_string(big) + "/" +
                   std::to_string(small));
        return SendToPort(d.Bytes(), g.port);
    }
    WriteTrace("SendMsgToGameClient: no game for type " + std::to_string(gameType));
}

// ---- notices ----------------------------------------------------------------------------

void TellGameAboutLogin(const std::string& gameExe, int32_t port) {
    if (!GameRunning(gameExe)) return;
    Datagram d(9, 9);
    if (d.Finish("TellGameAboutLogin")) SendToPort(d.Bytes(), port);
}

void TellGameAboutGold(const std::string& gameExe) {
    if (!GameRunning(gameExe)) return;
    Datagram d(1, 1);
    // The gold goes as its whole part in 8 bytes.
    d.Quad(myinfo.Gold);
    if (d.Finish("TellGameAboutGold")) SendToEveryGame(d);
}

void TellGameAboutPropChang(const std::string& gameExe) {
    if (!GameRunning(gameExe)) return;
    Datagram d(2, 1);
    // WarehouseGoods is 1-based, so the count is capped at size - 1 and never goes below 0.
    const int n = std::max<int>(0, std::min<int>(WarehouseGoodsNum, static_cast<int>(WarehouseGoods.size()) - 1));
    // The count is one byte: a longer list would be misread, so it is not sent.
    if (n > 255) {
        LogError(RuntimeError(kErrOverflow, "warehouse list of " + std::to_string(n) + " entries refused"),
                 "TellGameAboutPropChang", kModule);
        return;
    }
    // Body: one count byte, then the id and count of each entry in 4 bytes each, so n entries take
    // 1 + 8n bytes.
    d.Byte(n);
    for (int i = 1; i <= n; ++i) {
        d.Long(WarehouseGoods[static_cast<size_t>(i)].GoodsID);
        // Purchases can add a count past what 4 bytes hold: the game is told the most they hold.
        d.Long(std::min<int64_t>(WarehouseGoods[static_cast<size_t>(i)].GoodsNum, UINT32_MAX));
    }
    if (d.Finish("TellGameAboutPropChang")) SendToEveryGame(d);
}

void TellGameToken(const std::string& gameExe) {
    if (!GameRunning(gameExe)) return;
    WriteTrace("TellGameToken");
    Datagram d(1, 3);
    // The token has no length byte; it runs to the end of the datagram.
    d.Text(myinfo.Token);
    if (d.Finish("TellGameToken")) SendToEveryGame(d);
}

void TellGameExit(const std::string& gameExe, uint8_t kind, const std::string& text) {
    if (!GameRunning(gameExe)) return;
    WriteTrace("TellGameExit " + std::to_string(kind));
    Datagram d(3, 1);
    d.Byte(kind);
    d.Text(text);
    if (d.Finish("TellGameExit")) SendToEveryGame(d);
}

void SendJumpInfo(const std::string& gameExe, const std::string& address, int16_t port) {
    if (!GameRunning(gameExe)) return;
    Datagram d(4, 1);
    // The port is sent big-endian as unsigned, so 8000 gives 1F 40; the address text follows to
    // the end. Only the game that asked for the jump receives it.
    const auto p = static_cast<uint16_t>(port);
    d.Byte(p >> 8);
    d.Byte(p & 0xFF);
    d.Text(address);
    if (d.Finish("SendJumpInfo")) SendToAsker(d, lngJumpAsker);
}

void TellGame_RoseComp(const std::string& gameExe, std::vector<std::string>& fields) {
    if (!GameRunning(gameExe)) return;
    Datagram d(10, 1);
    // Fields 0 to 4 each go as a single byte, then field 5 as text.
    for (size_t i = 0; i < 5; ++i) d.Byte(FieldValue(fields, i));
    d.Text(Field(fields, 5));
    if (d.Finish("TellGame_RoseComp")) SendToEveryGame(d);
}

void TellGame_ServerMsg(const std::string& gameExe, std::vector<std::string>& fields) {
    if (!GameRunning(gameExe)) return;
    Datagram d(10, 1);
    // The leading byte 5 comes before the four field bytes and the text of field 4.
    d.Byte(5);
    for (size_t i = 0; i < 4; ++i) d.Byte(FieldValue(fields, i));
    d.Text(Field(fields, 4));
    if (d.Finish("TellGame_ServerMsg")) SendToEveryGame(d);
}

void TellGame_ServerDown(std::vector<std::string>& fields) {
    WriteTrace("TellGame_ServerDown");
    const double gameType = FieldValue(fields, 0);
    // Only the first entry with the game type is told; if its port is not positive, nothing is
    // sent.
    for (const GameClientInfo& g : GameClientList) {
        if (g.gameType != gameType) continue;
        if (g.port <= 0) return;
        Datagram d(1, 4);
        d.Byte(0);
        if (d.Finish("TellGame_ServerDown")) SendToPort(d.Bytes(), g.port);
        return;
    }
}

void TellGame_ConnectLost() {
    WriteTrace("TellGame_ConnectLost");
    // Unlike the other notices, this one does not check that the game is running.
    Datagram d(1, 5);
    if (d.Finish("TellGame_ConnectLost")) SendToEveryGame(d);
}

namespace {

// A fishing answer: the result; when it is 0 the number, the count n and the
// n pairs; otherwise zeros in place of the number and the count.
void SendFishAnswer(int small, std::string_view sender, std::vector<std::string>& fields, bool wide) {
    // On success, the start answer is the result byte, a 4-byte number, a count byte n and 2n
    // single bytes. The wide result answer uses an 8-byte number and 4-byte values. Fields
    // "0","7","1","3","4" start as 00, 00 00 00 07, 01, 03, 04.
    Datagram d(11, small);
    const double result = FieldValue(fields, 0);
    d.Byte(result);
    if (result == 0) {
        // Only the low 8 bits of the count are kept, so 256 sends 0 pairs.
        const int n = static_cast<uint8_t>(Whole(FieldValue(fields, 2)));
        if (wide) d.Quad(FieldValue(fields, 1));
        else d.Long(FieldValue(fields, 1));
        d.Byte(n);
        for (size_t i = 0; i < 2 * static_cast<size_t>(n); ++i) {
            if (wide) d.Long(FieldValue(fields, 3 + i));
            else d.Byte(FieldValue(fields, 3 + i));
        }
    } else {
        // 5 zero bytes are 4 + 1 (number and count); 9 are 8 + 1.
        d.Zeros(wide ? 9 : 5);
    }
    if (d.Finish(sender)) SendToAsker(d, lngFishAsker);
}

}  // namespace

void TellGameAboutFish_start(const std::string& gameExe, std::vector<std::string>& fields) {
    if (GameRunning(gameExe)) SendFishAnswer(1, "TellGameAboutFish_start", fields, false);
}

void TellGameAboutFish_result(const std::string& gameExe, std::vector<std::string>& fields) {
    if (GameRunning(gameExe)) SendFishAnswer(2, "TellGameAboutFish_result", fields, true);
}
