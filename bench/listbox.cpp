// A list box of 10,000 items on the hall-sized off-screen target: the cost of
// one frame while the list scrolls a row per frame (MouseIn, then Render of a
// 300 × 400 list with 30 rows), as a multiple of a plain frame copy; and the
// cost of adding the items, which should grow linearly with their number.
// Glyphs come from the 宋体 face at 9 points (an installed substitute when
// data/fonts has none), or from the fixed test metrics when no face loads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "FrameCopy.h"
#include "engine/RAzozodOz.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modSkin.h"
#include "ui/lists/UI_clsListBox.h"

namespace {

constexpr int kItems = 10000;

TexturePtr Solid(int w, int h, uint32_t argb) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), argb);
    return t;
}

// The toolkit on a hall-sized off-screen target with a skin "S" of four
// scroll-bar styles; set up once for the whole program.
struct Toolkit {
    std::unique_ptr<engine::ScopedGlyphBackend> fake;
    bool realGlyphs = false;

    Toolkit() {
        UIDevice = Direct3DDevice8::CreateOffscreen(bench_ref::kFrameW, bench_ref::kFrameH);
        UID3DX = std::make_shared<D3DX8>();
        UISprite = UID3DX->CreateSprite(UIDevice);
        UIRenderFlag = -1;
        UIScaleX = UIScaleY = 1;
        realGlyphs = JE_CreateMyFontEx("data/fonts/simsun.ttc", "宋体9", 9, 9) == 1;
        if (!realGlyphs) fake = std::make_unique<engine::ScopedGlyphBackend>(std::make_shared<engine::FakeGlyphBackend>());
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name.append("S");
        const char* names[] = {"Up", "Down", "Roll", "Slot"};
        for (int i = 1; i <= 4; ++i) {
            skin.Buttons[i].Name = names[i - 1];
            for (int k = 0; k < 4; ++k) {
                skin.Buttons[i].Texture[k] = Solid(16, 16, 0xFF406080u + static_cast<uint32_t>(k));
                skin.Buttons[i].Width[k] = skin.Buttons[i].Height[k] = 16;
            }
        }
    }
};

Toolkit& TheToolkit() {
    static Toolkit toolkit;
    return toolkit;
}

void MakeList(UI_clsListBox& list, int items) {
    list.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", 300, 400, "", "", "", 0);
    list.Left(100);
    list.Top(100);
    for (int i = 1; i <= items; ++i) list.add("排行第" + std::to_string(i) + "名", 0, std::to_string(i), -16777216);
}

void BM_ListAdd(benchmark::State& state) {
    TheToolkit();
    for (auto _ : state) {
        UI_clsListBox list;
        MakeList(list, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetComplexityN(state.range(0));
    state.counters["us_per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListAdd)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(kItems)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ListScrollFrame(benchmark::State& state) {
    const Toolkit& toolkit = TheToolkit();
    UI_clsListBox list;
    MakeList(list, kItems);
    UI_clsScrollBar& bar = list.ScrollBar();
    const int16_t last = bar.Max();
    int16_t row = 0;
    const double copyNs = bench_ref::MeasureFrameCopyNs();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        row = row >= last ? 0 : static_cast<int16_t>(row + 1);
        bar.Value(row);
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
        objUIInit.BeginRender();
        list.MouseIn(0, 0, false, false, false);  // the list follows its bar
        list.Render();
        objUIInit.EndRender();
    }
    const double perFrameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(state.iterations());
    state.counters["frame_ms"] = perFrameNs / 1e6;
    state.counters["copy_ms"] = copyNs / 1e6;
    state.counters["x_copy"] = perFrameNs / copyNs;
    state.counters["real_glyphs"] = toolkit.realGlyphs ? 1 : 0;
    state.counters["rows"] = list.VisibleRows();
}
BENCHMARK(BM_ListScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
