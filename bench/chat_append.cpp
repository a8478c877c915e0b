// Chat view: the cost of laying out one line into an empty view, and of
// appending lines to a full view (100 messages kept, the view following the
// end, so every line also trims the oldest). Items are lines: a time per
// item that stays flat from 1,000 to 10,000 appended lines means the history
// does not slow appending down. Fixed test glyph metrics.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/D3D8.h"
#include "engine/RAzozodOz.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsTextBox.h"

namespace {

const std::string kLine = "玩家123: 大家好 hello world \x1E" "2\x1C" "item\x1C" "宝剑\x1F /1 今天一起来打牌吧";

struct Toolkit {
    Toolkit() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UIDevice = Direct3DDevice8::CreateOffscreen(16, 16);
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        sheet = D3DXCreateTexture(UIDevice, 48, 24, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    }
    TexturePtr sheet;
};

Toolkit& Kit() {
    static Toolkit kit;
    return kit;
}

void MakeView(UI_clsTextBox& view) {
    view.Create("", "", "", "", 0, 12, 3, 300, 200, false, "", "宋体");
    view.LoadSpriteTexture("/1", Kit().sheet, 24, 24, 48, 24, 2, 100, 0);
    view.MaxLine = 100;
}

void Append(UI_clsTextBox& view) {
    std::string line = kLine;
    int32_t link = 0;
    benchmark::DoNotOptimize(view.AddText(line, static_cast<int32_t>(0xFFFFFFFFu), 1, false, link, 0, true));
}

void LayoutOneLine(benchmark::State& state) {
    UI_clsTextBox view;
    MakeView(view);
    for (auto _ : state) {
        Append(view);
        state.PauseTiming();
        view.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayoutOneLine);

void AppendToFullView(benchmark::State& state) {
    const int64_t lines = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        UI_clsTextBox view;
        MakeView(view);
        for (int i = 0; i < 100; ++i) Append(view);
        state.ResumeTiming();
        for (int64_t i = 0; i < lines; ++i) Append(view);
        state.PauseTiming();
        view.Delete();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(AppendToFullView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
