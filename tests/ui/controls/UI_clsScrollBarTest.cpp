// The scroll bar: sizes from skin styles, files and bitmaps; thumb placement
// by the property lets; arrow auto-repeat, wheel, track click and thumb drag
// with their results; part faces; whole-bar drawing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlSkin.h"
#include "support/EngineSupport.h"
#include "support/FrameCompare.h"
#include "support/TempDir.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modSkin.h"

using control_test::Frame;
using control_test::FrameIs;
using control_test::SetPiece;
using scrollbar::Part;
using scrollbar::PartState;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Distinct opaque colour of piece k of Button style i.
uint32_t PieceColour(int i, int k) {
    return 0xFF000000u | static_cast<uint32_t>(i * 30) << 16 | static_cast<uint32_t>(k * 60 + 20) << 8 | 0x90u;
}

// Skin "S", Button styles (width x height of every piece):
//   1 Up, 2 Down 16 x 16, pieces 0..3;  3 Roll 16 x 20;  4 Slot 16 x 10;
//   5 Narrow 12 x 20;  6 Roll30 16 x 30;  7 Bare 16 x 16, piece 0 only;
//   8 and 9 both "Twin", 16 x 8 and 16 x 12;  10 Wide 28 x 16.
class ScrollBarTest : public ToolkitFixture {
protected:
    // Builds the skin every test uses, on a 128 x 120 offscreen device. An unnamed empty skin is
    // pushed first, so "S" sits at index 1, which Face reads, and the table order fixes each
    // style's number, 1 to 10.
    void SetUp() override {
        ToolkitFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(128, 120);
        UISprite = UID3DX->CreateSprite(UIDevice);
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        struct StyleDef {
            const char* name;
            int w, h, pieces;
        } defs[] = {{"Up", 16, 16, 4},     {"Down", 16, 16, 4},   {"Roll", 16, 20, 4}, {"Slot", 16, 10, 4},
                    {"Narrow", 12, 20, 4}, {"Roll30", 16, 30, 4}, {"Bare", 16, 16, 1}, {"Twin", 16, 8, 4},
                    {"Twin", 16, 12, 4},   {"Wide", 28, 16, 4}};
        // Style i takes table entry i - 1. Each piece gets its own colour, so a drawn pixel shows
        // which style and piece produced it.
        for (int i = 1; i <= 10; ++i) {
            const StyleDef& d = defs[i - 1];
            skin.Buttons[i].Name = d.name;
            for (int k = 0; k < d.pieces; ++k) SetPiece(skin.Buttons[i], k, d.w, d.h, PieceColour(i, k));
        }
    }
    // The skin is unloaded before the base teardown runs.
    void TearDown() override {
        UnLoadSkin();
        ToolkitFixture::TearDown();
    }

    static const TexturePtr& Face(int style, int piece) { return Skins[1].Buttons[style].Texture[piece]; }

    // The bar of the worked examples: arrows 16 x 16, thumb 16 x 20, at (0, 0),
    // 200 long (travel 148), Max 10.
    static void Make(UI_clsScrollBar& bar, int16_t style, int16_t value, const char* roll = "Roll") {
        bar.CreateFromSkin("S", "Up", "Down", roll, "Slot", style);
        bar.Left(0);
        bar.Top(0);
        // Style 0 is vertical, so its length is the height; style 1 sets the width instead. With
        // the 16 x 20 thumb the vertical travel is 200 - 16 - 16 - 20 = 148, so Value v puts the
        // thumb at 16 + 14.8 v.
        if (style == 0)
            bar.Height(200);
        else
            bar.Width(200);
        // Max is set before Value, because Value is lowered to Max when it is above it.
        bar.Max(10);
        bar.Value(value);
    }

    // Leaves a pending notch at (30, 50). A bar that takes the notch zeroes WheelX and WheelY,
    // which the wheel test reads. towardsUser raises Value.
    void Wheel(bool towardsUser) {
        UIState.WheelX = 30;
        UIState.WheelY = 50;
        UIState.WheelWay = towardsUser;
    }
};

}  // namespace

// ---- creation and placement ------------------------------------------------------------------

