// A 255-entry goods list filled from a 500-entry items.ini (names, icons and
// tooltips looked up, stacks cut), beside one plain read of that file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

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

void BM_PlainReadOfTheCatalogue(benchmark::State& state) {
    const std::string file = Folder() + "items.ini";
    std::string bytes;
    for (auto _ : state) {
        platform::ReadWholeFile(file, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainReadOfTheCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
