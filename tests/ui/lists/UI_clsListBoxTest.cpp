// The list box: item tables after add, remove, select, sort and clear; the
// index members' statuses; columns; MouseIn codes over frame sequences, the
// hover rest under the fake clock and check-box toggles; arrow keys and the
// pinyin jump; lazily built item images and their idle release; drawing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "support/EngineSupport.h"
#include "support/FrameCompare.h"
#include "support/TempDir.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/CountingGlyphs.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"
#include "ui/lists/UI_clsListBox.h"

using control_test::Frame;
using control_test::FrameIs;
using control_test::SetPiece;
using control_test::SolidTexture;

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kInk = 0xFF2040A0u;

// A list made as the hall makes it: from skin "S" (scroll-bar styles 16 wide,
// check box "Box" 12 x 12 with pieces 0..3), 120 x 73 at (0, 0), font 宋体 9 of
// the fake glyphs: rows 13 high, (73 - 8) / 13 = 5 rows; scroll bar at x 103.
class ListBoxTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(260, 110);
        UISprite = UID3DX->CreateSprite(UIDevice);
        platform::Clock::Install(clock_);
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        const char* names[] = {"Up", "Down", "Roll", "Slot", "Box", "BoxSet"};
        for (int i = 1; i <= 6; ++i) {
            skin.Buttons[i].Name = names[i - 1];
            for (int k = 0; k < 4; ++k)
                SetPiece(skin.Buttons[i], k, i <= 4 ? 16 : 12, i == 3 ? 20 : (i <= 4 ? 16 : 12),
                         0xFF000000u | static_cast<uint32_t>(i * 40) << 8 | static_cast<uint32_t>(k * 50));
        }
        ResTextures.assign(80, TextureInfo{});
        ResTextures[5].Texture = SolidTexture(8, 20, 0xFFFF0000u);  // a tall icon
        ResTextures[5].Width = 8;
        ResTextures[5].Height = 20;
    }
    void TearDown() override {
        ResetResTables();
        UnLoadSkin();
        platform::Clock::Install(nullptr);
        ToolkitFixture::TearDown();
    }

    void Make(UI_clsListBox& list, int16_t checkBoxType = 0) {
        ASSERT_EQ(list.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", 120, 73, "", checkBoxType ? "Box" : "",
                                      checkBoxType ? "BoxSet" : "", checkBoxType),
                  0);
    }
    void Fill(UI_clsListBox& list, const std::vector<std::string>& texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(list.add(texts[i], 0, 'k' + std::to_string(i + 1), static_cast<int32_t>(kInk)), 0);
    }
    static std::vector<std::string> Texts(const UI_clsListBox& list) {
        std::vector<std::string> out;
        for (int16_t i = 1; i <= list.Count(); ++i) out.push_back(list.list(i));
        return out;
    }
    void DrawFrame(UI_clsListBox& list) {
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        objUIInit.BeginRender();
        EXPECT_EQ(list.Render(), 0);
        objUIInit.EndRender();
    }
    static int Built(const UI_clsListBox& list) {
        int n = 0;
        for (const TextureInfo& t : list.ItemImages()) n += t.Texture ? 1 : 0;
        return n;
    }

    std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>(10000);
    std::shared_ptr<CountingGlyphs> glyphs_ = std::make_shared<CountingGlyphs>();
    engine::ScopedGlyphBackend scopedGlyphs_{glyphs_};
};

using Strings = std::vector<std::string>;

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

TEST_F(ListBoxTest, ConstructionFromTheSkin) {
    UI_clsListBox list;
    Make(list);
    EXPECT_EQ(list.ItemHeight(), 13);
    EXPECT_EQ(list.VisibleRows(), 5);
    EXPECT_EQ(list.ScrollBar().Left(), 103);
    EXPECT_EQ(list.ScrollBar().Top(), 4);
    EXPECT_EQ(list.ScrollBarName(), "Up|Down|Roll|Slot");
    EXPECT_TRUE(list.Visible);
    EXPECT_TRUE(list.Active());
}

