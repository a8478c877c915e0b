// The combo box: opening, closing and picking over frame sequences, the
// listindex and RemoveItem rules, moving and scaling, and the open control
// with its list frame as a whole picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "support/EngineSupport.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsComboBox.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/lists/UI_clsListBox.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

constexpr uint32_t kFace = 0xFF606060u, kHoverFace = 0xFF8080A0u, kDrop = 0xFF2050D0u;
constexpr uint32_t kFrameColour = 0xFFB8D5F9u;  // ARGB(255, 184, 213, 249)

// Skin "S": combo style "box" (pieces 4 x 16: 0..2 normal, 3..5 hover), button
// "Drop" 16 x 16, scroll-bar styles 16 wide. The box is 100 x 16 at (10, 8):
// the button at x 89..105, the list from y 24, 98 wide, its scroll strip from
// x 92; list rows are 13 high counted from the list's top.
class ComboBoxTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(kWidth, kHeight);
        UISprite = UID3DX->CreateSprite(UIDevice);
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        SkinStyle& box = skin.ComBoxs[1];
        box.Name = "box";
        for (int k = 0; k < 6; ++k) {
            box.Piece[static_cast<size_t>(k)] = skin_test::Solid(4, 16, k < 3 ? kFace : kHoverFace);
            box.Width[static_cast<size_t>(k)] = 4;
            box.Height[static_cast<size_t>(k)] = 16;
        }
        const char* names[] = {"Drop", "Up", "Dn", "Roll", "Slot"};
        for (int i = 1; i <= 5; ++i) {
            SkinButtonStyle& style = skin.Buttons[static_cast<size_t>(i)];
            style.Name = names[i - 1];
            for (int k = 0; k < 4; ++k)
                control_test::SetPiece(style, k, 16, 16, i == 1 ? kDrop : 0xFF000000u | static_cast<uint32_t>(i * 40));
        }
    }

    static void SkinCombo(UI_clsComboBox& c) {
        c.CreateFromSkin("S", "box", "Drop", "Up", "Dn", "Roll", "Slot", "", 100);
        c.Left(10);
        c.Top(8);
        c.ListHeight(60);
        for (const char* item : {"one", "two", "three"}) c.AddItem(item, std::string("k") + item);
    }

    // Opens the list with the button and picks item n with a press and a click on its row.
    static void Pick(UI_clsComboBox& c, int n) {
        c.MouseIn(95, 15, false, true);
        const int32_t y = 24 + (n - 1) * 13 + 6;
        c.MouseIn(50, y, true, false);
        c.MouseIn(50, y, false, true);
    }

    static constexpr int kWidth = 128, kHeight = 200;
};

}  // namespace

TEST_F(ComboBoxTest, OpeningClosingAndPickingOverFrames) {
    struct Step {
        const char* what;
        int32_t x, y;
        bool down, click;
        int32_t result;
        bool open;
        const char* text;
    };
    const std::vector<Step> steps = {
        {"list band while closed", 50, 50, false, false, 0, false, ""},
        {"click in the list band while closed", 50, 50, false, true, 0, false, ""},
        {"press on the button", 95, 15, true, false, 2, false, ""},
        {"click on the button opens", 95, 15, false, true, 3, true, ""},
        {"over an item", 50, 30, false, false, 1, true, ""},
        {"press on item 2", 50, 43, true, false, 2, true, ""},
        {"click on item 2 picks and closes", 50, 43, false, true, 3, false, "two"},
        {"click in the box band opens", 30, 15, false, true, 3, true, "two"},
        {"click on the scroll strip keeps it open", 100, 50, false, true, 3, true, "two"},
        {"press and click in the box band close", 30, 15, true, true, 2, false, "two"},
        {"click in the box band opens again", 30, 15, false, true, 3, true, "two"},
        {"press below the last item", 50, 70, true, false, 2, true, "two"},
        {"click there closes and keeps the text", 50, 70, false, true, 3, false, "two"},
        {"click on the button opens again", 95, 15, false, true, 3, true, "two"},
        {"press outside closes", 5, 5, true, false, 0, false, "two"},
    };
    UI_clsComboBox c;
    SkinCombo(c);
    for (const Step& s : steps) {
        EXPECT_EQ(c.MouseIn(s.x, s.y, s.down, s.click), s.result) << s.what;
        EXPECT_EQ(c.List().Visible, s.open) << s.what;
        EXPECT_EQ(c.Height(), s.open ? 16 + 60 + 2 : 16) << s.what;
        EXPECT_EQ(c.text(), s.text) << s.what;
        EXPECT_EQ(c.TextLabel().caption(), s.text) << s.what;
    }
    EXPECT_FALSE(c.IsOverBox());
    EXPECT_EQ(c.listindex(), 0);  // the press below the items cleared the selection

    UI_clsComboBox hidden;
    SkinCombo(hidden);
    hidden.Visible = false;
    EXPECT_EQ(hidden.MouseIn(95, 15, false, true), 0);
    hidden.Visible = true;
    UIRenderFlag = 0;
    EXPECT_EQ(hidden.MouseIn(95, 15, false, true), 0);
    EXPECT_FALSE(hidden.List().Visible);
}