TEST_F(ScrollBarTest, SizeComesFromThePartsOfEachCreation) {
    testing_support::TempDir dir;
    // Writes a solid black PNG of the given size and returns its path for Create.
    auto png = [&](const std::string& name, int w, int h) {
        const auto file = dir / name;
        EXPECT_TRUE(testing_support::WritePng(file, w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), kBlack)));
        return file.string();
    };
    const std::string up = png("up.png", 16, 16), down = png("down.png", 16, 16), mid = png("mid.png", 16, 30),
                      slot = png("slot.png", 16, 10);
    auto a = skin_test::Solid(16, 16, kBlack), b = skin_test::Solid(16, 16, kBlack),
         c = skin_test::Solid(16, 30, kBlack), d = skin_test::Solid(16, 10, kBlack);

    struct Case {
        const char* how;
        std::function<void(UI_clsScrollBar&)> create;
        int width, height;
        float track, thumb;  // travel and thumb position (the skin leaves both to the length let)
    } cases[] = {
        {"skin, vertical", [](UI_clsScrollBar& s) { s.CreateFromSkin("S", "Up", "Down", "Roll30", "Slot", 0); }, 16,
         92, 0, 0},
        {"skin, horizontal", [](UI_clsScrollBar& s) { s.CreateFromSkin("S", "Up", "Down", "Roll30", "Slot", 1); },
         64, 16, 0, 0},
        // Along a horizontal bar made from images the parts' heights are added.
        {"files, vertical", [&](UI_clsScrollBar& s) { s.Create(up, down, mid, slot, 0); }, 16, 92, 30, 46},
        {"files, horizontal", [&](UI_clsScrollBar& s) { s.Create(up, down, mid, slot, 1); }, 92, 16, 44, 60},
        {"bitmaps, vertical", [&](UI_clsScrollBar& s) { s.CreateEx(a.Get(), b.Get(), c.Get(), d.Get(), 0); }, 16,
         92, 30, 46},
    };
    // Each length is the two arrows plus twice the thumb's length along the bar. Vertically that
    // is 16 + 16 + 30 + 30 = 92, which leaves travel 92 - 62 = 30 and, at Value 10 of Max 10, a
    // thumb at 16 + 30 = 46. The horizontal file bar takes its length, 92, from heights, but its
    // travel from the 16 width: 92 - 48 = 44, thumb 60.
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        k.create(bar);
        EXPECT_EQ(bar.Width(), k.width) << k.how;
        EXPECT_EQ(bar.Height(), k.height) << k.how;
        EXPECT_FLOAT_EQ(bar.TrackLength(), k.track) << k.how;
        EXPECT_FLOAT_EQ(bar.ThumbPos(), k.thumb) << k.how;
        EXPECT_EQ(bar.Value(), 10) << k.how;
        EXPECT_EQ(bar.Max(), 10) << k.how;
        EXPECT_TRUE(bar.Visible()) << k.how;
    }
}

// Styles 8 and 9 share the name Twin, and the bar gets style 9's 12-high thumb and its piece-0
// texture. A skin name that differs only in case finds nothing, which leaves the parts without
// textures and the bar 0 high.
TEST_F(ScrollBarTest, SkinLookupTakesTheLastStyleOfANameAndRecordsTheNames) {
    UI_clsScrollBar bar;
    bar.CreateFromSkin("S", "Up", "Down", "Twin", "Slot");
    EXPECT_EQ(bar.PartInfo(Part::kThumb).Height, 12);
    EXPECT_EQ(bar.PartInfo(Part::kThumb).Texture, Face(9, 0));
    EXPECT_EQ(bar.ScrollBarName(), "Up|Down|Twin|Slot");
    EXPECT_EQ(bar.SkinName(), "S");

    UI_clsScrollBar none;
    none.CreateFromSkin("s", "Up", "Down", "Roll", "Slot");  // names are compared exactly
    EXPECT_FALSE(none.PartInfo(Part::kUpArrow).Texture);
    EXPECT_EQ(none.Height(), 0);
}

