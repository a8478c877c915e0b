// The hall's connection to the hall server: one TCP socket control, a send
// ring and a receive ring, frames built from field lists and taken out of the
// byte stream again, and the two events through which server messages reach
// the main window.
//
// Extracting frames lets one pending message of the pump run after each
// frame, so handlers can be re-entered. Busy flags guard the frame builder and
// the frame extractor. An extraction run is bounded (kRunFrames frames,
// kRunMs of handling); what it leaves waits for a run posted behind the
// pump's other messages, so the frame loop goes on between runs. While taken
// frames wait undelivered, the socket is not read (nor watched): the system
// holds the rest of a burst and nothing received is dropped.
//
// A connection lost by the peer or by an error still counts as standing
// until every whole frame received on it, in the ring or still in the
// socket, has been handed on: whoever acts on the loss sees it only then.
//
// Contents: connection and state | send path | receive path | registration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/NW_MsgInfo.h"
#include "platform/TcpSocket.h"

class NW_clsNetWork {
public:
    static constexpr int32_t kRecvRingSize = 204800;
    static constexpr int32_t kSendRingSize = 8192;
    // Most frames, and longest handling in ms, of one extraction run.
    static constexpr int kRunFrames = 256;
    static constexpr int64_t kRunMs = 8;

    NW_clsNetWork();
    // Unhooks the attached control, which may outlive the connection.
    ~NW_clsNetWork();
    NW_clsNetWork(const NW_clsNetWork&) = delete;
    NW_clsNetWork& operator=(const NW_clsNetWork&) = delete;

    // ---- Events ----
    // Decoded messages, and the lost-connection report (0, 1, 99, 0, {state}).
    std::function<void(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                       std::vector<std::string>& Msg)>
        ReceiveMessage;
    // Frames whose key has a registered receive schema, raw: the body followed by one 0.
    std::function<void(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, int32_t msgindex,
                       std::vector<uint8_t>& Msg)>
        ReceiveMessageEx;

    // ---- Connection and state ----
    // The network trace is switched off: no effect.
    void SetLogPath(const std::string& strPath);
    int16_t GameType() const { return intGameType; }
    void GameType(int16_t value) { intGameType = value; }
    // Empties both rings, closes and reconnects the socket control
    // asynchronously (protocol 0 = TCP). Always 0.
    int16_t ConnectEx(const std::string& addr, int32_t port, int16_t protocol);
    void Disconnect();
    // The socket's state number (7 = connected); 0 before the first ConnectEx.
    // A connection the peer closed (8) or that failed (9) reads 7 while frames
    // received on it wait to be handed on; asking reads what the socket still
    // holds for the runs that hand it on.
    int16_t GetConnectState();

    // The socket control ConnectEx attaches (the main window's); when none is
    // given, the first ConnectEx makes a TCP socket on the current pump.
    void SetSocketControl(std::shared_ptr<platform::TcpSocketControl> control);

    // ---- Send path ----
    // Encodes Msg (field texts joined by the character 0) by the command's send
    // schema, frames it and sends it. A send never waits for the connection:
    // one that finds the socket not connected is dropped (the first after a
    // connection was lost reports the loss; one while connecting reports
    // nothing). Returns the socket's state after the send,
    // or 0 when the send stopped early. Never throws.
    int16_t SendMessage(int16_t cmdGameType, int16_t cmdBigType, int16_t cmdSmallType, int16_t cmdValue,
                        std::string_view Msg, int16_t nextNum);

    // ---- Receive path ----
    // One extraction run over the receive ring, bounded; posts the next run
    // when frames are left, or takes what the socket holds once it caught up.
    void ReceiveMsg();
    // The socket's data-arrival handler: reads only when no taken frame waits.
    void WSock_DataArrival(int32_t bytesTotal);
    // Runs the posted run now (the frame loop's spare time); false when none waits.
    bool ContinueReceive();

    // ---- Registration (forwarded to the schema tables) ----
    void DecodeMsgEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::span<const uint8_t> Msg,
                     std::vector<std::string>& dcmsg);
    void AddSendCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString);
    void AddRecvCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString);

    // ---- Read-only views (diagnostics and tests) ----
    int32_t RecvBuffered() const { return Mod(lngRecvWrite - lngRecvRead, kRecvRingSize); }
    bool SendRingEmpty() const { return lngSendRead == lngSendWrite; }
    bool InReceive() const { return bInReceive; }
    // Taken frames wait for a posted run.
    bool RunPending() const { return bRunPosted; }
    bool ConnExpected() const { return bConnExpected; }

private:
    enum class Unpacked { Waiting, Consumed, Decoded, RaisedRaw };

    static int32_t Mod(int32_t a, int32_t m) { return ((a % m) + m) % m; }

    bool PackMessage(const MsgInfo& info, const std::vector<uint8_t>& body);
    // Appends bytes that fit the ring's free room.
    void AppendRecvData(const std::vector<uint8_t>& bytes);
    // Bytes the ring can take without overwriting unread ones.
    int32_t RecvRoom() const { return kRecvRingSize - 1 - RecvBuffered(); }
    Unpacked UnpackMessage(MsgInfo& info, std::vector<std::string>& Msg);
    void DropBadPacket();
    void PumpMessage();
    void ResetRings();
    // Reads what the socket holds into the ring's free room; whether bytes came.
    bool TakeFromSocket(int32_t bytesTotal);
    // Posts the run that goes on with the frames left in the ring (once).
    void PostRun();
    // Whether frames received on a lost connection are still to be handed on;
    // reads what the socket still holds for a run.
    bool HandingOnReceived();
    // Tells the control whether data is taken now (no run in progress or waiting).
    void WatchReads();

    uint8_t RecvAt(int32_t k) const { return RecvBuf[static_cast<size_t>(Mod(lngRecvRead + k, kRecvRingSize))]; }
    void AdvanceRecvRead(int32_t n);
    void RaiseReceiveMessage(int16_t gameType, int16_t bType, int16_t sType, int32_t orderNum,
                             std::vector<std::string>& Msg);
    void RaiseReceiveMessageEx(int16_t gameType, int16_t bType, int16_t sType, int32_t msgindex,
                               std::vector<uint8_t>& Msg);

    std::shared_ptr<platform::TcpSocketControl> socketControl_;  // the control to attach
    std::shared_ptr<platform::TcpSocketControl> WSock;           // attached by ConnectEx

    std::vector<uint8_t> RecvBuf;
    int32_t lngRecvRead = 0;
    int32_t lngRecvWrite = 0;
    std::vector<uint8_t> SendBuf;
    int32_t lngSendRead = 0;
    int32_t lngSendWrite = 0;

    bool bPacking = false;
    bool bUnpackIdle = true;
    bool bInReceive = false;
    bool bConnExpected = false;
    bool bConnMade = false;  // the connection stood since the last ConnectEx
    bool bRunPosted = false;
    uint64_t runPosts_ = 0;  // numbers the posted runs; only the latest one runs
    int16_t intGameType = 0;
    // Bytes taken from the receive ring so far (shows whether a step made progress).
    uint64_t recvTaken_ = 0;
    // Expires with the instance, so that a posted run outliving it does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The one connection of the run.
extern NW_clsNetWork objNetWork;
