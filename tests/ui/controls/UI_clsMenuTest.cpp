// The pop-up menu: item layout after adds and a delete in the middle, clicks on
// enabled and disabled items and between them, the drawn background and hover bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsMenu.h"
#include "ui/core/UI_DeviceRecorder.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// A menu at (4, 4), 40 x 30, margins 2 (left) and 3 (top), items 1 apart, red 宋体 10.
class MenuTest : public ControlFixture {
protected:
    static void Make(UI_clsMenu& m, std::vector<std::pair<std::string, int16_t>> items, int16_t interval = 1) {
        m.Create("", 4, 4, 40, 30, 2, 3, interval, "宋体", 10, static_cast<int32_t>(kRed));
        for (const auto& [caption, height] : items) m.AddMenuItem(caption, 36, height);
        m.Visible = true;
    }
    static std::vector<int32_t> Tops(const UI_clsMenu& m) {
        std::vector<int32_t> out;
        for (size_t i = 1; i < m.Items().size(); ++i) out.push_back(m.Items()[i].ItemTop);
        return out;
    }
};

}  // namespace

TEST_F(MenuTest, ItemsStackBelowEachOtherAndCloseUpWhenOneIsRemoved) {
    UI_clsMenu m;
    Make(m, {{"one", 10}, {"two", 14}, {"three", 8}});
    EXPECT_EQ(Tops(m), (std::vector<int32_t>{7, 18, 33}));
    const MenuItem& two = m.Items()[2];
    EXPECT_EQ(two.ItemLeft, 6);
    EXPECT_EQ(two.TextX, 6);
    EXPECT_EQ(two.TextY, 20);  // (14 - 10) / 2 below the top
    EXPECT_EQ(two.TextWidth, 15);

    m.SetEnabledItem("three", false);
    m.DeleteMenuItem("two");
    ASSERT_EQ(m.Items().size(), 3u);
    EXPECT_EQ(Tops(m), (std::vector<int32_t>{7, 18}));  // up by 14 + 1
    const MenuItem& three = m.Items()[2];
    EXPECT_EQ(three.strCaption, "three");
    EXPECT_EQ(three.TextY, 17);  // (8 - 10) / 2 = -1 below its top
    EXPECT_EQ(three.ItemWidth, 36);
    EXPECT_FALSE(three.bEnabled);
    EXPECT_TRUE(m.GetEnabledItem("one"));
    EXPECT_FALSE(m.GetEnabledItem("two"));

    // Moving the menu moves its items; Width sets their width.
    m.Left(14);
    m.Top(4);
    EXPECT_EQ(m.Items()[1].ItemLeft, 16);
    EXPECT_EQ(m.Items()[1].TextX, 16);
    EXPECT_EQ(m.Items()[1].ItemTop, 7);
    m.Width(30);
    EXPECT_EQ(m.Items()[1].ItemWidth, 26);
    m.AddMenuItem("four", 20, 10);
    EXPECT_EQ(m.Items()[3].ItemWidth, 20);
    EXPECT_EQ(m.Items()[3].ItemTop, 27);
}

TEST_F(MenuTest, ClicksOnItemsAndBetweenThem) {
    struct Case {
        const char* what;
        int x, y;
        bool click;
        std::string result;
        bool visible;
        int hover;
    } cases[] = {
        {"enabled item", 10, 10, true, "one", false, 1},
        {"disabled item", 10, 30, true, "", false, 3},
        {"between items", 10, 26, true, "", true, 0},
        {"common edge", 10, 17, true, "one", false, 1},  // with no gap, the upper item's bottom
        {"hover only", 10, 20, false, "", true, 2},
        {"outside", 1, 1, true, "", true, 0},
    };
    for (const Case& c : cases) {
        UI_clsMenu m;
        const bool gapless = std::string(c.what) == "common edge";
        Make(m, {{"one", 10}, {"two", 6}, {"three", 8}}, gapless ? 0 : 2);
        m.SetEnabledItem("three", false);
        EXPECT_EQ(m.MouseIn(c.x, c.y, c.click), c.result) << c.what;
        EXPECT_EQ(m.Visible, c.visible) << c.what;
        EXPECT_EQ(m.HoverIndex(), c.hover) << c.what;
    }

    // Hidden or outside the render pass: no answer, the hover stays.
    UI_clsMenu m;
    Make(m, {{"one", 10}});
    m.MouseIn(10, 10);
    m.Visible = false;
    EXPECT_EQ(m.MouseIn(10, 40, true), "");
    EXPECT_EQ(m.HoverIndex(), 1);
    m.Visible = true;
    UIRenderFlag = 0;
    EXPECT_EQ(m.MouseIn(10, 10, true), "");
    EXPECT_TRUE(m.Visible);
}

TEST_F(MenuTest, EnablingRendersTheCaptionOnlyOnAChange) {
    UI_clsMenu m;
    Make(m, {{"one", 10}});
    const int before = glyphs_->Renders;
    m.SetEnabledItem("one", true);
    EXPECT_EQ(glyphs_->Renders, before);
    m.SetEnabledItem("one", false);
    EXPECT_EQ(glyphs_->Renders, before + 1);
    EXPECT_EQ(m.Items()[1].Texture->Pixels()[0], 0xFF646464u);
    m.SetEnabledItem("missing", true);
    EXPECT_EQ(glyphs_->Renders, before + 1);
}

TEST_F(MenuTest, TranslucentBackgroundCaptionsAndBlueHoverBar) {
    UI_clsMenu m;
    Make(m, {{"ab", 10}, {"cd", 10}});
    m.MouseIn(10, 20);  // over the second item
    DrawFrame([&] { m.Render(); });

    const uint32_t back = Over(0x96FFFFFFu, kBlack);
    const uint32_t bar = 0x64316AC5u;
    EXPECT_TRUE(Near(UIDevice->ReadPixel(4, 4), back, 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(43, 33), back, 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(6, 7), kRed, 0));
    // The bar lies over the second item's box, its caption included.
    EXPECT_TRUE(Near(UIDevice->ReadPixel(41, 27), Over(bar, back), 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(6, 18), Over(bar, kRed), 2));
    EXPECT_TRUE(MatchesReference("menu_hover_second_item", 2));

    // A menu with a background picture draws the picture instead of the fill.
    UI_clsMenu pictured;
    pictured.CreateEx(Solid(40, 30, 0xFF0000FFu), 4, 4, 40, 30, 2, 3, 1, "宋体", 10, static_cast<int32_t>(kRed));
    pictured.Visible = true;
    EXPECT_EQ(static_cast<uint32_t>(pictured.BackColor()), 0xFFFFFFFFu);
    pictured.Width(10);  // ignored with a background texture
    EXPECT_EQ(pictured.Width(), 40);
    ScopedDeviceCallLog log;
    pictured.Render();
    ASSERT_EQ(log.Log.SpriteDraws.size(), 1u);
    EXPECT_EQ(log.Log.SpriteDraws[0].Src.right, 40);
}