// Every case starts from Make's bar at Value 10 and Top 0. The vertical thumb is at Top + 16 + 148
// x Value / Max, and a value below 0 puts it at the track's start. The horizontal travel is 200 -
// 16 - 16 - 16 = 152, because the thumb is 16 wide, and it is not clamped: Value -3 gives 16 -
// 45.6 = -29.6.
TEST_F(ScrollBarTest, LetsPlaceTheThumbAndClampTheirValues) {
    struct Case {
        const char* what;
        int16_t style;
        std::function<void(UI_clsScrollBar&)> act;
        int16_t value, max;
        float thumb;
    } cases[] = {
        {"value 0 at the top", 0, [](UI_clsScrollBar& s) { s.Value(0); }, 0, 10, 16},
        {"value 5 in the middle", 0, [](UI_clsScrollBar& s) { s.Value(5); }, 5, 10, 90},
        {"value 10 at the end", 0, [](UI_clsScrollBar& s) { s.Value(10); }, 10, 10, 164},
        {"negative value kept, thumb clamped", 0, [](UI_clsScrollBar& s) { s.Value(-3); }, -3, 10, 16},
        {"value above max lowered", 0, [](UI_clsScrollBar& s) { s.Value(50); }, 10, 10, 164},
        {"max 0 becomes 1", 0, [](UI_clsScrollBar& s) { s.Max(0); }, 1, 1, 164},
        {"negative max becomes 1", 0, [](UI_clsScrollBar& s) { s.Max(-32768); }, 1, 1, 164},
        {"smaller max lowers value", 0, [](UI_clsScrollBar& s) { s.Max(5); }, 5, 5, 164},
        {"16-bit max and value", 0, [](UI_clsScrollBar& s) { s.Max(32767); s.Value(32767); }, 32767, 32767, 164},
        {"16-bit low value", 0, [](UI_clsScrollBar& s) { s.Value(-32768); }, -32768, 10, 16},
        {"moving down carries the thumb", 0, [](UI_clsScrollBar& s) { s.Value(5); s.Top(10); }, 5, 10, 100},
        // The length let measures the travel's start with the thumb's height.
        {"length let from the thumb's height", 0, [](UI_clsScrollBar& s) { s.Value(0); s.Height(300); }, 0, 10,
         20},
        {"horizontal value 5", 1, [](UI_clsScrollBar& s) { s.Value(5); }, 5, 10, 92},
        {"horizontal negative value before the track", 1, [](UI_clsScrollBar& s) { s.Value(-3); }, -3, 10, -29.6f},
        {"horizontal moved sideways", 1, [](UI_clsScrollBar& s) { s.Value(5); s.Left(7); }, 5, 10, 99},
    };
    // A Max below 1 becomes 1 and pulls Value down with it, so 10 becomes 1 and the thumb sits at
    // the end, 16 + 148 = 164.
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        Make(bar, k.style, 10);
        k.act(bar);
        EXPECT_EQ(bar.Value(), k.value) << k.what;
        EXPECT_EQ(bar.Max(), k.max) << k.what;
        EXPECT_NEAR(bar.ThumbPos(), k.thumb, 1e-3) << k.what;
    }
}

// Height(50) is raised to 60. A vertical bar ignores a new width and a style change after
// creation. The wheel step keeps 5 and 10 but stores 1 for both 15 and -2.
TEST_F(ScrollBarTest, LengthAndStepLets) {
    UI_clsScrollBar v;
    Make(v, 0, 5);
    v.Height(50);
    EXPECT_EQ(v.Height(), 60);
    v.Width(300);
    EXPECT_EQ(v.Width(), 16);
    v.Style(1);
    EXPECT_EQ(v.Style(), 0);

    const struct {
        int16_t let, stored;
    } wheel[] = {{15, 1}, {-2, 1}, {5, 5}, {10, 10}};
    for (const auto& w : wheel) {
        v.WheelValue(w.let);
        EXPECT_EQ(v.WheelValue(), w.stored) << w.let;
    }
}

// ---- pointer and wheel -------------------------------------------------------------------------

TEST_F(ScrollBarTest, HeldArrowStepsAtThePressThenAfterTenCallsEverySecondCall) {
    // The down arrow is held. The press steps at once, calls 2 to 10 wait, and from call 11 every
    // second call steps, giving ten 1s, then 2, 2, 3, 3. Every call returns 0 even when Value
    // changes.
    UI_clsScrollBar bar;
    Make(bar, 0, 0);
    const int16_t expected[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3};
    for (size_t call = 0; call < std::size(expected); ++call) {
        EXPECT_EQ(bar.MouseIn(8, 190, false, true), 0) << "call " << call + 1;
        EXPECT_EQ(bar.Value(), expected[call]) << "call " << call + 1;
    }
    EXPECT_EQ(bar.PartStateOf(Part::kDownArrow), PartState::Pressed);
    // Released over the arrow: the count starts again, so the next press steps at once.
    bar.MouseIn(8, 190, false, false);
    bar.MouseIn(8, 190, false, true);
    EXPECT_EQ(bar.Value(), 4);
    // The up arrow steps back the same way.
    bar.MouseIn(8, 8, false, false);
    bar.MouseIn(8, 8, false, true);
    EXPECT_EQ(bar.Value(), 3);
    // Value 3 of 10 places the thumb 44.4 into the 148 travel, at 60.4.
    EXPECT_NEAR(bar.ThumbPos(), 16 + 148 * 3 / 10.0, 1e-3);
}

