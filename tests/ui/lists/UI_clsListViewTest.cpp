// The list view: items laid out and clipped at two scroll positions and drawn
// against a reference frame; MouseIn's hover, press and click with RetValue;
// the tooltip kept inside the scene; a frame without changes; labels,
// Clear, keys; use after Delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/lists/ListsFixture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

constexpr uint32_t kPageTop = 0xFF203040u, kPageBottom = 0xFF402020u;

// A view at (10, 10), 100 x 60, its bar at x 110; a page 100 x 150 (Max 15,
// one wheel notch is 6 steps of 6 = 36 pixels) whose upper 60 rows are one
// colour and the rest another; items a (5, 0), b (30, 30), c (60, 80), 20 x 20.
class ListViewTest : public ListsFixture {
protected:
    void Make(UI_clsListView& view, int32_t left = 10, int32_t top = 10) {
        ASSERT_EQ(view.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", left, top, 100, 60, nullptr), 0);
        TexturePtr page = Solid(100, 150, kPageTop);
        std::fill(page->MutablePixels().begin() + 100 * 60, page->MutablePixels().end(), kPageBottom);
        ASSERT_EQ(view.LoadPictureEx(page, 100, 150), 0);
        const struct {
            const char* key;
            int32_t x, y;
            uint32_t colour;
        } items[] = {{"a", 5, 0, 0xFFE04040u}, {"b", 30, 30, 0xFF40E040u}, {"c", 60, 80, 0xFF4040E0u}};
        for (const auto& it : items)
            ASSERT_EQ(view.AddItemEx(Solid(20, 20, it.colour), it.key, std::string("tip ") + it.key, it.x, it.y, 20,
                                     20, static_cast<int32_t>(0xFFFFFFFFu)),
                      0);
    }
    static int32_t Frame(UI_clsListView& view, int32_t x, int32_t y, bool down = false, bool click = false) {
        return view.MouseIn(x, y, down, click);
    }
    // One wheel notch towards the user, taken over two frames with the pointer inside.
    static void ScrollOneNotch(UI_clsListView& view) {
        UIState.WheelY = 120;
        UIState.WheelWay = true;
        Frame(view, 60, 40);
        Frame(view, 60, 40);
    }
};

}  // namespace

