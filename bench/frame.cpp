// One hall-sized frame on the software renderer against a plain copy of one
// 1024 × 728 ARGB frame: 300 tinted 64 × 64 sprites (a tenth turned), 60
// wrap-tiled window edges and 40 text-sized textures.
#include "FrameCopy.h"
#include "engine/D3D8.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// These match the 1024 × 728 reference frame, so the off-screen target holds as many pixels as the
// plain copy it is measured against.
constexpr int kW = 1024, kH = 728;
// Zero means not yet measured; BM_Frame fills it on its first run and later runs reuse it.
double gCopyNs = 0;  // time of the plain copy, measured first

// Steps the seed in place and returns the new value, so a given starting seed always yields the
// same sequence; for example, a seed of 0 becomes 1013904223.
uint32_t Next(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

TexturePtr Texture(const DevicePtr& dev, int w, int h, uint32_t seed, bool textLike) {
    TexturePtr t = D3DXCreateTexture(dev, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto& px = t->MutablePixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t r = Next(seed);
            // Text: mostly transparent with opaque strokes; pictures: opaque with soft edges.
            uint32_t a = textLike ? ((r >> 24) < 80 ? 255u : 0u) : (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? 128u : 255u);
            // Alpha goes in the top byte and the random colour in the low 24 bits, stored row by
            // row; in a 64 × 64 texture, pixel x 3, y 2 is at index 131.
            px[static_cast<size_t>(y) * w + x] = (a << 24) | (r & 0xFFFFFFu);
        }
    }
    return t;
}

struct Scene {
    DevicePtr dev = Direct3DDevice8::CreateOffscreen(kW, kH);
    SpritePtr sprite = D3DXCreateSprite(dev);
    std::vector<TexturePtr> pictures, texts;
    TexturePtr edge;
    std::vector<D3DTLVERTEX> edgeQuads;  // 60 quads of 4 vertices

    Scene() {
        // Each texture gets its own seed, so no two are identical.
        for (int i = 0; i < 10; ++i) pictures.push_back(Texture(dev, 64, 64, 100 + i, false));
        for (int i = 0; i < 40; ++i) texts.push_back(Texture(dev, 120, 16, 500 + i, true));
        edge = Texture(dev, 16, 16, 7, false);
        uint32_t s = 42;
        for (int i = 0; i < 60; ++i) {
            // Alternate horizontal and vertical edges of windows, 16 px thick.
            bool horizontal = i % 2 == 0;
            float x = float(Next(s) % 700), y = float(Next(s) % 500);
            float w = horizontal ? float(200 + Next(s) % 300) : 16.0f;
            float h = horizontal ? 16.0f : float(150 + Next(s) % 200);
            // Texture coordinates above 1 repeat the 16-pixel edge along the quad; for example, a
            // width of 300 gives u = 301 / 16, about 18.8 repeats.
            float u = (w + 1) / 16.0f, v = (h + 1) / 16.0f;
            D3DCOLOR c = 0xFFFFFFFFu;
            // The vertex order is bottom-left, top-left, bottom-right, top-right, which the
            // two-triangle strip below draws as one rectangle.
            edgeQuads.insert(edgeQuads.end(), {{x, y + h, 0, 1, c, 0, 0, v}, {x, y, 0, 1, c, 0, 0, 0},
                                               {x + w, y + h, 0, 1, c, 0, u, v}, {x + w, y, 0, 1, c, 0, u, 0}});
        }
    }

    void Frame() {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        dev->SetVertexShader(D3DFVF_TLVERTEX);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // With these states, each output pixel is source × alpha + destination × (1 − alpha).
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The seed restarts at 7 every frame, so every timed frame draws the same positions and
        // tints.
        uint32_t s = 7;
        for (int i = 0; i < 300; ++i) {
            // This keeps a 64 × 64 sprite inside the frame: x stays below 960 and y below 664.
            D3DVECTOR2 pos{float(Next(s) % (kW - 64)), float(Next(s) % (kH - 64))};
            D3DVECTOR2 scale{1, 1}, centre{32, 32};
            // Every tenth sprite, 30 of the 300, turns 0.5 radians about its centre.
            float rot = i % 10 == 0 ? 0.5f : 0.0f;
            // Or-ing in 0x808080 keeps each channel at least 128; for example, a random 0x001020
            // becomes the tint 0xFF8090A0.
            D3DCOLOR tint = 0xFF000000u | (Next(s) & 0xFFFFFFu) | 0x808080u;
            sprite->Draw(pictures[i % 10], nullptr, &scale, &centre, rot, &pos, tint);
        }
        dev->SetTexture(0, edge);
        for (int i = 0; i < 60; ++i)
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, edgeQuads.data() + 4 * i, sizeof(D3DTLVERTEX));
        dev->SetTexture(0, nullptr);
        for (int i = 0; i < 40; ++i) {
            // The seed carries on from the sprite loop, so the text positions are also the same in
            // every frame.
            D3DVECTOR2 pos{float(Next(s) % (kW - 120)), float(Next(s) % (kH - 16))};
            RECT src{0, 0, 120, 16};
            sprite->Draw(texts[i], &src, nullptr, nullptr, 0, &pos, 0xFFFFFFFFu);
        }
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        dev->EndScene();
        dev->Present(nullptr, nullptr, 0, nullptr);
    }
};

void BM_PlainFrameCopy(benchmark::State& state) { bench_ref::PlainFrameCopy(state); }
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
    Scene scene;
    if (!scene.dev) {
        state.SkipWithError("no off-screen device");
        return;
    }
    // The first frame runs before t0 is taken, which keeps the uploads out of the timing.
    scene.Frame();  // first frame uploads the textures
    if (gCopyNs == 0) gCopyNs = bench_ref::MeasureFrameCopyNs();
    // A single clock spans the whole loop, so the time per frame can be set beside gCopyNs.
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) scene.Frame();
    double perFrameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
    state.counters["frame_ms"] = perFrameNs / 1e6;
    state.counters["copy_ms"] = gCopyNs / 1e6;
    // For example, a 4 ms frame against a 0.5 ms copy gives 8.
    state.counters["x_copy"] = perFrameNs / gCopyNs;
    // For example, 0.2 means the frame takes 5 of the 25 ms.
    state.counters["budget_share"] = perFrameNs / 25e6;  // of the 25 ms frame budget
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
