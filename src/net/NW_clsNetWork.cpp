// Sections: Connection and state | Send path | Receive path | Registration
#include "net/NW_clsNetWork.h"

#include <algorithm>
#include <exception>

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_Mod_Data.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"

namespace {
constexpr const char* kModule = "NW_clsNetWork";
constexpr uint8_t kMarker = 0xFF;

// States in which the socket may still hold bytes received on the connection.
bool MayHoldReceived(int16_t state) {
    return state == platform::kSckConnected || state == platform::kSckClosing || state == platform::kSckError;
}
}  // namespace

NW_clsNetWork objNetWork;

NW_clsNetWork::NW_clsNetWork() : RecvBuf(kRecvRingSize, 0), SendBuf(kSendRingSize, 0) {}

NW_clsNetWork::~NW_clsNetWork() {
    if (WSock) WSock->DataArrival = nullptr;
}

// ---- Connection and state -----------------------------------------------------

void NW_clsNetWork::SetLogPath(const std::string& /*strPath*/) {}

void NW_clsNetWork::SetSocketControl(std::shared_ptr<platform::TcpSocketControl> control) {
    socketControl_ = std::move(control);
}

void NW_clsNetWork::ResetRings() {
    lngRecvRead = lngRecvWrite = 0;
    lngSendRead = lngSendWrite = 0;
}

int16_t NW_clsNetWork::ConnectEx(const std::string& addr, int32_t port, int16_t protocol) {
    ResetRings();
    if (!socketControl_) socketControl_ = std::make_shared<platform::TcpSocket>();
    if (WSock != socketControl_) {
        if (WSock) WSock->DataArrival = nullptr;
        WSock = socketControl_;
        WSock->DataArrival = [this](int32_t bytesTotal) { WSock_DataArrival(bytesTotal); };
    }
    WSock->Close();
    WSock->SetProtocol(protocol);
    WSock->SetRemoteHost(addr);
    WSock->SetRemotePort(port);
    if (protocol != 1) WSock->Connect();
    bConnExpected = true;
    bConnMade = WSock->State() == platform::kSckConnected;
    bInReceive = false;
    bRunPosted = false;  // a run posted for the old connection finds an empty ring
    WatchReads();
    return 0;
}

void NW_clsNetWork::Disconnect() {
    if (WSock) WSock->Close();
}

int16_t NW_clsNetWork::GetConnectState() {
    if (!WSock) return 0;
    const int16_t state = WSock->State();
    // Only a standing connection is closed by its peer.
    if (state == platform::kSckConnected || state == platform::kSckClosing) bConnMade = true;
    if (state != platform::kSckClosing && state != platform::kSckError) return state;
    return HandingOnReceived() ? static_cast<int16_t>(platform::kSckConnected) : state;
}

bool NW_clsNetWork::HandingOnReceived() {
    if (!bConnMade) return false;  // a connection never made received nothing
    if (bInReceive || bRunPosted) return true;
    if (!TakeFromSocket(RecvRoom())) return false;
    PostRun();
    return true;
}

// ---- Send path --------------------------------------------------------------------

int16_t NW_clsNetWork::SendMessage(int16_t cmdGameType, int16_t cmdBigType, int16_t cmdSmallType,
                                   int16_t /*cmdValue*/, std::string_view Msg, int16_t nextNum) {
    try {
        if (nextNum < 0 || nextNum > 255 || cmdSmallType < 0 || cmdSmallType > 255) return 0;
        MsgInfo info = MsgKey(cmdGameType, cmdBigType, static_cast<uint8_t>(cmdSmallType));
        info.nextNum = static_cast<uint8_t>(nextNum);
        if (cmdBigType == 0 || cmdSmallType == 0) return 0;

        platform::MessagePump& pump = platform::MessagePump::Current();
        while (bPacking) pump.DoEvents();

        std::vector<uint8_t> body;
        GetSendCmdString(info, Msg, body);
        if (info.msgLength == 0) return 0;
        // The send ring holds one frame of at most 8,192 bytes; a longer one
        // would overwrite itself.
        if (info.msgLength > kMaxFrameLength) {
            LogError(RuntimeError(kErrOverflow, "frame of " + std::to_string(info.msgLength) +
                                                    " bytes is longer than 8192; not sent"),
                     "SendMessage", kModule);
            return 0;
        }
        if (!PackMessage(info, body)) return 0;

        std::vector<uint8_t> frame(static_cast<size_t>(info.msgLength));
        for (auto& b : frame) {
            b = SendBuf[static_cast<size_t>(lngSendRead)];
            lngSendRead = (lngSendRead + 1) % kSendRingSize;
        }

        // No wait for a connection being made: the frame loop would stop
        // drawing for as long as it lasted, again at every reconnect attempt.
        if (GetConnectState() == platform::kSckConnected) {
            if (!WSock->SendData(frame)) return 0;
        } else if (bConnExpected && bConnMade) {
            bConnExpected = false;
            ResetRings();
            std::vector<std::string> report{std::to_string(GetConnectState())};
            RaiseReceiveMessage(0, 1, 99, 0, report);
        }
        return GetConnectState();
    } catch (const std::exception&) {
        bPacking = false;
        return 0;
    }
}