TEST_F(ListBoxTest, BuiltAgainDrawsItsNewItemsFromNewImages) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"a", "b"});
    DrawFrame(list);
    const TexturePtr old = list.ItemImages()[0].Texture;
    ASSERT_TRUE(old);
    Make(list);
    EXPECT_EQ(Built(list), 0);
    Fill(list, {"c"});
    DrawFrame(list);
    ASSERT_TRUE(list.ItemImages()[0].Texture);
    EXPECT_NE(list.ItemImages()[0].Texture, old);
}

TEST_F(ListBoxTest, ConstructionFromFilesAndBitmaps) {
    testing_support::TempDir dir;
    auto png = [&](const std::string& name, int w, int h) {
        const auto file = dir / name;
        EXPECT_TRUE(testing_support::WritePng(file, w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), kWhite)));
        return file.string();
    };
    const std::string up = png("up.png", 14, 14), down = png("down.png", 14, 14), mid = png("mid.png", 14, 20),
                      slot = png("slot.png", 14, 10), back = png("back.png", 60, 60);
    auto a = skin_test::Solid(14, 14, kWhite), b = skin_test::Solid(14, 14, kWhite),
         c = skin_test::Solid(14, 20, kWhite), d = skin_test::Solid(14, 10, kWhite);
    ResTextures[73].Width = 11;

    UI_clsListBox files;
    EXPECT_EQ(files.Create(up, down, mid, slot, back, 0x11223344, 1), 0);
    UI_clsListBox bitmaps;
    EXPECT_EQ(bitmaps.CreateEx(a.Get(), b.Get(), c.Get(), d.Get(), nullptr, 0x55667788, 2), 0);
    struct Case {
        UI_clsListBox* list;
        int32_t side;
        int16_t fontSize, rows;
        int32_t corner;
    } cases[] = {{&files, 60, 12, 3, 0x11223344}, {&bitmaps, 48, 10, 3, 0x55667788}};
    for (const Case& k : cases) {
        EXPECT_EQ(k.list->Width(), k.side);
        EXPECT_EQ(k.list->fontSize(), k.fontSize);
        EXPECT_EQ(k.list->ItemHeight(), 16);  // 宋体 12 in both
        EXPECT_EQ(k.list->VisibleRows(), k.rows);
        EXPECT_EQ(k.list->ScrollBar().Left(), k.side - 14);
        EXPECT_EQ(k.list->Background().Vertex[3].Color, k.corner);
        EXPECT_EQ(k.list->Background().Vertex[3].X, static_cast<float>(k.side));
    }
    EXPECT_EQ(files.CheckBoxLeftReserve(), 11);
    EXPECT_EQ(bitmaps.CheckBoxLeftReserve(), 0);
    EXPECT_TRUE(files.Background().Texture);

    // A background file that cannot be loaded ends the construction with an
    // error; the background quad is left unfilled.
    auto box = std::make_shared<platform::FakeMessageBox>();
    platform::MessageBox::Install(box);
    UI_clsListBox broken;
    EXPECT_NE(broken.Create(up, down, mid, slot, (dir / "none.png").string(), -1, 0), 0);
    platform::MessageBox::Install(nullptr);
    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(broken.VisibleRows(), 3);
    EXPECT_EQ(broken.Background().Vertex[3].X, 0);
}

