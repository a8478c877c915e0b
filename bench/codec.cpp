// Schema codec throughput: encode and decode of the login request, the login
// reply and a count-driven message with 100 entries, each beside a plain copy
// of the same bytes. Items are messages.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Text.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_Mod_Data.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Message fields are joined by the character 0.
std::string Join(const std::vector<std::string>& texts) { return text::Join(texts, std::string_view("\0", 1)); }

MsgInfo Key(int16_t game, int16_t big, int16_t small) { return MsgKey(game, big, static_cast<uint8_t>(small)); }

struct Message {
    MsgInfo key;
    MsgInfo decodeKey;       // 19/10/1 is registered to arrive raw, so its decode uses another key
    std::string sendSchema;  // "" for the login request: its registered schema
    std::string recvSchema;  // "" for the count-driven one: its compiled-in row
    std::string fields;
    Bytes body;              // encoded body followed by the receive path's zero byte
};

Message Make(MsgInfo key, std::string send, std::string recv, std::string fields) {
    Message m{key, key, std::move(send), std::move(recv), std::move(fields), {}};
    MsgInfo info = m.key;
    if (!EncodeMsg(m.sendSchema, info, m.fields, m.body)) std::abort();
    m.body.push_back(0);
    return m;
}

const Message& LoginRequest() {
    static const Message m = [] {
        initMSG();
        Message m = Make(Key(19, 10, 1), "", "1;1;1;1;2;16;2;32;2;32;1;4;",
                         Join({"0", "1", "player01", std::string(32, 'a'), std::string(32, 'F'), "7"}));
        m.decodeKey = Key(19, 10, 99);
        return m;
    }();
    return m;
}

const Message& LoginReply() {
    static const Message m = Make(Key(19, 10, 99), "37;1;1;1;4;2;32;", "1;1;1;4;2;32;",
                                  Join({"0", "123456", "0123456789abcdef0123456789abcdef"}));
    return m;
}

// 1/14: three 4-byte fields (the last the count), then 100 entries of 4 bytes, a 16-byte text and 4 bytes.
const Message& Count100() {
    static const Message m = [] {
        std::string send = "2412;1;4;1;4;1;4;";
        std::vector<std::string> texts = {"1", "2", "100"};
        for (int i = 0; i < 100; ++i) {
            send += "1;4;2;16;1;4;";
            texts.push_back(std::to_string(1000 + i));
            texts.push_back("room" + std::to_string(i));
            texts.push_back(std::to_string(i * 7));
        }
        return Make(Key(5, 1, 14), send, "", Join(texts));
    }();
    return m;
}

void Encode(benchmark::State& state, const Message& m) {
    Bytes body;
    for (auto _ : state) {
        MsgInfo info = m.key;
        const bool ok = m.sendSchema.empty() ? GetSendCmdString(info, m.fields, body)
                                             : EncodeMsg(m.sendSchema, info, m.fields, body);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(m.body.size() - 1));
}

void Decode(benchmark::State& state, const Message& m) {
    std::vector<std::string> texts;
    for (auto _ : state) {
        MsgInfo info = m.decodeKey;
        const bool ok = m.recvSchema.empty() ? GetRecvCmdString(info, m.body, texts)
                                             : DecodeMsg(m.recvSchema, info, m.body, texts);
        if (!ok || texts.size() < 3) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(m.body.size() - 1));
}

void Copy(benchmark::State& state, const Message& m) {
    const size_t n = m.body.size() - 1;
    Bytes out;
    for (auto _ : state) {
        out.assign(m.body.begin(), m.body.begin() + static_cast<long>(n));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(n));
}

}  // namespace

BENCHMARK_CAPTURE(Encode, LoginRequest_19_10_1, LoginRequest());
BENCHMARK_CAPTURE(Decode, LoginRequest_19_10_1, LoginRequest());
BENCHMARK_CAPTURE(Copy, LoginRequest_19_10_1, LoginRequest());
BENCHMARK_CAPTURE(Encode, LoginReply, LoginReply());
BENCHMARK_CAPTURE(Decode, LoginReply, LoginReply());
BENCHMARK_CAPTURE(Copy, LoginReply, LoginReply());
BENCHMARK_CAPTURE(Encode, Count100_1_14, Count100());
BENCHMARK_CAPTURE(Decode, Count100_1_14, Count100());
BENCHMARK_CAPTURE(Copy, Count100_1_14, Count100());