// 30000 + 30000 does not fit in int16_t, so the step stops at 32767. That is also Max, so the
// thumb reaches the end, 164.
TEST_F(ScrollBarTest, ArrowStepsSaturateAtTheSixteenBitLimit) {
    UI_clsScrollBar bar;
    Make(bar, 0, 0);
    bar.Max(32767);
    bar.Value(30000);
    bar.ChangePerClick = 30000;
    bar.MouseIn(8, 190, false, true);
    EXPECT_EQ(bar.Value(), 32767);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 164);
}

// WheelValue 3 is the step per notch. MouseIn returns 1 when the notch moves the bar or an
// overshoot is corrected. It returns 0 over an arrow, when nothing moves, or when the notch is
// refused. A refused notch, with MouseWheel off or on a horizontal bar, keeps its coordinates for
// another control.
TEST_F(ScrollBarTest, WheelNotchMovesAVerticalBarTheOwnerAllows) {
    struct Case {
        const char* what;
        int16_t style;
        bool allowed, towardsUser;
        int16_t value;
        int32_t x, y;
        int16_t after, result;
        bool taken;
    } cases[] = {
        {"up by the step", 0, true, false, 5, 8, 150, 2, 1, true},
        {"past the top, corrected at the end", 0, true, false, 2, 8, 150, 0, 1, true},
        {"past the end, corrected", 0, true, true, 9, 8, 150, 10, 1, true},
        {"over an arrow the call ends with 0", 0, true, false, 5, 8, 8, 2, 0, true},
        {"not allowed: left for another bar", 0, false, false, 5, 8, 150, 5, 0, false},
        {"at the top: taken, nothing moves", 0, true, false, 0, 8, 150, 0, 0, true},
        {"horizontal bars take no wheel", 1, true, false, 5, 100, 5, 5, 0, false},
    };
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        Make(bar, k.style, k.value);
        bar.WheelValue(3);
        bar.MouseWheel = k.allowed;
        Wheel(k.towardsUser);
        EXPECT_EQ(bar.MouseIn(k.x, k.y, false, false), k.result) << k.what;
        EXPECT_EQ(bar.Value(), k.after) << k.what;
        EXPECT_EQ(UIState.WheelY == 0, k.taken) << k.what;
        EXPECT_EQ(UIState.WheelX == 0, k.taken) << k.what;
    }
}

// A track click centres the thumb on the pointer. y 100 less half of 20 gives 90, and Value rounds
// 4.73 to 5. Horizontally, x 100 less half the 16 width gives 92. At y 20 the centred top, 10,
// lies before the track and is moved to 16 with Value 0. The click returns 1 and leaves the track
// hovered.
TEST_F(ScrollBarTest, TrackClickCentresTheThumbOnThePointer) {
    struct Case {
        int16_t style;
        int32_t x, y;
        float thumb;
        int16_t value;
    } cases[] = {
        // (90 - 0 - 20) x 10 / 148 = 4.73: the thumb's own height again.
        {0, 8, 100, 90, 5},
        {1, 100, 5, 92, 5},
        // Near the low end: the thumb goes to the track's start and Value to 0.
        {0, 8, 20, 16, 0},
    };
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        Make(bar, k.style, 10);
        EXPECT_EQ(bar.MouseIn(k.x, k.y, true, false), 1) << k.style << " " << k.y;
        EXPECT_FLOAT_EQ(bar.ThumbPos(), k.thumb) << k.style << " " << k.y;
        EXPECT_EQ(bar.Value(), k.value) << k.style << " " << k.y;
        EXPECT_EQ(bar.PartStateOf(Part::kTrack), PartState::Hover);
    }
}