TEST_F(ListBoxTest, ItemTablesAfterEachOperation) {
    struct Case {
        const char* what;
        std::function<void(UI_clsListBox&)> act;
        Strings texts;
    } cases[] = {
        {"add keeps order", [](UI_clsListBox&) {}, {"d", "b", "c", "a"}},
        {"remove in the middle", [](UI_clsListBox& l) { l.ReMove(2); }, {"d", "c", "a"}},
        {"remove outside does nothing", [](UI_clsListBox& l) { l.ReMove(0); l.ReMove(5); }, {"d", "b", "c", "a"}},
        {"sort by the first character", [](UI_clsListBox& l) { l.Sort(true); }, {"a", "b", "c", "d"}},
        {"clear", [](UI_clsListBox& l) { l.Clear(); }, {}},
        {"sorted list keeps adding in order", [](UI_clsListBox& l) { l.Sort(true); l.add("B", 0, "", 0); },
         {"B", "a", "b", "c", "d"}},
    };
    for (const Case& k : cases) {
        UI_clsListBox list;
        Make(list);
        Fill(list, {"d", "b", "c", "a"});
        k.act(list);
        EXPECT_EQ(Texts(list), k.texts) << k.what;
        EXPECT_EQ(list.ItemTexts(), k.texts) << k.what;
        EXPECT_EQ(list.list(0), "") << k.what;
        EXPECT_EQ(list.list(static_cast<int16_t>(k.texts.size() + 1)), "") << k.what;
    }
}

TEST_F(ListBoxTest, SortOrdersByFirstCharacterCodeWithEmptyTextsFirst) {
    const struct {
        Strings in, out;
    } cases[] = {
        {{"b", "啊", "A"}, {"啊", "A", "b"}},  // keys 98, -20319, 65
        {{"b", "", "啊"}, {"", "啊", "b"}},    // the ranking list adds empty texts
        {{"x1", "x2"}, {"x2", "x1"}},          // equal keys are moved by the exchanges
        {{"k1", "k2", "k3"}, {"k3", "k2", "k1"}},
        {{"k1", "k2", "k3", "k4"}, {"k3", "k4", "k1", "k2"}},
    };
    for (const auto& k : cases) {
        UI_clsListBox list;
        Make(list);
        Fill(list, k.in);
        EXPECT_EQ(list.Sort(true), 0);
        EXPECT_EQ(Texts(list), k.out);
    }
}

// Keys, colours and icons move with the texts on removal; check marks stay
// with their position, also across a clear and across the sort.
TEST_F(ListBoxTest, PerItemDataOnRemovalClearAndSort) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"a", "b", "c"});
    list.SetCheckBoxValue(2, 1);
    EXPECT_EQ(list.ReMove(1), 0);
    EXPECT_EQ(list.GetItemKey(1), "k2");
    EXPECT_EQ(list.GetCheckBoxValue(1), 0);
    EXPECT_EQ(list.GetCheckBoxValue(2), 1);  // now "c"

    UI_clsListBox cols;
    Make(cols);
    cols.SetColumn(1, 30, 0);
    Fill(cols, {"x"});
    cols.AddColumnText(1, 1, "old", 0);
    cols.SetCheckBoxValue(1, 1);
    cols.Clear();
    Fill(cols, {"y"});
    EXPECT_EQ(cols.GetColumnText(1, 1), "old");
    EXPECT_EQ(cols.GetCheckBoxValue(1), 1);
}

TEST_F(ListBoxTest, IndexMembersReportSubscriptErrorsAndBadIconsGiveNoIcon) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"a", "b"});
    int32_t status = 0;
    EXPECT_EQ(list.GetItemKey(3, &status), "");
    EXPECT_EQ(status, kErrSubscript);
    EXPECT_EQ(list.GetCheckBoxValue(-1, &status), 0);
    EXPECT_EQ(status, kErrSubscript);
    EXPECT_EQ(list.GetColumnText(1, 4, &status), "");
    EXPECT_EQ(status, kErrSubscript);
    EXPECT_EQ(list.SetItemKey(9, "x"), kErrSubscript);
    EXPECT_EQ(list.SetCheckBoxValue(-2, 1), kErrSubscript);
    EXPECT_EQ(list.SetIconColor(3, 0), kErrSubscript);
    EXPECT_EQ(list.SwitchItem(1, 50), kErrSubscript);
    EXPECT_EQ(list.AddColumnText(1, 3, "x", 0), kErrSubscript);

    for (int32_t icon : {9999, -4, 80}) {
        EXPECT_EQ(list.add("i", icon, "", 0), 0) << icon;
        EXPECT_EQ(list.ItemData()[static_cast<size_t>(list.Count())].Icon, 0) << icon;
    }
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.SetColumnIcon(1, 999), 0);
    DrawFrame(list);  // an icon index outside the table draws nothing and fails nothing
}