TEST_F(ComboBoxTest, ListIndexAndRemoveItemRules) {
    UI_clsComboBox c;
    SkinCombo(c);
    EXPECT_EQ(c.ListIndexKey(), "");
    c.listindex(2);
    EXPECT_EQ(c.text(), "two");
    EXPECT_EQ(c.listindex(), 2);
    EXPECT_EQ(c.ListIndexKey(), "ktwo");
    Pick(c, 1);
    EXPECT_EQ(c.text(), "one");
    EXPECT_EQ(c.listindex(), 1);
    c.listindex(2);  // the value written last: nothing happens
    EXPECT_EQ(c.text(), "one");
    EXPECT_EQ(c.listindex(), 1);
    c.listindex(3);
    EXPECT_EQ(c.text(), "three");
    EXPECT_EQ(c.TextLabel().caption(), "three");
    c.listindex(9);  // past the items: selection kept, text emptied
    EXPECT_EQ(c.listindex(), 3);
    EXPECT_EQ(c.text(), "");
    c.listindex(0);
    EXPECT_EQ(c.listindex(), 0);

    c.listindex(2);
    c.RemoveItem(1);  // not the shown item
    EXPECT_EQ(c.text(), "two");
    c.RemoveItem(7);  // outside: nothing removed
    EXPECT_EQ(c.ListCount(), 2);
    EXPECT_EQ(c.text(), "two");
    c.RemoveItem(1);  // "two" moved up to 1
    EXPECT_EQ(c.text(), "");
    EXPECT_EQ(c.TextLabel().caption(), "");
    EXPECT_EQ(c.list(1), "three");

    c.AddItem("x");
    Pick(c, 2);
    EXPECT_EQ(c.text(), "x");
    EXPECT_EQ(c.ListIndexKey(), "");  // added without a key
    c.Clear();
    EXPECT_EQ(c.ListCount(), 0);
    EXPECT_EQ(c.text(), "");
    c.AddItem("again");
    c.AddItem("more");
    c.listindex(2);  // Clear forgot the last written value
    EXPECT_EQ(c.text(), "more");
}

TEST_F(ComboBoxTest, MovingLaysTheChildrenOut) {
    UI_clsComboBox c;
    SkinCombo(c);
    c.TextLabel().Left(0);
    c.Left(10);  // unchanged: no layout
    EXPECT_EQ(c.TextLabel().Left(), 0);
    c.Left(20);
    c.Top(30);
    EXPECT_EQ(c.TextLabel().Left(), 24);
    EXPECT_EQ(c.DownButton().Left(), 20 + 100 - 16 - 5);
    EXPECT_EQ(c.DownButton().Top(), 30);
    EXPECT_EQ(c.List().Left(), 20);
    EXPECT_EQ(c.List().Top(), 46);
    EXPECT_EQ(c.List().Width(), 98);

    // An open list stays below the box, not below the open height.
    c.MouseIn(95, 37, false, true);
    ASSERT_TRUE(c.List().Visible);
    c.Top(31);
    EXPECT_EQ(c.List().Top(), 47);
}

TEST_F(ComboBoxTest, Scaling) {
    UI_clsComboBox c;
    SkinCombo(c);
    c.SetWidthHeight(50, 8, 12, 10);
    EXPECT_EQ(c.ScaleX(), 2);
    EXPECT_EQ(c.ScaleY(), 2);
    EXPECT_EQ(c.DownButton().Width(), 12);
    c.OriginalWidth(25);
    EXPECT_EQ(c.ScaleX(), 4);
    try {
        c.SetWidthHeight(0, 8, 14, 10);
        ADD_FAILURE() << "a zero width was accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrDivisionByZero);
    }
    EXPECT_EQ(c.DownButton().Width(), 14);  // resized before the failure
}

