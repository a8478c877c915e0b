// Helpers for control tests: solid textures, skin Button styles made of them,
// and whole-frame expectations painted rectangle by rectangle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modSkin.h"

namespace control_test {

inline TexturePtr SolidTexture(int w, int h, uint32_t argb) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), argb);
    return t;
}

// Piece k of a style as a solid texture of that size.
inline void SetPiece(SkinStyle& s, int k, int w, int h, uint32_t argb) {
    s.Texture[k] = SolidTexture(w, h, argb);
    s.Width[k] = static_cast<int16_t>(w);
    s.Height[k] = static_cast<int16_t>(h);
}

// Skins holds element 0 and skin "S" with the square scroll-bar styles Up,
// Down, Roll and Slot (Buttons 1 to 4, pieces 0 to 3); the skin is returned
// for further styles.
inline SkinInfo& LoadScrollBarSkin(int side, uint32_t argb = 0xFF808080u) {
    Skins.clear();
    Skins.emplace_back();
    SkinInfo& skin = Skins.emplace_back();
    skin.Name = "S";
    const char* names[] = {"Up", "Down", "Roll", "Slot"};
    for (int i = 1; i <= 4; ++i) {
        skin.Buttons[i].Name = names[i - 1];
        for (int k = 0; k < 4; ++k) SetPiece(skin.Buttons[i], k, side, side, argb);
    }
    return skin;
}

// An expected frame, painted like the target: opaque rectangles over a background.
class Frame {
public:
    Frame(int w, int h, uint32_t background) : w_(w), h_(h), px_(static_cast<size_t>(w * h), background) {}
    Frame& Fill(int x, int y, int w, int h, uint32_t argb) {
        for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) px_[static_cast<size_t>(j * w_ + i)] = argb;
        return *this;
    }
    // Each pixel of the rectangle from its offset (i, j) inside it.
    Frame& Paint(int x, int y, int w, int h, const std::function<uint32_t(int, int)>& argb) {
        for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i)
                px_[static_cast<size_t>(j * w_ + i)] = argb(i - x, j - y);
        return *this;
    }
    uint32_t At(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint32_t> px_;
};

// The device's whole target against an expected frame, red, green and blue
// each within tol; names the first differing pixels.
inline ::testing::AssertionResult FrameIs(const Frame& want, int tol = 0) {
    int w = 0, h = 0;
    UIDevice->OutputSize(w, h);
    if (w != want.Width() || h != want.Height())
        return ::testing::AssertionFailure() << "target " << w << "x" << h << ", expected " << want.Width() << "x"
                                             << want.Height();
    const std::vector<uint32_t> got = UIDevice->ReadPixels();
    std::ostringstream diff;
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t g = got[static_cast<size_t>(y * w + x)], e = want.At(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>((g >> shift) & 0xFF), b = static_cast<int>((e >> shift) & 0xFF);
                if (std::abs(a - b) > tol) {
                    if (bad++ < 8) diff << std::hex << " (" << std::dec << x << "," << y << "): 0x" << std::hex << g
                                        << " want 0x" << e;
                    break;
                }
            }
        }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::dec << bad << " pixels differ:" << diff.str();
}

}  // namespace control_test