bool NW_clsNetWork::PackMessage(const MsgInfo& info, const std::vector<uint8_t>& body) {
    bPacking = true;
    std::vector<uint8_t> frame;
    bool built = BuildFrame(info, body, frame);
    if (built) {
        for (uint8_t b : frame) {
            SendBuf[static_cast<size_t>(lngSendWrite)] = b;
            lngSendWrite = (lngSendWrite + 1) % kSendRingSize;
        }
    }
    bPacking = false;
    return built;
}

// ---- Receive path -------------------------------------------------------------------

void NW_clsNetWork::WSock_DataArrival(int32_t bytesTotal) {
    if (!WSock || !MayHoldReceived(WSock->State())) return;
    // Taken frames wait for their run: the bytes stay with the system, which
    // holds back the sender, and are read once those frames are delivered.
    if (bInReceive || bRunPosted) return;
    if (TakeFromSocket(bytesTotal)) ReceiveMsg();
}

bool NW_clsNetWork::TakeFromSocket(int32_t bytesTotal) {
    // Reading only when no whole frame is left, the ring always has room
    // for a read (a part frame is at most 8,192 bytes).
    const int32_t room = std::min(bytesTotal, RecvRoom());
    if (room <= 0) return false;
    std::vector<uint8_t> bytes;
    WSock->GetData(bytes, room);  // bytes read before a failure were received too
    if (bytes.empty()) return false;
    bConnMade = true;  // whatever sent them was connected
    AppendRecvData(bytes);
    return true;
}

void NW_clsNetWork::WatchReads() {
    if (WSock) WSock->SetReadWanted(!bInReceive && !bRunPosted);
}

void NW_clsNetWork::PostRun() {
    if (bRunPosted) return;
    bRunPosted = true;
    WatchReads();
    const uint64_t post = ++runPosts_;
    std::weak_ptr<int> life = life_;
    platform::MessagePump::Current().Post([this, life, post] {
        if (life.expired() || post != runPosts_) return;
        ContinueReceive();
    });
}

bool NW_clsNetWork::ContinueReceive() {
    if (!bRunPosted) return false;
    bRunPosted = false;
    ++runPosts_;  // the posted message is spent
    // A run in progress posts again when it leaves frames.
    if (!bInReceive) ReceiveMsg();
    else WatchReads();
    return true;
}

void NW_clsNetWork::AppendRecvData(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        RecvBuf[static_cast<size_t>(lngRecvWrite)] = b;
        lngRecvWrite = (lngRecvWrite + 1) % kRecvRingSize;
    }
}

void NW_clsNetWork::AdvanceRecvRead(int32_t n) {
    lngRecvRead = Mod(lngRecvRead + n, kRecvRingSize);
    recvTaken_ += static_cast<uint64_t>(n);
}

void NW_clsNetWork::ReceiveMsg() {
    bInReceive = true;
    WatchReads();
    MsgInfo info;
    platform::Clock& clock = platform::Clock::Current();
    const int64_t start = clock.Millis();
    // A run goes on while it makes progress and has budget left; it ends when
    // the ring is empty or the next frame is not complete yet.
    bool caughtUp = true;
    for (int frames = 0; RecvBuffered() > 0 && bUnpackIdle; ++frames) {
        if (frames >= kRunFrames || clock.Millis() - start >= kRunMs) {
            caughtUp = false;
            break;
        }
        std::vector<std::string> texts(1);
        const uint64_t takenBefore = recvTaken_;
        Unpacked result = UnpackMessage(info, texts);
        if (result == Unpacked::Waiting) break;
        if (result == Unpacked::Decoded &&
            !RecvCmdTable.Has(info.cmdGameType, info.cmdBType, info.cmdSType))
            RaiseReceiveMessage(info.cmdGameType, info.cmdBType, info.cmdSType, info.sequence, texts);
        if (result == Unpacked::Consumed && recvTaken_ == takenBefore) break;
        PumpMessage();
    }
    bInReceive = false;
    // The rest is handled by a later run, behind the messages now pending;
    // once caught up, what the socket holds is read for that run (also after
    // the peer closed: those bytes were received).
    if (!caughtUp || (WSock && MayHoldReceived(WSock->State()) && TakeFromSocket(RecvRoom())))
        PostRun();
    WatchReads();
}