// The pointer's offset from the thumb's top at the press is kept. Pressed at 95 with the thumb at
// 90, a pointer at 115 puts the top at 110 and Value at (110 - 20) x 10 / 148 = 6.08, so 6. The
// thumb stops at 16 and at 164, or 168 = 16 + 152 horizontally. The press returns 0, each move
// that shifts the thumb returns 1, and the release returns 0.
TEST_F(ScrollBarTest, DraggedThumbFollowsThePointerPastBothEnds) {
    struct Step {
        int32_t x, y;
        bool down;
        float thumb;
        int16_t value, result;
    };
    struct Case {
        int16_t style;
        std::vector<Step> steps;
    } cases[] = {
        {0,
         {
             {8, 95, true, 90, 5, 0},    // pressed 5 below the thumb's top
             {8, 115, true, 110, 6, 1},  // 20 down: (110 - 20) x 10 / 148
             {8, 400, true, 164, 10, 1},
             {8, -300, true, 16, 0, 1},
             {8, -300, false, 16, 0, 0},  // released
             {8, 100, false, 16, 0, 0},   // moving without the button drags nothing
         }},
        {1,
         {
             {97, 5, true, 92, 5, 0},
             {400, 5, true, 168, 10, 1},  // 25 from the position, brought back to Max at the end
             {-300, 5, true, 16, 0, 1},
             {-300, 5, false, 16, 0, 0},
         }},
    };
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        Make(bar, k.style, 5);
        for (size_t i = 0; i < k.steps.size(); ++i) {
            const Step& s = k.steps[i];
            EXPECT_EQ(bar.MouseIn(s.x, s.y, false, s.down), s.result) << k.style << " step " << i;
            EXPECT_FLOAT_EQ(bar.ThumbPos(), s.thumb) << k.style << " step " << i;
            EXPECT_EQ(bar.Value(), s.value) << k.style << " step " << i;
        }
    }
}

// The drag leaves the hold flag set, so a horizontal arrow under the dragging
// pointer waits out the repeat delay before its first step.
TEST_F(ScrollBarTest, ADragOverAnArrowStepsOnlyOnAHorizontalBar) {
    UI_clsScrollBar v, h;
    Make(v, 0, 5);
    Make(h, 1, 5);
    v.MouseIn(8, 95, false, true);
    h.MouseIn(97, 5, false, true);
    // Both bars grab their thumbs, then hold the pointer on the down arrow. The vertical bar
    // neither steps nor moves its thumb, while the horizontal one steps on call 11.
    for (int call = 1; call <= 11; ++call) {
        EXPECT_EQ(v.MouseIn(8, 190, false, true), 0);
        EXPECT_EQ(h.MouseIn(195, 5, false, true), 0);
        EXPECT_EQ(h.Value(), call < 11 ? 5 : 6) << call;
    }
    EXPECT_EQ(v.Value(), 5);
    EXPECT_FLOAT_EQ(v.ThumbPos(), 90);
}

// A Value below 0 set by the owner is kept until the next MouseIn. That call raises it to 0 and
// returns 1 even with the pointer away from the bar, and the call after it has nothing to correct.
TEST_F(ScrollBarTest, OwnersOutOfRangeValueIsCorrectedWithResultOne) {
    UI_clsScrollBar bar;
    Make(bar, 0, 5);
    bar.Value(-3);
    EXPECT_EQ(bar.MouseIn(100, 100, false, false), 1);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.MouseIn(100, 100, false, false), 0);
}

TEST_F(ScrollBarTest, HiddenOffOrEmptyBarsIgnoreThePointer) {
    struct Case {
        const char* what;
        std::function<void(UI_clsScrollBar&)> set;
    } cases[] = {
        {"hidden", [](UI_clsScrollBar& s) { s.Visible(false); }},
        {"render flag off", [](UI_clsScrollBar&) { UIRenderFlag = 0; }},
    };
    for (const Case& k : cases) {
        UI_clsScrollBar bar;
        Make(bar, 0, 5);
        k.set(bar);
        EXPECT_EQ(bar.MouseIn(8, 100, true, false), 0) << k.what;
        EXPECT_EQ(bar.Value(), 5) << k.what;
        EXPECT_EQ(bar.PartStateOf(Part::kUpArrow), PartState::Away) << k.what;
        // UIRenderFlag is shared, so it is set back to -1 before the next case and the later
        // tests.
        UIRenderFlag = -1;
    }
    // A bar that was never created returns 0 even for a click with the button held.
    UI_clsScrollBar fresh;
    EXPECT_EQ(fresh.MouseIn(0, 0, true, true), 0);
}

