/*
 * Keeps one toolkit-wide table of inline tooltip pictures, indexed from 1 so that 0 can mean
 * "absent". AddTipImage appends entries with unique (ResID, ResType) keys, FindTipImage turns a
 * key into an index, and DrawTipImage draws that index, moving an animation's shared frame counter
 * on as time passes. The table goes back to just its unused element 0 both on the UiControls state
 * reset and through the handlers InstallTipImageTable gives the toolkit root; only the latter
 * releases the textures first.
 */
#include "ui/richtext/TipImageTable.h"

#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "platform/Clock.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"

std::vector<TipImageInfo> TipImageTable(1);

namespace {

// The registration runs during static initialisation; assign(1, ...) keeps the unused element 0,
// so indices stay 1-based after a reset.
const bool kStateReset = RegisterStateReset(StateLayer::UiControls, [] { TipImageTable.assign(1, TipImageInfo{}); });

}  // namespace

void AddTipImage(TexturePtr texture, int32_t ResID, int32_t ResType, int32_t Width, int32_t Height,
                 int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed) {
    if (FindTipImage(ResID, ResType) != 0) return;
    TipImageInfo e;
    e.Texture = std::move(texture);
    e.ResID = ResID;
    e.ResType = ResType;
    e.Width = Width;
    e.Height = Height;
    // Example: FrameNum 0 with Width 64 stores SpriteWidth 64, whatever SpriteWidth was passed.
    e.SpriteWidth = FrameNum == 0 ? Width : SpriteWidth;
    e.SpriteHeight = SpriteHeight;
    e.FrameNum = FrameNum;
    e.Speed = num::CInt(static_cast<double>(speed));
    TipImageTable.push_back(std::move(e));
}

// The int32 keys are compared with doubles, so a key with a fractional part matches no entry.
int32_t FindTipImage(double resId, double resType) {
    for (size_t i = 1; i < TipImageTable.size(); ++i)
        if (TipImageTable[i].ResID == resId && TipImageTable[i].ResType == resType) return static_cast<int32_t>(i);
    return 0;
}

void DrawTipImage(int32_t index, float x, float y) {
    if (index < 1 || static_cast<size_t>(index) >= TipImageTable.size()) return;
    TipImageInfo& e = TipImageTable[static_cast<size_t>(index)];
    if (e.FrameNum == 0) {
        DrawSprite(e.Texture, 0, 0, static_cast<float>(e.Width), static_cast<float>(e.Height), x, y, 1, 1, 0, -1, 0);
        return;
    }
    if (e.SpriteWidth < 1) return;
    // Example: Width 128 and SpriteWidth 32 give 4 columns, so frame 5 is read from column 1, row
    // 1, at (32, SpriteHeight).
    const int32_t cols = e.Width / e.SpriteWidth;
    if (cols < 1) return;
    const int64_t now = platform::Clock::Now();
    const float sx = static_cast<float>((e.CurFrame % cols) * int64_t{e.SpriteWidth});
    const float sy = static_cast<float>((e.CurFrame / cols) * int64_t{e.SpriteHeight});
    DrawSprite(e.Texture, sx, sy, static_cast<float>(e.SpriteWidth), static_cast<float>(e.SpriteHeight), x, y, 1, 1,
               0, -1, 0);
    // The current frame is drawn first and the step happens after it, so a new frame appears on
    // the next call; the tick is read from the clock again rather than reusing now.
    if (now - e.LastTick >= e.Speed) {
        // The 64-bit sum, taken modulo FrameNum, wraps the last frame back to frame 0.
        e.CurFrame = static_cast<int32_t>((int64_t{e.CurFrame} + 1) % e.FrameNum);
        e.LastTick = platform::Clock::Now();
    }
}

void InstallTipImageTable() {
    const auto empty = [] {
        for (TipImageInfo& e : TipImageTable) {
            // Texture memory is subtracted only while logging is on.
            if (UIState.LogOn) SubTextureMemory(e.Texture);
            e.Texture.reset();
        }
        TipImageTable.assign(1, TipImageInfo{});
    };
    // The same lambda serves both hooks, so taking over the device and unloading empty the table
    // the same way.
    RegisterOuterTable({empty, empty});
}