NW_clsNetWork::Unpacked NW_clsNetWork::UnpackMessage(MsgInfo& info, std::vector<std::string>& Msg) {
    bUnpackIdle = false;
    struct IdleAgain {
        bool& flag;
        ~IdleAgain() { flag = true; }
    } idleAgain{bUnpackIdle};
    bool frameTaken = false;
    try {
        if (RecvBuffered() < kFrameHeaderLength) return Unpacked::Waiting;
        if (RecvAt(0) != kMarker || RecvAt(1) != kMarker) {
            DropBadPacket();
            return Unpacked::Consumed;
        }
        uint8_t header[kFrameHeaderLength];
        for (int32_t k = 0; k < kFrameHeaderLength; ++k) header[k] = RecvAt(k);
        // A bad header is known from its 16 bytes; waiting for the length it
        // announces (up to 65,535) would hold back the frames behind it.
        if (!ReadFrameHeader(std::span<const uint8_t, kFrameHeaderLength>(header), info)) {
            AdvanceRecvRead(2);
            DropBadPacket();
            return Unpacked::Consumed;
        }
        if (RecvBuffered() < info.msgLength) return Unpacked::Waiting;

        AdvanceRecvRead(kFrameHeaderLength);
        const int32_t bodyLength = info.msgLength - kFrameHeaderLength;
        std::vector<uint8_t> body(static_cast<size_t>(bodyLength) + 1, 0);
        for (int32_t k = 0; k < bodyLength; ++k) body[static_cast<size_t>(k)] = RecvAt(k);
        AdvanceRecvRead(bodyLength);
        frameTaken = true;

        if (RecvCmdTable.Has(info.cmdGameType, info.cmdBType, info.value)) {
            info.cmdSType = info.value;
            bUnpackIdle = true;
            RaiseReceiveMessageEx(info.cmdGameType, info.cmdBType, info.cmdSType, info.sequence, body);
            return Unpacked::RaisedRaw;
        }
        return GetRecvCmdString(info, body, Msg) ? Unpacked::Decoded : Unpacked::Consumed;
    } catch (const std::exception&) {
        // A frame already taken out is simply lost; the next one stays intact.
        if (frameTaken) return Unpacked::Consumed;
        if (RecvBuffered() >= 2 && RecvAt(0) == kMarker && RecvAt(1) == kMarker) AdvanceRecvRead(2);
        DropBadPacket();
        return Unpacked::Consumed;
    }
}

void NW_clsNetWork::DropBadPacket() {
    // Linear: every position is looked at once.
    for (int32_t buffered = RecvBuffered(); buffered > 0; buffered = RecvBuffered()) {
        if (RecvAt(0) == kMarker) {
            if (buffered == 1) return;  // may begin the next frame; its second byte is still to come
            if (RecvAt(1) == kMarker) return;
        }
        AdvanceRecvRead(1);
    }
}

void NW_clsNetWork::PumpMessage() { platform::MessagePump::Current().PeekMsgBetweenSteps(); }

void NW_clsNetWork::RaiseReceiveMessage(int16_t gameType, int16_t bType, int16_t sType, int32_t orderNum,
                                        std::vector<std::string>& Msg) {
    if (!ReceiveMessage) return;
    try {
        ReceiveMessage(gameType, bType, sType, orderNum, Msg);
    } catch (const std::exception& e) {
        LogError(e, "ReceiveMessage", kModule);
    }
}

void NW_clsNetWork::RaiseReceiveMessageEx(int16_t gameType, int16_t bType, int16_t sType, int32_t msgindex,
                                          std::vector<uint8_t>& Msg) {
    if (!ReceiveMessageEx) return;
    try {
        ReceiveMessageEx(gameType, bType, sType, msgindex, Msg);
    } catch (const std::exception& e) {
        LogError(e, "ReceiveMessageEx", kModule);
    }
}

// ---- Registration -------------------------------------------------------------------

void NW_clsNetWork::DecodeMsgEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType,
                                std::span<const uint8_t> Msg, std::vector<std::string>& dcmsg) {
    ::DecodeMsgEx(cmdGameType, cmdBType, cmdSType, Msg, dcmsg);
}

void NW_clsNetWork::AddSendCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType,
                               std::string_view CmdString) {
    ::AddSendCmd(cmdGameType, cmdBType, cmdSType, CmdString);
}

void NW_clsNetWork::AddRecvCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType,
                               std::string_view CmdString) {
    ::AddRecvCmd(cmdGameType, cmdBType, cmdSType, CmdString);
}