TEST_F(ListBoxTest, ScrollingBySelectAddLimitAndProperties) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_TRUE(list.IsShowScrollBar);
    EXPECT_EQ(list.ScrollBar().Max(), 3);

    list.Selected(7);  // shown in the bottom row
    EXPECT_EQ(list.selectitem(), 7);
    EXPECT_EQ(list.FirstCurCount(), 2);
    list.Selected(4);
    EXPECT_EQ(list.FirstCurCount(), 0);
    list.Selected(7);
    Fill(list, {"9"});  // adding scrolls back to the first item
    EXPECT_EQ(list.FirstCurCount(), 0);
    EXPECT_EQ(list.ScrollBar().Value(), 0);

    list.FirstCurCount(10);
    list.FirstCurCount(-1);
    EXPECT_EQ(list.FirstCurCount(), 0);
    list.FirstCurCount(9);
    EXPECT_EQ(list.FirstCurCount(), 9);

    list.Active(true);
    EXPECT_EQ(list.selectitem(), 0);

    EXPECT_EQ(list.ItemHeight(), 13);
    list.add("tall", 5, "", 0);  // a taller icon raises the row height, not the row count
    EXPECT_EQ(list.ItemHeight(), 20);
    EXPECT_EQ(list.VisibleRows(), 5);
    list.Height(73 + 20);  // rows recounted: the overflow rule shows the last rows
    EXPECT_EQ(list.VisibleRows(), 4);
    EXPECT_EQ(list.FirstCurCount(), 6);

    list.ShowItemNum(11);  // more than the items: nothing
    EXPECT_EQ(list.ShowLimit(), 10);
    list.ShowItemNum(0);
    EXPECT_EQ(list.ShowLimit(), 0);
    DrawFrame(list);
    const int rendersBefore = glyphs_->Renders;
    EXPECT_EQ(Built(list), 10);
    list.Clear();
    DrawFrame(list);  // a limit of 0 draws no rows, so nothing is built
    EXPECT_EQ(Built(list), 0);
    EXPECT_EQ(glyphs_->Renders, rendersBefore);

    list.SetTransparency(300);
    EXPECT_EQ(list.Transparency(), 44);
    EXPECT_EQ(static_cast<uint32_t>(list.Background().Vertex[3].Color), 0x2CFFFFFFu);
}

TEST_F(ListBoxTest, ColumnsWidthsAndColours) {
    UI_clsListBox list;
    Make(list);
    list.Width(200);
    list.SetColumn(1, 40, 0);
    list.SetColumn(2, 60, 0);
    EXPECT_EQ(list.FirstColumnWidth(), 200 - 16 - 100);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    EXPECT_EQ(list.GetColumnWidth(2), 60);
    EXPECT_EQ(list.GetColumnWidth(3), 0);
    Fill(list, {"a"});
    EXPECT_EQ(Built(list), 0);  // a column list builds its images when drawn
    list.fontcolor = 0x11223344;
    list.AddColumnText(1, 1, "x", 0);
    list.fontcolor = 0x55667788;
    EXPECT_EQ(list.ItemData()[1].ColumnColors[1], 0x11223344);
    list.SetColumnColor(1, 2, 0);
    EXPECT_EQ(list.ItemData()[1].ColumnColors[2], 0);
    EXPECT_EQ(Built(list), 1);  // setting a colour rebuilds the image
}

// ---- pointer ---------------------------------------------------------------------------------------

