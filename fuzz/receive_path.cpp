// Arbitrary byte streams, in arbitrary arrival splits, fed to the receive
// path of the connection class (no socket: arrivals are injected).
//
// Input: the low four bits of byte 0 give the number of cuts (0..15), the high
// four bits how often the stream repeats (1, 17, .. 241 times, so that short
// inputs make streams far longer than the receive ring); then two bytes per
// cut give the length of each arrival; the rest is the stream. Besides not
// crashing, the events raised must not depend on how the stream was split,
// and once the pump is idle nothing may be left in the socket.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/MessagePump.h"
#include "platform/TcpSocket.h"

namespace {

std::vector<std::string> Deliver(const uint8_t* stream, size_t size, const std::vector<size_t>& lengths) {
    auto sock = std::make_shared<platform::FakeTcpSocket>();
    auto net = std::make_unique<NW_clsNetWork>();
    std::vector<std::string> events;
    net->ReceiveMessage = [&](int16_t g, int16_t b, int16_t s, int32_t seq, std::vector<std::string>& m) {
        std::string e = "M" + std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(s) + "#" +
                        std::to_string(seq);
        for (const auto& t : m) e += "|" + t;
        events.push_back(std::move(e));
    };
    net->ReceiveMessageEx = [&](int16_t g, int16_t b, int16_t s, int32_t seq, std::vector<uint8_t>& m) {
        if (m.empty() || m.back() != 0) std::abort();  // the body always ends with the added 0
        events.push_back("X" + std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(s) + "#" +
                         std::to_string(seq) + "|" + std::string(m.begin(), m.end()));
    };
    net->SetSocketControl(sock);
    net->ConnectEx("127.0.0.1", 9527, 0);
    // Between arrivals one pending message runs, as the frame loop would
    // dispatch it; at the end every run left behind is dispatched.
    platform::MessagePump& pump = platform::MessagePump::Current();
    size_t at = 0;
    for (size_t len : lengths) {
        if (at >= size) break;
        size_t n = std::min(len, size - at);
        sock->Arrive(std::vector<uint8_t>(stream + at, stream + at + n));
        pump.PeekMsg();
        at += n;
    }
    if (at < size) sock->Arrive(std::vector<uint8_t>(stream + at, stream + size));
    while (pump.PeekMsg()) {
    }
    if (net->InReceive() || net->RunPending() || !sock->waiting.empty()) std::abort();
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // Decode-error lines go nowhere: the log's folder cannot be a folder.
        strAppPath = "/dev/null";
        initMSG();
        return true;
    }();
    (void)ready;
    platform::ScopedPump pump(std::make_shared<platform::QueuePump>());
    if (size < 1) return 0;
    size_t cuts = data[0] & 15;
    size_t pos = 1;
    std::vector<size_t> lengths;
    for (size_t i = 0; i < cuts && pos + 1 < size; ++i, pos += 2) lengths.push_back(1 + data[pos] + 256 * data[pos + 1]);
    if (pos > size) pos = size;
    const size_t repeats = 1 + 16 * (data[0] >> 4);
    std::vector<uint8_t> stream;
    stream.reserve((size - pos) * repeats);
    for (size_t r = 0; r < repeats; ++r) stream.insert(stream.end(), data + pos, data + size);

    std::vector<std::string> whole = Deliver(stream.data(), stream.size(), {});
    std::vector<std::string> split = Deliver(stream.data(), stream.size(), lengths);
    if (whole != split) std::abort();
    return 0;
}