// A bar no longer than its arrows and thumb has no travel: dragging and track
// clicks leave Value alone instead of dividing by zero.
TEST_F(ScrollBarTest, BarWithoutTravelKeepsItsValue) {
    UI_clsScrollBar bar;
    // Wide makes the thumb 28 long, so a width of 60 = 16 + 16 + 28 leaves no travel. Both the
    // press on the thumb at x 20 and the drag return 0.
    bar.CreateFromSkin("S", "Up", "Down", "Wide", "Slot", 1);
    bar.Width(60);
    bar.Value(5);
    ASSERT_FLOAT_EQ(bar.TrackLength(), 0);
    EXPECT_EQ(bar.MouseIn(20, 5, false, true), 0);
    EXPECT_EQ(bar.MouseIn(40, 5, false, true), 0);
    EXPECT_EQ(bar.Value(), 5);
}

// ---- faces -----------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, PartsShowTheFaceOfTheirState) {
    UI_clsScrollBar bar;
    Make(bar, 0, 10);
    // Value 10 puts the thumb at the end, 164, so y 100 is on the track.
    const float thumbTop = bar.ThumbPos();
    struct Step {
        const char* what;
        int32_t x, y;
        bool down;
        PartState up, dn, thumb, track;
    } steps[] = {
        {"outside", 40, 100, false, PartState::Away, PartState::Away, PartState::Normal, PartState::Normal},
        {"on the track", 8, 100, false, PartState::Normal, PartState::Normal, PartState::Normal, PartState::Hover},
        {"track held", 8, 100, true, PartState::Normal, PartState::Normal, PartState::Normal, PartState::Pressed},
        {"on the up arrow", 8, 8, false, PartState::Hover, PartState::Normal, PartState::Normal, PartState::Pressed},
        {"up arrow held", 8, 8, true, PartState::Pressed, PartState::Normal, PartState::Normal, PartState::Pressed},
        {"on the thumb", 8, static_cast<int32_t>(thumbTop) - 5, false, PartState::Normal, PartState::Normal,
         PartState::Hover, PartState::Normal},
        {"outside again", 40, 100, false, PartState::Away, PartState::Away, PartState::Normal, PartState::Normal},
    };
    // Indexed by a PartState's numeric value. Part p uses style p + 1, because Up, Down, Roll and
    // Slot are styles 1 to 4.
    const int piece[] = {0, 3, 2, 1};  // face piece of each state
    // The track stays Pressed after its button is released until the pointer reaches the thumb.
    // Leaving the bar turns the arrows Away and returns thumb and track to Normal.
    for (const Step& s : steps) {
        bar.MouseIn(s.x, s.y, false, s.down);
        const PartState want[4] = {s.up, s.dn, s.thumb, s.track};
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(bar.PartStateOf(static_cast<Part>(p)), want[p]) << s.what << " part " << p;
            EXPECT_EQ(bar.PartInfo(static_cast<Part>(p)).Texture,
                      Face(p + 1, piece[static_cast<int>(want[p])]))
                << s.what << " part " << p;
        }
    }
}

TEST_F(ScrollBarTest, MissingPiecesKeepThePartsFace) {
    UI_clsScrollBar bar;
    // Bare has only piece 0, so the up arrow's state stays Normal and its texture never changes
    // once piece 0 is shown.
    bar.CreateFromSkin("S", "Bare", "Down", "Roll", "Slot");
    bar.Height(200);
    bar.Value(5);
    EXPECT_FALSE(bar.PartInfo(Part::kUpArrow).Texture);  // no away piece: no face yet
    bar.MouseIn(8, 100, false, false);
    EXPECT_EQ(bar.PartInfo(Part::kUpArrow).Texture, Face(7, 0));
    bar.MouseIn(8, 8, false, false);  // no hover piece
    EXPECT_EQ(bar.PartStateOf(Part::kUpArrow), PartState::Normal);
    bar.MouseIn(40, 100, false, false);  // no away piece: piece 0 stays
    EXPECT_EQ(bar.PartInfo(Part::kUpArrow).Texture, Face(7, 0));

    auto a = skin_test::Solid(16, 16, kBlack), b = skin_test::Solid(16, 16, kBlack),
         c = skin_test::Solid(16, 20, kBlack), d = skin_test::Solid(16, 10, kBlack);
    UI_clsScrollBar plain;
    // A bar made from bitmaps has one face per part. Pressing the up arrow keeps that texture and
    // the Normal state, yet still steps Value from its initial 10 to 9.
    plain.CreateEx(a.Get(), b.Get(), c.Get(), d.Get(), 0);
    plain.Height(200);
    const TexturePtr up = plain.PartInfo(Part::kUpArrow).Texture;
    plain.MouseIn(8, 8, false, true);
    EXPECT_EQ(plain.PartInfo(Part::kUpArrow).Texture, up);
    EXPECT_EQ(plain.PartStateOf(Part::kUpArrow), PartState::Normal);
    EXPECT_EQ(plain.Value(), 9);  // values still work
}

