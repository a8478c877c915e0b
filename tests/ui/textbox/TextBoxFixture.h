// A toolkit with fixed-metric glyphs ("宋体" 10: ASCII 5 wide, other
// characters 10 wide, rows 10 high), a fake clock and a fake clipboard, and
// helpers that read a text box's cells.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/RAzozodOz.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/textbox/UI_clsTextBox.h"

class TextBoxFixture : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(120, 40);
        ASSERT_TRUE(UIDevice);
        UISprite = UID3DX->CreateSprite(UIDevice);
        UIDevice->SetVertexShader(D3DFVF_TLVERTEX);  // as the render pass leaves it
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        platform::Clock::Install(clock);
        platform::Clipboard::Install(clipboard);
        FaceTable.assign(1, FaceInfo{});
    }
    void TearDown() override {
        FaceTable.assign(1, FaceInfo{});
        platform::Clipboard::Install(nullptr);
        platform::Clock::Install(nullptr);
        engine::InstallGlyphBackend(nullptr);
        ToolkitFixture::TearDown();
    }

    // A single-line box of the hall's kind, focused.
    static void MakeSingle(UI_clsTextBox& box, int16_t width = 40, int16_t height = 24, bool password = false) {
        box.Create("", "", "", "", 0, 10, 1, width, height, password, "", "宋体");
        box.setFocus(true);
    }

    // A multi-line box without a scroll bar: the text area is the whole box.
    static void MakeMulti(UI_clsTextBox& box, int16_t width = 20, int16_t height = 24) {
        box.Create("", "", "", "", 0, 10, 2, width, height, false, "", "宋体");
        box.setFocus(true);
    }

    // A chat view without a scroll bar.
    static void MakeChat(UI_clsTextBox& box, int16_t width = 100, int16_t height = 36) {
        box.Create("", "", "", "", 0, 10, 3, width, height, false, "", "宋体");
    }

    static std::string Joined(const UI_clsTextBox& box) {
        std::string out;
        for (const std::string& t : Texts(box)) out += t;
        return out;
    }

    static std::vector<int> Rows(const UI_clsTextBox& box) {
        std::vector<int> out;
        for (size_t i = 1; i < box.Cells().size(); ++i) out.push_back(box.Cells()[i].Row);
        return out;
    }

    static std::vector<std::string> Texts(const UI_clsTextBox& box) {
        std::vector<std::string> out;
        for (size_t i = 1; i < box.Cells().size(); ++i) out.push_back(box.Cells()[i].Text);
        return out;
    }

    // A sheet of frames side by side, each frame one colour.
    static TexturePtr Sheet(int frameWidth, int height, const std::vector<uint32_t>& frameColours) {
        const int frames = static_cast<int>(frameColours.size());
        TexturePtr t = D3DXCreateTexture(UIDevice, frameWidth * frames, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        auto& px = t->MutablePixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frameWidth * frames; ++x)
                px[static_cast<size_t>(y * frameWidth * frames + x)] = frameColours[static_cast<size_t>(x / frameWidth)];
        return t;
    }

    // The shown cells stand side by side from the text area's left edge.
    static ::testing::AssertionResult ShownFromLeftEdge(const UI_clsTextBox& box) {
        const auto& c = box.Cells();
        const int first = box.FirstShowCell(), last = box.LastShowCell();
        if (first < 1) return ::testing::AssertionFailure() << "no window";
        if (c[first].X != static_cast<int>(box.TextLeft()))
            return ::testing::AssertionFailure() << "first shown cell at " << c[first].X;
        for (int i = first + 1; i <= last; ++i)
            if (c[i].X != c[i - 1].X + c[i - 1].Width)
                return ::testing::AssertionFailure() << "cell " << i << " at " << c[i].X;
        if (c[last].X + c[last].Width > box.TextLeft() + box.TextWidth())
            return ::testing::AssertionFailure() << "last shown cell ends past the text area";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(100000);
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
};
