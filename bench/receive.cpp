// Receive path throughput: frames taken out of a recorded stream of mixed
// hall replies (10 % garbage bytes between frames) and raised as events,
// beside the decode-only rate of the same frames; and resynchronisation over
// pure garbage at growing stream lengths (must stay linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "base/Text.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"
#include "net/NW_MsgInfo.h"
#include "net/NW_clsNetWork.h"
#include "platform/MessagePump.h"
#include "platform/TcpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sample {
    int small;
    std::string schema;  // send schema that builds the body
    std::string fields;  // texts joined by the character 0
};

// Message fields are joined by the character 0.
std::string Join(const std::vector<std::string>& texts) { return text::Join(texts, std::string_view("\0", 1)); }

std::vector<Sample> HallReplies() {
    std::vector<Sample> s;
    s.push_back({5, "10;1;1;1;4;1;4;1;1;", Join({"1", "1000", "2000", "3"})});
    s.push_back({11, "5;1;1;1;4;", Join({"1", "300"})});
    s.push_back({14, "7;1;1;1;1;1;4;", Join({"0", "1", "2", "123456"})});
    {  // room goods list: count, then count pairs of 4-byte numbers
        std::string schema = "81;1;1;";
        std::vector<std::string> f{"10"};
        for (int i = 0; i < 10; ++i) {
            schema += "1;4;1;4;";
            f.push_back(std::to_string(100 + i));
            f.push_back(std::to_string(5 * i));
        }
        s.push_back({7, schema, Join(f)});
    }
    {  // top ten: count, then name and 8-byte gold
        std::string schema = "241;1;1;";
        std::vector<std::string> f{"10"};
        for (int i = 0; i < 10; ++i) {
            schema += "2;16;1;8;";
            f.push_back("player" + std::to_string(i));
            f.push_back(std::to_string(1000000LL * (i + 1)));
        }
        s.push_back({10, schema, Join(f)});
    }
    return s;
}

struct Recording {
    Bytes stream;
    std::vector<std::pair<MsgInfo, Bytes>> frames;  // header and body with the added 0
};

const Recording& Record() {
    static const Recording rec = [] {
        strAppPath = "/dev/null";  // no decode-error lines expected; none written
        Recording r;
        std::vector<Sample> samples = HallReplies();
        std::vector<Bytes> encoded;
        std::vector<MsgInfo> infos;
        for (const Sample& s : samples) {
            MsgInfo info;  // key 0/0/0: the given schema is applied
            Bytes body, frame;
            EncodeMsg(s.schema, info, s.fields, body);
            info.cmdGameType = 19;
            info.cmdBType = 10;
            info.value = static_cast<uint8_t>(s.small);
            info.cmdSType = static_cast<int16_t>(s.small);
            BuildFrame(info, body, frame);
            encoded.push_back(frame);
            infos.push_back(info);
        }
        std::mt19937 rng(4242);
        while (r.stream.size() < (1u << 20)) {
            size_t k = rng() % encoded.size();
            const Bytes& f = encoded[k];
            r.stream.insert(r.stream.end(), f.begin(), f.end());
            Bytes body(f.begin() + 16, f.end());
            body.push_back(0);
            r.frames.emplace_back(infos[k], body);
            // Garbage averaging a ninth of the frame: 10 % of the stream. No 0xFF,
            // so that every frame stays findable and the count is known.
            size_t g = rng() % (2 * f.size() / 9 + 1);
            for (size_t i = 0; i < g; ++i) r.stream.push_back(static_cast<uint8_t>(rng() % 255));
        }
        return r;
    }();
    return rec;
}

void Feed(benchmark::State& state, const Bytes& stream, size_t expectedEvents) {
    auto queue = std::make_shared<platform::QueuePump>();
    platform::ScopedPump pump(queue);
    auto sock = std::make_shared<platform::FakeTcpSocket>();
    auto net = std::make_unique<NW_clsNetWork>();
    size_t events = 0;
    net->ReceiveMessage = [&](int16_t, int16_t, int16_t, int32_t, std::vector<std::string>&) { ++events; };
    net->ReceiveMessageEx = [&](int16_t, int16_t, int16_t, int32_t, Bytes&) { ++events; };
    net->SetSocketControl(sock);
    const size_t kArrival = 4096;
    for (auto _ : state) {
        events = 0;
        net->ConnectEx("127.0.0.1", 9527, 0);
        for (size_t at = 0; at < stream.size(); at += kArrival) {
            size_t n = std::min(kArrival, stream.size() - at);
            sock->Arrive(Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n)));
            // The runs the arrival left for the frame loop.
            while (queue->PeekMsg()) {
            }
        }
        if (events != expectedEvents) {
            state.SkipWithError("wrong number of events");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void BM_ExtractAndRaise(benchmark::State& state) {
    const Recording& r = Record();
    Feed(state, r.stream, r.frames.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.frames.size()));
}

void BM_DecodeOnly(benchmark::State& state) {
    const Recording& r = Record();
    for (auto _ : state) {
        for (const auto& [header, body] : r.frames) {
            MsgInfo info = header;
            std::vector<std::string> texts(1);
            benchmark::DoNotOptimize(GetRecvCmdString(info, body, texts));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.frames.size()));
}

// Pure garbage: random bytes, or nothing but 0xFF (every pair a marker with a bad header).
void BM_ResyncGarbage(benchmark::State& state) {
    const bool allMarkers = state.range(1) != 0;
    Bytes stream(static_cast<size_t>(state.range(0)));
    std::mt19937 rng(7);
    for (auto& b : stream) b = allMarkers ? 0xFF : static_cast<uint8_t>(rng());
    Feed(state, stream, 0);
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ExtractAndRaise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResyncGarbage)
    ->ArgsProduct({{1 << 16, 1 << 18, 1 << 20, 1 << 22}, {0}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResyncGarbage)
    ->ArgsProduct({{1 << 16, 1 << 18, 1 << 20, 1 << 22}, {1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