TEST_F(ListViewTest, ItemsAreClippedToTheViewAtTwoScrollPositions) {
    UI_clsListView view;
    Make(view);
    EXPECT_EQ(view.Width(), 116);
    EXPECT_EQ(view.VScroll().Max(), 15);
    ASSERT_EQ(view.Render(), 0);

    struct Clipped {
        int32_t srcY, srcH, drawY;
    };
    struct Case {
        const char* what;
        int32_t offset;
        int16_t first, last;
        std::vector<Clipped> visible;  // items first..last
    } cases[] = {
        {"top of the page", 0, 1, 2, {{0, 20, 10}, {0, 20, 40}}},
        {"one notch down: b cut at the top, c at the bottom", 36, 2, 3, {{6, 14, 10}, {0, 16, 54}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.offset > 0) ScrollOneNotch(view);
        EXPECT_EQ(view.ScrollOffset(), c.offset);
        ASSERT_EQ(view.FirstVisible(), c.first);
        ASSERT_EQ(view.LastVisible(), c.last);
        for (int16_t i = c.first; i <= c.last; ++i) {
            const ListViewItem& item = view.Items()[static_cast<size_t>(i)];
            const Clipped& want = c.visible[static_cast<size_t>(i - c.first)];
            EXPECT_EQ(item.SrcY, want.srcY) << i;
            EXPECT_EQ(item.SrcH, want.srcH) << i;
            EXPECT_EQ(item.DrawY, want.drawY) << i;
        }
    }
}

// Scrolled one notch, with a label on b in its lower right corner.
TEST_F(ListViewTest, ScrolledViewMatchesItsReference) {
    UI_clsListView view;
    Make(view);
    ASSERT_EQ(view.SetItemText("b", "7", 0, 99, 10, static_cast<int32_t>(0xFFFFFF00u)), 0);
    const ListViewItem& label = view.Labels()[2];
    EXPECT_EQ(label.Left, 30 + 20 - 5 - 1);  // the given Top is not used
    EXPECT_EQ(label.Top, 30 + 20 - 10 - 2);
    ScrollOneNotch(view);
    Paint([&] { EXPECT_EQ(view.Render(), 0); });
    EXPECT_TRUE(MatchesListsReference("list_view_scrolled", 0));
}

TEST_F(ListViewTest, PointerResultsAndRetValue) {
    UI_clsListView view;
    Make(view);
    view.Render();
    UI_clsToolTip& tip = view.Tip();
    struct Step {
        const char* what;
        int32_t x, y;
        bool down, click;
        int32_t result;
        const char* ret;
        bool tip;
    } steps[] = {
        {"hover a", 25, 20, false, false, listview::kHover, "", true},
        {"press a", 25, 20, true, false, listview::kPressed, "a", false},
        {"click b", 50, 50, false, true, listview::kClick, "b", false},
        {"a's left edge is not on a", 15, 20, false, false, listview::kNothing, "b", false},
        {"the page between items keeps RetValue", 90, 15, true, false, listview::kNothing, "b", false},
        {"the view's outer corner is inside", 126, 70, false, false, listview::kNothing, "b", false},
        {"leaving the view empties RetValue", 127, 70, false, false, listview::kNothing, "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Frame(view, s.x, s.y, s.down, s.click), s.result);
        EXPECT_EQ(view.RetValue, s.ret);
        EXPECT_EQ(tip.Visible, s.tip);
    }
    Frame(view, 25, 20);
    EXPECT_EQ(tip.text(), "tip a");
    EXPECT_EQ(tip.Left(), 10 + 5 + 20);  // beside the item's right edge
    EXPECT_EQ(tip.Top(), 10);
}

// Near the scene's right and bottom edges the tooltip moves left by its width
// + 30 and up to end at the scene's bottom (728).
TEST_F(ListViewTest, TheTooltipStaysInsideTheScene) {
    struct Case {
        const char* what;
        int32_t left, top;
        bool movedLeft, movedUp;
    } cases[] = {
        {"in the open", 100, 100, false, false},
        {"at the right edge", 950, 100, true, false},
        {"at the bottom edge", 100, 700, false, true},
        {"in the corner", 950, 700, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_clsListView view;
        Make(view, c.left, c.top);
        view.Render();
        ASSERT_EQ(Frame(view, c.left + 40, c.top + 40), listview::kHover);  // over b
        const UI_clsToolTip& tip = view.Tip();
        ASSERT_GT(tip.Width(), 0);
        ASSERT_GT(tip.Height(), 0);
        const float x = static_cast<float>(c.left + 30 + 20), y = static_cast<float>(c.top + 30);
        EXPECT_EQ(tip.Left(), c.movedLeft ? x - tip.Width() - 30 : x);
        EXPECT_EQ(tip.Top(), c.movedUp ? 728 - tip.Height() : y);
    }
}

// Resting on an item with its tooltip showing lays the tip out once.
TEST_F(ListViewTest, AFrameWithoutChangesAllocatesNothing) {
    UI_clsListView view;
    Make(view);
    view.SetItemText("a", "label", 0, 0, 10, -1);
    auto frame = [&] {
        Frame(view, 25, 20);
        view.Render();
    };
    frame();  // laid out
    frame();  // the tooltip appears
    ASSERT_TRUE(view.Tip().Visible);
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST_F(ListViewTest, KeysLabelsAndClear) {
    UI_clsListView view;
    Make(view);
    view.AddItemEx(Solid(4, 4, 0xFFFFFFFFu), "a", "second a", 0, 130, 4, 4, 0);
    EXPECT_EQ(view.FindIndex("a"), 1);
    EXPECT_EQ(view.FindIndex("none"), 0);
    view.SetItemState("a", 7);
    EXPECT_EQ(view.GetItemState("a"), 7);
    EXPECT_EQ(view.Items()[4].State, 0);
    EXPECT_EQ(view.SetItemState("none", 3), 0);
    EXPECT_EQ(view.GetItemTexture("none"), nullptr);

    view.SetItemText("a", "x", 12, 3, 10, 0);
    EXPECT_EQ(view.Labels()[1].Left, 12);
    EXPECT_EQ(view.Labels()[1].Top, 3);
    EXPECT_TRUE(view.Labels()[1].Tex.Texture);
    view.SetItemTextureEx("c", Solid(8, 8, 0xFF000000u), 0, -1, 8, 0, 5);
    EXPECT_EQ(view.Items()[3].Left, 60);  // only values above 0 replace
    EXPECT_EQ(view.Items()[3].Width, 8);
    EXPECT_EQ(view.Items()[3].Height, 20);
    EXPECT_FALSE(view.LayoutValid());

    view.Clear();
    EXPECT_FALSE(view.Labels()[1].Tex.Texture);
    EXPECT_EQ(view.Labels()[1].Text, "x");
    EXPECT_EQ(view.Items()[1].ToolTipText, "");
    view.Render();
    EXPECT_EQ(Frame(view, 25, 20, false, true), listview::kClick);  // still clickable
    EXPECT_EQ(view.RetValue, "a");
}

// Delete drops the items the visible range named; the view stays usable.
TEST_F(ListViewTest, UseAfterDeleteStaysInsideTheTables) {
    UI_clsListView view;
    Make(view);
    view.Render();
    ASSERT_EQ(view.LastVisible(), 2);
    EXPECT_EQ(view.Delete(), 0);
    EXPECT_EQ(view.Items().size(), 1u);
    EXPECT_EQ(view.MouseIn(25, 20, false, true), listview::kNothing);
    Paint([&] { EXPECT_EQ(view.Render(), 0); });
    EXPECT_EQ(UIDevice->ReadPixel(25, 20), kBlack);

    view.AddItemEx(Solid(20, 20, 0xFFE04040u), "n", "", 5, 0, 20, 20, static_cast<int32_t>(0xFFFFFFFFu));
    view.Render();
    EXPECT_EQ(view.MouseIn(25, 20, true, false), listview::kPressed);
    EXPECT_EQ(view.RetValue, "n");
}