TEST_F(ListBoxTest, MouseInCodesOverAFrameSequence) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"a", "b", "c"});
    struct Step {
        const char* what;
        int32_t x, y;
        bool click, down, dbl;
        int32_t code;
        int16_t hover, selected;
    } steps[] = {
        {"over row 1, drawn from y 4", 10, 2, false, false, false, 0, 1, 0},
        {"y = ItemHeight is row 2", 10, 13, false, false, false, 0, 2, 0},
        {"press selects", 10, 2, false, true, false, 2, 1, 1},
        {"held while moving", 10, 15, false, true, false, 2, 2, 1},
        {"release selects again, click", 10, 15, true, false, false, 3, 2, 2},
        {"double click", 10, 28, false, false, true, 4, 3, 2},
        {"click below the last item", 10, 50, true, true, false, 3, 0, 0},
        {"release there", 10, 50, false, false, false, 0, 0, 0},
        {"press on row 1", 10, 2, false, true, false, 2, 1, 1},
        {"release on the strip", 110, 20, true, false, false, 99, 0, 1},
        {"press outside keeps nothing", 125, 20, false, true, false, 0, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(list.MouseIn(s.x, s.y, s.click, s.down, s.dbl), s.code) << s.what;
        EXPECT_EQ(list.HoverRow(), s.hover) << s.what;
        EXPECT_EQ(list.selectitem(), s.selected) << s.what;
    }
    list.MouseIn(10, 2, false, true, false);
    list.MouseIn(10, 2, true, false, false);
    list.AlwaysSelect = true;
    list.MouseIn(125, 20, false, true, false);
    EXPECT_EQ(list.selectitem(), 1);

    list.Visible = false;
    EXPECT_EQ(list.MouseIn(10, 2, true, false, false), 0);
}

TEST_F(ListBoxTest, RestingFiveHundredMillisecondsOnARow) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"a", "b"});
    struct Step {
        int64_t advance;
        int32_t y;
        int32_t code;
    } steps[] = {{0, 2, 0}, {499, 2, 0}, {1, 2, 1}, {100, 2, 1}, {0, 15, 0}, {499, 15, 0}, {1, 15, 1}, {0, 40, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        clock_->Advance(steps[i].advance);
        EXPECT_EQ(list.MouseIn(10, steps[i].y, false, false, false), steps[i].code) << "step " << i;
    }
}

TEST_F(ListBoxTest, ClickInTheCheckBoxBandTogglesTheRowsMark) {
    UI_clsListBox list;
    Make(list, 1);
    list.ItemHeight(20);  // a 12-pixel band with 4-pixel margins
    Fill(list, {"a", "b"});
    struct Click {
        int32_t x, y;
        int16_t mark1, mark2, state;
    } clicks[] = {
        {60, 30, 0, 1, 0},  // row 2 inside the band, right of the box
        {60, 22, 0, 1, 0},  // row 2's top margin
        {60, 37, 0, 1, 0},  // bottom margin
        {5, 10, 1, 1, 2},   // row 1 on the box itself
        {5, 10, 0, 1, 2},   // toggled back
    };
    for (const Click& c : clicks) {
        list.MouseIn(c.x, c.y, true, false, false);
        EXPECT_EQ(list.GetCheckBoxValue(1), c.mark1) << c.x << "," << c.y;
        EXPECT_EQ(list.GetCheckBoxValue(2), c.mark2) << c.x << "," << c.y;
        EXPECT_EQ(list.CheckBoxState(), c.state) << c.x << "," << c.y;
    }
    list.MouseIn(5, 10, false, false, false);
    EXPECT_EQ(list.CheckBoxState(), 3);
    EXPECT_EQ(list.HoverRow(), 0);  // over the box no hover bar
}

// ---- keys -----------------------------------------------------------------------------------------

TEST_F(ListBoxTest, ArrowKeysStopAtBothEndsAndScroll) {
    UI_clsListBox list;
    Make(list);
    EXPECT_EQ(list.CheckKey(40), 0);  // no selection: nothing
    EXPECT_EQ(list.selectitem(), 0);
    Fill(list, {"1", "2", "3", "4", "5", "6", "7"});
    list.Selected(1);
    list.CheckKey(38);
    EXPECT_EQ(list.selectitem(), 1);
    list.Selected(5);
    list.CheckKey(40);  // past the bottom row: the list follows at the next MouseIn
    EXPECT_EQ(list.selectitem(), 6);
    list.MouseIn(500, 500, false, false, false);
    EXPECT_EQ(list.FirstCurCount(), 1);
    list.Selected(7);
    list.CheckKey(40);
    EXPECT_EQ(list.selectitem(), 7);
}