// ---- drawing -------------------------------------------------------------------------------------------

TEST_F(ScrollBarTest, RendersTrackArrowsAndCentredThumb) {
    UI_clsScrollBar v, h;
    v.CreateFromSkin("S", "Up", "Down", "Narrow", "Slot", 0);
    v.Left(10);
    v.Top(5);
    v.Height(100);
    v.Value(5);  // travel 48: thumb at 5 + 16 + 24
    h.CreateFromSkin("S", "Up", "Down", "Narrow", "Slot", 1);
    h.Left(30);
    h.Top(30);
    h.Width(90);
    h.Value(5);  // travel 46: thumb at 30 + 16 + 23

    auto frame = [&] {
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        objUIInit.BeginRender();
        v.Render();
        h.Render();
        objUIInit.EndRender();
    };
    frame();
    // The arrows start with their away face (piece 1); track and thumb piece 0.
    Frame want(128, 120, kBlack);
    // Later fills overwrite earlier ones, so the track is filled first. The 12-wide thumb is
    // centred at 10 + 2, and the down arrow ends the bar at 5 + 100 - 16 = 89.
    want.Fill(10, 5, 16, 100, PieceColour(4, 0))
        .Fill(10, 5, 16, 16, PieceColour(1, 1))
        .Fill(10, 89, 16, 16, PieceColour(2, 1))
        .Fill(12, 45, 12, 20, PieceColour(5, 0));
    // Across the 10-high horizontal track at y 30, the 16-high arrows sit at 27 and the 20-high
    // thumb at 25, both centred. The down arrow starts at 30 + 90 - 16 = 104.
    want.Fill(30, 30, 90, 10, PieceColour(4, 0))
        .Fill(30, 27, 16, 16, PieceColour(1, 1))
        .Fill(104, 27, 16, 16, PieceColour(2, 1))
        .Fill(69, 25, 12, 20, PieceColour(5, 0));
    EXPECT_TRUE(FrameIs(want));

    // A hidden bar and a deleted one both draw nothing.
    v.Visible(false);
    h.Delete();
    frame();
    EXPECT_TRUE(FrameIs(Frame(128, 120, kBlack)));
}

// Faces in use: the vertical bar with the pointer on its up arrow, the
// horizontal one with its thumb held; the whole frame against its reference.
TEST_F(ScrollBarTest, HoveredAndHeldFacesMatchTheirReference) {
    UI_clsScrollBar v, h;
    v.CreateFromSkin("S", "Up", "Down", "Narrow", "Slot", 0);
    v.Left(10);
    v.Top(5);
    v.Height(100);
    v.Value(3);
    h.CreateFromSkin("S", "Up", "Down", "Narrow", "Slot", 1);
    h.Left(30);
    h.Top(30);
    h.Width(90);
    h.Value(7);
    // The pointer rests on the vertical bar's up arrow without the button. The horizontal thumb is
    // pressed 4 into it and then dragged 10 to the left before drawing.
    v.MouseIn(18, 10, false, false);
    const int32_t thumbX = static_cast<int32_t>(h.ThumbPos()) + 4;
    h.MouseIn(thumbX, 32, false, true);
    h.MouseIn(thumbX - 10, 32, false, true);

    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
    objUIInit.BeginRender();
    v.Render();
    h.Render();
    objUIInit.EndRender();
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/controls/references/scroll_bars.png", 0));
}

TEST_F(ScrollBarTest, SteadyFrameAllocatesNothing) {
    UI_clsScrollBar bar;
    Make(bar, 0, 5);
    auto frame = [&] {
        objUIInit.BeginRender();
        bar.MouseIn(8, 150, false, false);
        bar.Render();
        objUIInit.EndRender();
    };
    // Three frames warm up, hovering the track at y 150, below the thumb at 90..110. Only the
    // fourth frame is counted.
    for (int i = 0; i < 3; ++i) frame();
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}
