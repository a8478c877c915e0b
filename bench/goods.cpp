// A 255-entry goods list filled from a 500-entry items.ini (names, icons and
// tooltips looked up, stacks cut), and the whole 255-entry goods list reply
// handled with the warehouse and reclaim pages drawn from a 200-frame icon
// picture, beside one plain read of that file.
#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"
#include "engine/RAzozodOz.h"
#include "ui/core/UI_clsInit.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char path[] = "/tmp/bench-goods-XXXXXX";
        if (!mkdtemp(path)) std::abort();
        std::string text = "[道具]\nnum=500\n";
        for (int k = 1; k <= 500; ++k)
            text += std::to_string(k) + "=" + std::to_string(1000 + k) + "|道具" + std::to_string(k) + "|" +
                    std::to_string(k % 200 + 1) + "|q" + std::to_string(k % 5) + "|x|<c:255,200,0,255>说明|第二行\n";
        text += "[品质]\n";
        for (int q = 0; q < 5; ++q) text.append(1, 'q').append(std::to_string(q)).append("=品质|<c:255,255,255,255>\n");
        std::ofstream(std::string(path) + "/items.ini", std::ios::binary) << platform::Utf8ToGbk(text);
        return std::string(path) + "/";
    }();
    return dir;
}

// The held goods of the reply: the last 255 catalogue entries, so each lookup walks far.
void BM_GoodsListFilled(benchmark::State& state) {
    strIniDir = Folder();
    bTrapError = true;
    for (auto _ : state) {
        WarehouseGoodsNum = 255;
        WarehouseGoods.assign(256, GoodsInfo{});
        for (size_t i = 1; i <= 255; ++i) {
            WarehouseGoods[i].GoodsID = static_cast<int32_t>(1000 + 245 + i);
            WarehouseGoods[i].GoodsNum = static_cast<int32_t>(i * 9000);
            DescribeHeldGoods(WarehouseGoods[i]);
        }
        SplitGoodsStacks();
        benchmark::DoNotOptimize(WarehouseStacks.data());
    }
}
BENCHMARK(BM_GoodsListFilled)->Unit(benchmark::kMillisecond);

double gPlainReadNs = 0;  // one plain read of items.ini, measured before the reply