TEST_F(ListBoxTest, PinyinInitialsOfTheTableRanges) {
    const struct {
        const char* text;
        char initial;
    } cases[] = {{"啊", 'A'}, {"八", 'B'}, {"才", 'C'}, {"大", 'D'}, {"李", 'L'}, {"张三", 'Z'},
                 {"座", 'Z'}, {"A", 0},   {"1", 0},    {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(PinyinInitial(c.text), c.initial) << c.text;
}

TEST_F(ListBoxTest, LetterKeysJumpThroughItemsOfThatInitial) {
    struct Case {
        Strings items;
        std::vector<std::pair<int16_t, int16_t>> keys;  // key, selected afterwards
    } cases[] = {
        {{"张", "张", "李"}, {{90, 1}, {90, 2}, {90, 1}, {122, 1}, {122, 2}, {76, 3}, {76, 3}}},
        {{"a", "张"}, {{90, 1}}},  // the scan stops at the item without an initial
        {{"", "张"}, {{90, 1}}},   // an empty text has no initial either
        {{"张", "", "张"}, {{90, 1}, {90, 1}}},
    };
    for (const Case& k : cases) {
        UI_clsListBox list;
        Make(list);
        Fill(list, k.items);
        list.Selected(1);
        for (const auto& [key, selected] : k.keys) {
            EXPECT_EQ(list.CheckKey(key), 0) << key;
            EXPECT_EQ(list.selectitem(), selected) << k.items.size() << " items, key " << key;
        }
    }
}

// ---- item images --------------------------------------------------------------------------------------

TEST_F(ListBoxTest, ItemImagesAreBuiltAboutThreeRowsAFrameAndOnlyOnce) {
    UI_clsListBox list;
    Make(list);
    list.Height(8 + 13 * 9);  // nine rows
    list.SetColumn(1, 20, 0);
    Fill(list, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    ASSERT_EQ(list.VisibleRows(), 9);
    const int expected[] = {1, 4, 7, 9, 9};
    for (int frame = 0; frame < 5; ++frame) {
        DrawFrame(list);
        EXPECT_EQ(Built(list), expected[frame]) << "frame " << frame + 1;
    }
    const int renders = glyphs_->Renders;
    const TexturePtr first = list.ItemImages()[0].Texture;
    DrawFrame(list);
    EXPECT_EQ(glyphs_->Renders, renders);  // nothing changed, nothing rendered
    EXPECT_EQ(list.ItemImages()[0].Texture, first);

    // Sixty seconds without drawing give the images back; the next frames build them again.
    list.CheckAutoRelease(false);
    clock_->Advance(59999);
    list.CheckAutoRelease(false);
    EXPECT_EQ(Built(list), 9);
    clock_->Advance(1);
    list.CheckAutoRelease(false);
    EXPECT_EQ(Built(list), 0);
    list.CheckAutoRelease(true);
    DrawFrame(list);
    EXPECT_EQ(Built(list), 1);
    DrawFrame(list);
    EXPECT_EQ(Built(list), 4);
}

// ---- drawing ----------------------------------------------------------------------------------------------

TEST_F(ListBoxTest, RendersBackgroundAndRowsFromTheirImages) {
    UI_clsListBox list;
    Make(list);
    Fill(list, {"ab", "c", "d e"});
    DrawFrame(list);
    // White background; each row's text 2 pixels into its image, the image 4
    // pixels in: ASCII glyphs of the fake 9-point font are 4 x 9 blocks.
    Frame want(260, 110, kBlack);
    want.Fill(0, 0, 120, 73, kWhite);
    want.Fill(6, 6, 8, 9, kInk);
    want.Fill(6, 19, 4, 9, kInk);
    want.Fill(6, 32, 4, 9, kInk).Fill(14, 32, 4, 9, kInk);
    EXPECT_TRUE(FrameIs(want));

    // The selection bar lies under the rows: opaque in its middle, faint at its ends.
    list.Selected(2);
    DrawFrame(list);
    const uint32_t middle = UIDevice->ReadPixel(51, 25);
    EXPECT_GT((middle >> 16) & 0xFF, 0xF0u);
    EXPECT_LT(middle & 0xFF, 0xA0u);  // SelectColor1 255, 150, 128
    EXPECT_EQ(UIDevice->ReadPixel(8, 23), kInk);
    EXPECT_GT(UIDevice->ReadPixel(3, 25) & 0xFF, 0xE0u);  // nearly the white background at the end
}

// Columns as the ranking list fills them: an empty first text, then two
// column texts in the list's font colour, left-aligned or centred.
TEST_F(ListBoxTest, ColumnTextsStartAtTheirColumnOrAreCentredInIt) {
    struct Case {
        int16_t alignment;
        int x1, x2;  // screen x of the texts of columns 1 and 2
    } cases[] = {
        // First column 120 - 16 - 70 = 34 wide: column 1 from 36, column 2 from 76 in the
        // image, which stands 4 pixels in.
        {1, 40, 80},
        {0, 40 + (40 - 8) / 2, 80 + (30 - 4) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        UI_clsListBox list;
        Make(list);
        list.Alignment = c.alignment;
        list.fontcolor = static_cast<int32_t>(kInk);
        list.SetColumn(1, 40, 0);
        list.SetColumn(2, 30, 0);
        ASSERT_EQ(list.FirstColumnWidth(), 34);
        ASSERT_EQ(list.add("", 0, "1", -1), 0);
        list.AddColumnText(1, 1, "ab", 0);
        list.AddColumnText(1, 2, "c", 0);
        DrawFrame(list);
        Frame want(260, 110, kBlack);
        want.Fill(0, 0, 120, 73, kWhite).Fill(c.x1, 6, 8, 9, kInk).Fill(c.x2, 6, 4, 9, kInk);
        EXPECT_TRUE(FrameIs(want));
    }
}

// A list with check boxes, an icon, a selection, a hovered row and its scroll
// bar, and a two-column list beside it, in one frame against its reference.
TEST_F(ListBoxTest, ListsMatchTheirReference) {
    ResTextures[6].Texture = SolidTexture(6, 6, 0xFFE0A000u);
    ResTextures[6].Width = ResTextures[6].Height = 6;

    UI_clsListBox boxes;
    Make(boxes, 1);
    boxes.Top(10);
    boxes.Left(4);
    Fill(boxes, {"甲", "乙 b", "丙", "丁", "戊", "己", "庚"});
    boxes.add("图", 6, "", static_cast<int32_t>(kInk));
    boxes.SetCheckBoxValue(2, 1);
    boxes.Selected(2);
    boxes.MouseIn(60, 10 + 13 * 3 + 5, false, false, false);

    UI_clsListBox cols;
    Make(cols);
    cols.Left(132);
    cols.Top(10);
    cols.Alignment = 0;
    cols.SetColumn(1, 30, 0);
    Fill(cols, {"名", "次"});
    cols.AddColumnText(1, 1, "12", static_cast<int32_t>(0xFFA02020u));
    cols.AddColumnText(2, 1, "3", 0);

    for (int frame = 0; frame < 3; ++frame) {  // the column list builds its rows over the frames
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        objUIInit.BeginRender();
        EXPECT_EQ(boxes.Render(), 0);
        EXPECT_EQ(cols.Render(), 0);
        objUIInit.EndRender();
    }
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/lists/references/lists.png", 0));
}

TEST_F(ListBoxTest, SteadyFrameAllocatesNothing) {
    UI_clsListBox list;
    Make(list, 1);
    Fill(list, {"1", "2", "3", "4", "5", "6", "7"});
    list.Selected(2);
    auto frame = [&] {
        objUIInit.BeginRender();
        list.MouseIn(30, 30, false, false, false);
        list.Render();
        objUIInit.EndRender();
    };
    for (int i = 0; i < 3; ++i) frame();
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}
