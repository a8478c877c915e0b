// The TCP socket control: a client socket with the state numbers, operations
// and data-arrival event of the Windows socket control the hall was written
// against, on a non-blocking POSIX socket watched by the message pump.
//
// State changes (connect completed, peer closed, error) and data arrivals are
// noticed when the pump runs, as the control noticed them through its window
// messages. A peer close moves the state from 7 to 8; nothing else reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessagePump.h"

namespace platform {

// The control's state numbers.
enum SocketState : int16_t {
    kSckClosed = 0,
    kSckOpen = 1,
    kSckListening = 2,
    kSckConnectionPending = 3,
    kSckResolvingHost = 4,
    kSckHostResolved = 5,
    kSckConnecting = 6,
    kSckConnected = 7,
    kSckClosing = 8,
    kSckError = 9,
};

// What the connection class uses of the control.
class TcpSocketControl {
public:
    virtual ~TcpSocketControl() = default;

    virtual void Close() = 0;
    // 0 = TCP, 1 = UDP (this control only connects for TCP).
    virtual void SetProtocol(int16_t protocol) = 0;
    virtual void SetRemoteHost(const std::string& host) = 0;
    virtual void SetRemotePort(int32_t port) = 0;
    // Starts connecting; the state becomes 7 later, when the pump notices.
    virtual void Connect() = 0;
    virtual int16_t State() const = 0;
    // Queues the bytes for sending; false when not connected or the socket failed.
    virtual bool SendData(const std::vector<uint8_t>& bytes) = 0;
    // Takes up to maxLen of the waiting bytes; false when the socket failed
    // (bytes taken before the failure are still in out).
    virtual bool GetData(std::vector<uint8_t>& out, int32_t maxLen) = 0;
    // Whether the reader takes data now. While it does not, arrivals are not
    // watched for: unread bytes cost a wait nothing until reading resumes.
    virtual void SetReadWanted(bool wanted) = 0;

    // Raised through the pump with the number of bytes waiting; raised again
    // while bytes remain, so a reader may take fewer than are waiting.
    std::function<void(int32_t bytesTotal)> DataArrival;
};

// The real control.
class TcpSocket : public TcpSocketControl, private PollSource {
public:
    explicit TcpSocket(MessagePump& pump = MessagePump::Current());
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void Close() override;
    void SetProtocol(int16_t protocol) override { protocol_ = protocol; }
    void SetRemoteHost(const std::string& host) override { host_ = host; }
    void SetRemotePort(int32_t port) override { port_ = port; }
    void Connect() override;
    int16_t State() const override { return state_; }
    bool SendData(const std::vector<uint8_t>& bytes) override;
    bool GetData(std::vector<uint8_t>& out, int32_t maxLen) override;
    void SetReadWanted(bool wanted) override { readWanted_ = wanted; }

    // Bytes the system holds for reading (0 when closed).
    int32_t BytesWaiting() const;

private:
    int PollFd() const override { return fd_; }
    short PollEvents() const override;
    void OnReady(short revents) override;

    void Fail();
    void FlushOutgoing();
    void RaiseArrival();

    MessagePump& pump_;
    int fd_ = -1;
    int16_t state_ = kSckClosed;
    int16_t protocol_ = 0;
    std::string host_;
    int32_t port_ = 0;
    std::vector<uint8_t> outgoing_;
    bool arrivalQueued_ = false;
    bool readWanted_ = true;
    // Bumped by Close so that an arrival queued for an earlier connection is ignored.
    uint32_t generation_ = 0;
    // Expires with the control, so that a queued arrival outliving it does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A control for tests: no system socket; the test sets the state, feeds
// arrivals and reads what was sent.
class FakeTcpSocket : public TcpSocketControl {
public:
    void Close() override;
    void SetProtocol(int16_t protocol) override { protocol_ = protocol; }
    void SetRemoteHost(const std::string& host) override { host_ = host; }
    void SetRemotePort(int32_t port) override { port_ = port; }
    void Connect() override;
    int16_t State() const override { return state_; }
    bool SendData(const std::vector<uint8_t>& bytes) override;
    bool GetData(std::vector<uint8_t>& out, int32_t maxLen) override;
    void SetReadWanted(bool wanted) override { readWanted = wanted; }

    // Appends the bytes to those waiting and raises DataArrival at once, again
    // as long as bytes remain and each call takes some.
    void Arrive(const std::vector<uint8_t>& bytes);
    void SetState(int16_t state) { state_ = state; }
    // State that Connect moves to (7 connects at once, 6 keeps connecting).
    int16_t connectState = kSckConnected;

    std::vector<std::vector<uint8_t>> sent;
    std::vector<uint8_t> waiting;
    int connects = 0;
    bool readWanted = true;
    int16_t protocol_ = 0;
    std::string host_;
    int32_t port_ = 0;

private:
    int16_t state_ = kSckClosed;
    uint64_t taken_ = 0;  // bytes GetData has handed out
};

}  // namespace platform