TEST_F(ComboBoxTest, OpenBoxWithItsListFrame) {
    // A box of ready textures: face 102 x 20 at (10, 30), so the list lies at
    // (10, 50), 100 x 140.
    engine::FiBitmap top = skin_test::Solid(16, 16, 0xFF30A030u), bottom = skin_test::Solid(16, 16, 0xFF30A030u),
                     thumb = skin_test::Solid(16, 20, 0xFFA0A030u), slot = skin_test::Solid(16, 16, 0xFF203020u);
    UI_clsComboBox c;
    c.CreateEx(Solid(102, 20, kFace), Solid(16, 16, kDrop), top.Get(), bottom.Get(), thumb.Get(), slot.Get());
    c.Left(10);
    c.Top(30);
    c.AddItem("one");
    c.AddItem("two");
    c.text("ab");
    ASSERT_EQ(c.MouseIn(100, 35, false, true), kComboClick);
    ASSERT_TRUE(c.List().Visible);
    EXPECT_EQ(c.Height(), 20 + 140 + 2);

    struct Strip {
        float x, y, w, h;
    } strips[] = {{9, 49, 2, 142}, {9, 49, 104, 2}, {111, 49, 2, 142}, {9, 190, 104, 2}};
    for (int q = 0; q < 4; ++q) {
        const UIVertex(&v)[4] = c.ListFrame()[q];
        EXPECT_EQ(v[0].X, strips[q].x) << q;
        EXPECT_EQ(v[0].Y, strips[q].y) << q;
        EXPECT_EQ(v[3].X, strips[q].x + strips[q].w) << q;
        EXPECT_EQ(v[3].Y, strips[q].y + strips[q].h) << q;
        EXPECT_EQ(static_cast<uint32_t>(v[1].Color), kFrameColour) << q;
    }

    // Item images are built over the first frames; the last frame is compared.
    for (int i = 0; i < 3; ++i) DrawFrame([&] { c.Render(); });
    EXPECT_TRUE(MatchesReference("combo_open", 2));
    const std::vector<uint32_t> px = UIDevice->ReadPixels();
    EXPECT_TRUE(Near(px[49 * kWidth + 9], kFrameColour, 2));    // top-left corner of the frame
    EXPECT_TRUE(Near(px[191 * kWidth + 112], kFrameColour, 2));  // bottom-right corner
    EXPECT_TRUE(Near(px[35 * kWidth + 60], kFace, 2));           // the face over the box
}

TEST_F(ComboBoxTest, SkinnedBoxHoverFaceAndNoFrame) {
    UI_clsComboBox c;
    SkinCombo(c);
    c.MouseIn(30, 15, false, true);
    ASSERT_TRUE(c.List().Visible);
    ASSERT_TRUE(c.IsOverBox());
    DrawFrame([&] { c.Render(); });
    const std::vector<uint32_t> px = UIDevice->ReadPixels();
    EXPECT_TRUE(Near(px[15 * kWidth + 40], kHoverFace, 2));
    EXPECT_FALSE(Near(px[23 * kWidth + 9], kFrameColour, 40));  // no frame left of the list
    c.MouseIn(30, 50, false, false);
    DrawFrame([&] { c.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixels()[15 * kWidth + 40], kFace, 2));
}

TEST_F(ComboBoxTest, SteadyOpenFrameAllocatesNothing) {
    UI_clsComboBox c;
    SkinCombo(c);
    c.text("two");
    c.MouseIn(30, 15, false, true);
    for (int i = 0; i < 3; ++i) DrawFrame([&] { c.MouseIn(50, 30, false, false); c.Render(); });
    const long before = AllocationCount();
    DrawFrame([&] { c.MouseIn(50, 30, false, false); c.Render(); });
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_F(ComboBoxTest, BuiltFromImageFilesAndPlacedByTheFirstMove) {
    testing_support::TempDir dir;
    const auto png = [&](const char* name, int w, int h, uint32_t argb) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(testing_support::WritePng(path, w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), argb)));
        return path;
    };
    const std::string face = png("face.png", 60, 18, kFace), drop = png("drop.png", 14, 14, kDrop),
                      part = png("part.png", 16, 16, 0xFF30A030u);
    UI_clsComboBox c;
    c.Create(face, drop, part, part, part, part);
    EXPECT_TRUE(c.Visible);
    EXPECT_EQ(c.Width(), 60);
    EXPECT_EQ(c.BoxHeight(), 18);
    EXPECT_EQ(c.OriginalHeight(), 18);
    EXPECT_EQ(c.List().Width(), 60);
    EXPECT_EQ(c.List().Height(), 140);
    EXPECT_FALSE(c.List().Visible);
    EXPECT_EQ(c.TextColor(), static_cast<int32_t>(kBlack));
    EXPECT_EQ(c.DownButton().Left(), 0);  // not laid out yet
    c.Left(10);
    EXPECT_EQ(c.DownButton().Left(), 10 + 60 - 14 - 5);
    EXPECT_EQ(c.List().Width(), 58);
    EXPECT_EQ(c.TextLabel().Left(), 14);
    c.TextColor(0x11223344);  // colours the items only
    EXPECT_EQ(c.List().fontcolor, 0x11223344);
    EXPECT_EQ(c.TextColor(), static_cast<int32_t>(kBlack));

    auto box = std::make_shared<platform::FakeMessageBox>();
    platform::MessageBox::Install(box);
    UI_clsComboBox missing;
    EXPECT_THROW(missing.Create((dir / "none.png").string(), drop, part, part, part, part), D3DError);
    platform::MessageBox::Install(nullptr);
    EXPECT_EQ(box->Texts.size(), 1u);
    EXPECT_TRUE(missing.Visible);
    EXPECT_EQ(missing.Width(), 0);

    // A style that is not in the skin leaves a box without a face; the children are still made.
    UI_clsComboBox unknown;
    unknown.CreateFromSkin("S", "nosuch", "Drop", "Up", "Dn", "Roll", "Slot", "", 100);
    EXPECT_EQ(unknown.Width(), 0);
    EXPECT_EQ(unknown.DownButtonName(), "Drop");
    EXPECT_EQ(unknown.ScrollBarName(), "Up|Dn|Roll|Slot");
}