double PlainReadNs() {
    const std::string file = Folder() + "items.ini";
    std::string bytes;
    constexpr int kRounds = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        platform::ReadWholeFile(file, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kRounds;
}

void BM_PlainReadOfTheCatalogue(benchmark::State& state) {
    const std::string file = Folder() + "items.ini";
    std::string bytes;
    for (auto _ : state) {
        platform::ReadWholeFile(file, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainReadOfTheCatalogue)->Unit(benchmark::kMillisecond);

// The goods icon picture (kind 2, id 23): 200 frames of 40 x 40 in a picture store of its own.
void WriteIconPicture(const std::filesystem::path& root) {
    const std::filesystem::path dir = root / "2" / "23";
    std::filesystem::create_directories(dir);
    std::ofstream list(dir / "frames.txt");
    for (int f = 0; f < 200; ++f) {
        FIBITMAP* bmp = FreeImage_Allocate(40, 40, 32);
        for (unsigned y = 0; y < 40; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp, static_cast<int>(y)));
            for (unsigned x = 0; x < 40; ++x) row[x] = 0xFF000000u | (static_cast<uint32_t>(f) * 2654435761u ^ (x * 40 + y));
        }
        const std::string name = "icon" + std::to_string(f) + ".png";
        FreeImage_Save(FIF_PNG, bmp, (dir / name).c_str());
        FreeImage_Unload(bmp);
        list << name << "\n";
    }
}

// A shown window with that many pictures, labels, buttons, text boxes and banners.
int16_t Window(int pictures, int labels, int buttons, int boxes) {
    CreateFormInfo({}, 0);
    FormInfo& f = FormTable[static_cast<size_t>(FormCount)];
    f.Form->Visible(true);
    for (int i = 0; i < pictures; ++i) f.Pictures.push_back(std::make_shared<UI_clsPicture>());
    for (int i = 0; i < labels; ++i) f.Labels.push_back(std::make_shared<UI_clsLabel>());
    for (int i = 0; i < buttons; ++i) f.Buttons.push_back(std::make_shared<UI_clsButton>());
    for (int i = 0; i < boxes; ++i) {
        f.TextBoxs.push_back(std::make_shared<UI_clsTextBox>());
        f.TextBoxs.back()->Create("", "", "", "", 0, 12, 1, 60, 16, false, "", "宋体");
    }
    f.Louvers.push_back(std::make_shared<UI_clsLouver>());
    f.Louvers.back()->Create(0, 0, 64, 10, false);
    return FormCount;
}

// The 19/10/7 reply as the dispatcher hands it over: 255 held goods from the
// far end of the catalogue, counts up to 2,295,000 (some cut into several stacks).
std::vector<std::string> GoodsListReply() {
    std::vector<std::string> fields{"255"};
    for (int i = 1; i <= 255; ++i) {
        fields.push_back(std::to_string(1000 + 245 + i));
        fields.push_back(std::to_string(i * 9000));
    }
    return fields;
}

// The warehouse, reclaim and shop pages on an off-screen device, with the
// 200-frame icon picture and a reclaim list of goods that are held, so its
// page shows held counts and icons; false when no device could be made.
bool GoodsPages() {
    strIniDir = Folder();
    bTrapError = true;
    const std::filesystem::path pics = std::filesystem::path(Folder()) / "pic";
    if (!std::filesystem::exists(pics / "2" / "23" / "frames.txt")) WriteIconPicture(pics);
    engine::SetPictureRoot(pics.string());
    UIDevice = Direct3DDevice8::CreateOffscreen(64, 64);
    if (!UIDevice) return false;
    UID3DX = std::make_shared<D3DX8>();
    UISprite = UID3DX->CreateSprite(UIDevice);
    FormTable.resize(1);
    FormCount = 0;
    FormIndexWarehouse = Window(12, 1, 3, 0);
    FormIndexReclaim = Window(6, 12, 23, 6);
    FormIndexShop = Window(9, 10, 32, 9);
    FormTable[static_cast<size_t>(FormIndexReclaim)].Form->Tag = "1";
    std::vector<std::string> reclaim{"2", "30"};
    for (int i = 1; i <= 30; ++i) {
        reclaim.push_back(std::to_string(1000 + 245 + i));
        reclaim.push_back(std::to_string(10 * i));
    }
    RoomShopGoodsList(reclaim);
    return true;
}

void ReleaseDevice() {
    UISprite.reset();
    UID3DX.reset();
    UIDevice.reset();
}

void BM_GoodsListReplyHandled(benchmark::State& state) {
    if (!GoodsPages()) {
        state.SkipWithError("no off-screen device");
        return;
    }
    if (gPlainReadNs == 0) gPlainReadNs = PlainReadNs();

    const std::vector<std::string> reply = GoodsListReply();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::string> fields = reply;
        RoomGoodsList(fields);
        benchmark::DoNotOptimize(WarehouseStacks.data());
    }
    const double perReplyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
    // Errors are trapped and logged, so make sure both pages were drawn whole.
    const FormInfo& warehouse = FormTable[static_cast<size_t>(FormIndexWarehouse)];
    const FormInfo& reclaimPage = FormTable[static_cast<size_t>(FormIndexReclaim)];
    if (warehouse.Labels[1]->caption() != "1/36" || !warehouse.Pictures[12]->Visible ||
        !reclaimPage.Pictures[6]->Visible || reclaimPage.Pictures[6]->text() != "54000")
        state.SkipWithError("the warehouse or reclaim page was not drawn");
    state.counters["stacks"] = static_cast<double>(WarehouseStacks.size() - 1);
    state.counters["reply_ms"] = perReplyNs / 1e6;
    state.counters["plain_read_ms"] = gPlainReadNs / 1e6;
    state.counters["x_plain_read"] = perReplyNs / gPlainReadNs;
    state.counters["budget_share"] = perReplyNs / 25e6;  // of one 25 ms frame
    ReleaseDevice();
}
BENCHMARK(BM_GoodsListReplyHandled)->Unit(benchmark::kMillisecond);

// Kilobytes of a /proc/self/status field (VmRSS, VmHWM); -1 when unreadable.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Resets the peak mark; false when the system cannot.
bool ResetPeak() {
    std::ofstream reset("/proc/self/clear_refs");
    return static_cast<bool>(reset << "5" << std::flush);
}

// Runs a burst of replies once per iteration, each from empty holdings, and
// reports the time per reply, what is held after it, and how far the
// resident size rose: its peak during the burst and what the burst kept.
template <typename Reply>
void RunBurst(benchmark::State& state, int replies, Reply reply) {
    double peakMb = 0, keptMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WarehouseGoodsNum = 0;
        WarehouseGoods.assign(1, GoodsInfo{});
        WarehouseStacks.assign(1, GoodsInfo{});
        WarehouseGoods.shrink_to_fit();
        WarehouseStacks.shrink_to_fit();
        // Memory an earlier burst freed goes back to the system, so this one's shows.
        malloc_trim(0);
        const bool peakKnown = ResetPeak();
        const long before = StatusKb("VmRSS");
        state.ResumeTiming();
        for (int i = 0; i < replies; ++i) reply(i);
        state.PauseTiming();
        const long after = StatusKb("VmRSS"), peak = StatusKb("VmHWM");
        peakMb = std::max(peakMb, peakKnown ? double(peak - before) / 1024 : -1.0);
        keptMb = std::max(keptMb, double(after - before) / 1024);
        state.ResumeTiming();
    }
    state.counters["per_reply_ms"] = benchmark::Counter(static_cast<double>(replies) * 1e-3,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.counters["held"] = WarehouseGoodsNum;
    state.counters["stacks"] = static_cast<double>(WarehouseStacks.size() - 1);
    state.counters["peak_mb"] = peakMb;
    state.counters["kept_mb"] = keptMb;
}

// A burst of unsolicited replies from the server: "bought" the largest count
// (2^31 - 1) of a new goods each, or a one-entry goods list each. The time
// per reply must not grow with the burst's length.
void BM_BurstOfBuyRepliesForNewGoods(benchmark::State& state) {
    if (!GoodsPages()) {
        state.SkipWithError("no off-screen device");
        return;
    }
    RunBurst(state, static_cast<int>(state.range(0)), [](int i) {
        std::vector<std::string> fields{"1", std::to_string(100000 + i), "2147483647", "0"};
        BugRoomShopGoods(fields);
    });
    ReleaseDevice();
}
BENCHMARK(BM_BurstOfBuyRepliesForNewGoods)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Purchases of 1 of a goods held behind six goods of the largest count
// (12,888 stacks, or as many as are kept): each one cuts the stacks again.
void BM_BurstOfBuyRepliesForAGoodsHeld(benchmark::State& state) {
    if (!GoodsPages()) {
        state.SkipWithError("no off-screen device");
        return;
    }
    RunBurst(state, static_cast<int>(state.range(0)), [](int i) {
        if (i == 0) {
            std::vector<std::string> list{"7"};
            for (int k = 1; k <= 7; ++k)
                list.insert(list.end(), {std::to_string(1000 + 245 + k), k < 7 ? "2147483647" : "1"});
            RoomGoodsList(list);
        }
        std::vector<std::string> fields{"1", std::to_string(1000 + 245 + 7), "1", "0"};
        BugRoomShopGoods(fields);
    });
    ReleaseDevice();
}
BENCHMARK(BM_BurstOfBuyRepliesForAGoodsHeld)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BurstOfOneEntryGoodsLists(benchmark::State& state) {
    if (!GoodsPages()) {
        state.SkipWithError("no off-screen device");
        return;
    }
    RunBurst(state, static_cast<int>(state.range(0)), [](int i) {
        std::vector<std::string> fields{"1", std::to_string(1000 + 1 + i % 500), "3"};
        RoomGoodsList(fields);
    });
    ReleaseDevice();
}
BENCHMARK(BM_BurstOfOneEntryGoodsLists)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
