// The animation: the frame clock with its catch-up rule, looping and the end
// of a run, the source rectangle of each kind of source, the engine particle
// calls with the device states put back, hit tests, the end picture's caption,
// copies, and runs whose numbers cannot be drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "support/EngineSupport.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsFont.h"

namespace {

// The solid colour of the test sheets; the file test also checks that a pixel without the colour
// key keeps this value after loading.
constexpr uint32_t kSheet = 0xFF3060C0u;

// Counts occurrences by restarting each search one character past the last hit, so overlapping
// matches count too ("aa" in "aaa" gives 2); used below to require exactly one "ErrMsg:" entry in
// the error log.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class AnimationTest : public ControlFixture {
protected:
    // The fake clock, starting at 5000 ms, is installed before any animation is made, so
    // StartAnimation and every step read test time; the engine call log is cleared so
    // particle-call checks see only this test's calls.
    void SetUp() override {
        ControlFixture::SetUp();
        platform::Clock::Install(clock_);
        engine::ClearCallLog();
    }
    void TearDown() override {
        // The clock is uninstalled before the base teardown clears the log folder, skin and
        // resource tables.
        platform::Clock::Install(nullptr);
        ControlFixture::TearDown();
    }

    // A started 256 x 128 sheet of 64 x 64 cells (4 a row) at (5, 6).
    void Sheet(UI_clsAnimation& a, int16_t frames, int16_t speed = 100, bool loop = false) {
        // With 64 x 64 cells a 256 x 128 sheet holds 4 cells a row in 2 rows; speed is the frame
        // time in milliseconds, as the clock test shows one step per 100 ms.
        a.CreateSpriteEx(Solid(256, 128, kSheet), 64, 64, 256, 128, frames, speed);
        a.Left(5);
        a.Top(6);
        a.IsLoop = loop;
        a.StartAnimation();
    }

    // One frame of the animation; the sprite draws it made.
    static std::vector<SpriteDrawCall> Show(UI_clsAnimation& a) {
        // The recording lasts only for this scope; only sprite draws are returned, so an empty
        // vector means the animation drew nothing this frame.
        ScopedDeviceCallLog log;
        DrawFrame([&] { a.ShowAnimation(); });
        return log.Log.SpriteDraws;
    }

    std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>(5000);
};

}  // namespace

// ---- the frame clock ------------------------------------------------------------------------------

TEST_F(AnimationTest, FrameClockCatchesUpByWholeFrameTimes) {
    // start defaults to the fixture clock's 5000; the last case starts 50 ms short of 2^32, so its
    // 100 ms crosses the point where a 32-bit millisecond count would wrap.
    struct Case {
        int64_t elapsed;
        int32_t frame;  // from frame 1
        bool stepped;
        int64_t start = 5000;
    } cases[] = {
        {99, 1, false},
        {100, 2, true},
        {250, 3, true},     // 2.5 frame times: two
        {350, 5, true},     // 3.5: four
        {150000, 2, true},  // 1500 frame times count as one
        {100, 2, true, (int64_t{1} << 32) - 50},  // past where a 32-bit clock wraps
    };
    // Each case builds a new 30-frame animation at speed 100, so the count of steps is elapsed /
    // 100, rounded down, except the very long gap, which counts as one step.
    for (const Case& k : cases) {
        clock_->Set(k.start);
        UI_clsAnimation a;
        Sheet(a, 30);
        // When no step is taken (99 ms) the step time stays at the start; after any step it equals
        // the current clock, not start plus whole frame times.
        const int64_t started = a.LastStepTime();
        clock_->Advance(k.elapsed);
        Show(a);
        EXPECT_EQ(a.CurFrame(), k.frame) << k.elapsed;
        EXPECT_EQ(a.LastStepTime(), k.stepped ? clock_->Millis() : started) << k.elapsed;
    }
}

TEST_F(AnimationTest, RunsLoopOrEndOnce) {
    UI_clsAnimation looping;
    Sheet(looping, 4, 100, true);
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        clock_->Advance(100);
        Show(looping);
        seen.push_back(looping.CurFrame());
    }
    // Four looping frames starting at 1: steps give 2, 3, then wrap to 0 and go on to 1, 2.
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 0, 1, 2}));
    EXPECT_FALSE(looping.IsOver);

    // Frames 1..3, the last for one frame time; the next step ends the run and hides it.
    UI_clsAnimation once;
    // A non-looping run of 4 frames shows 2 and 3 on two steps; the third step ends it, resetting
    // CurFrame to 0 and hiding it so the next frame draws nothing.
    Sheet(once, 4);
    for (int32_t frame : {2, 3}) {
        clock_->Advance(100);
        EXPECT_EQ(Show(once).size(), 1u);
        EXPECT_EQ(once.CurFrame(), frame);
    }
    clock_->Advance(100);
    Show(once);
    EXPECT_TRUE(once.IsOver);
    EXPECT_FALSE(once.Visible());
    EXPECT_EQ(once.CurFrame(), 0);
    EXPECT_TRUE(Show(once).empty());

    // With an end picture it stays shown, drawing that picture while over.
    UI_clsAnimation ending;
    // Two frames: the single step from frame 1 ends the run; the end picture is drawn at its own
    // (15, 16), not at the control's (5, 6), on every later frame.
    Sheet(ending, 2);
    TexturePtr end = Solid(20, 10, 0xFFFF0000u);
    ending.LoadTextureEx(end, 15, 16, 20, 10);
    clock_->Advance(100);
    Show(ending);
    EXPECT_TRUE(ending.IsOver);
    EXPECT_TRUE(ending.Visible());
    for (int i = 0; i < 2; ++i) {
        const auto draws = Show(ending);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].Texture, end);
        EXPECT_EQ(draws[0].Translation.x, 15);
        EXPECT_EQ(draws[0].Translation.y, 16);
    }
    // Restarting clears IsOver.
    ending.StartAnimation();
    EXPECT_FALSE(ending.IsOver);
}

TEST_F(AnimationTest, PauseHiddenAndRenderFlagOff) {
    UI_clsAnimation a;
    Sheet(a, 10);
    // While paused nothing is drawn and the frame stays at 1, yet the hit test still reports Over
    // for (10, 10), inside (5, 6) to (69, 70).
    a.Pause(true);
    clock_->Advance(500);
    EXPECT_TRUE(Show(a).empty());
    EXPECT_EQ(a.CurFrame(), 1);
    EXPECT_EQ(a.MouseIn(10, 10), kAnimationOver);
    a.Pause(false);  // the paused time is not caught up
    clock_->Advance(100);
    Show(a);
    EXPECT_EQ(a.CurFrame(), 2);

    // With the render flag off nothing is drawn and nothing is hit, but the clock runs.
    UIRenderFlag = 0;
    clock_->Advance(200);
    EXPECT_TRUE(Show(a).empty());
    EXPECT_EQ(a.CurFrame(), 4);
    EXPECT_EQ(a.MouseIn(10, 10, true), kAnimationOutside);
    UIRenderFlag = -1;

    // A created but unstarted sheet from a texture waits for StartAnimation.
    UI_clsAnimation waiting;
    // Creating from a texture alone leaves the sheet undrawn until StartAnimation.
    waiting.CreateSpriteEx(Solid(64, 64, kSheet), 64, 64, 64, 64, 1, 100);
    EXPECT_TRUE(Show(waiting).empty());
    waiting.StartAnimation();
    EXPECT_EQ(Show(waiting).size(), 1u);
}

// (A particle effect's frame is left out: the engine stand-in writes every
// particle call to its call log.)
TEST_F(AnimationTest, RunningFramesAllocateNothing) {
    UI_clsAnimation sheet;
    Sheet(sheet, 8, 100, true);
    auto frame = [&] {
        clock_->Advance(100);  // a step every frame
        DrawFrame([&] {
            sheet.MouseIn(10, 10);
            sheet.ShowAnimation();
        });
    };
    // The first frame is left uncounted so any one-time allocation happens before the measured
    // second frame; two steps from frame 1 leave frame 3.
    frame();
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(sheet.CurFrame(), 3);
}

// ---- sources --------------------------------------------------------------------------------------

TEST_F(AnimationTest, SourceRectangleOfEachKind) {
    // Resource sheets are looked up by index in ResTextures, so index 2 must exist; the fixture's
    // teardown resets the tables.
    ResTextures.assign(3, TextureInfo{});
    ResTextures[2].Texture = Solid(256, 128, kSheet);
    const std::vector<TexturePtr> frames{Solid(30, 20, 1), Solid(30, 20, 2), Solid(30, 20, 3)};
    struct Case {
        const char* what;
        std::function<void(UI_clsAnimation&)> make;
        int16_t start;
        RECT src;
        float x, y;
    } cases[] = {
        {"own sheet, frame 5 in the second row", [&](UI_clsAnimation& a) { Sheet(a, 8); }, 5, {64, 64, 128, 128}, 5, 6},
        {"own sheet clipped to its left 16 pixels",
         [&](UI_clsAnimation& a) {
             Sheet(a, 8);
             // On an own sheet DrawWidth keeps the cell's left 16 pixels: right = 64 + 16 = 80.
             a.DrawWidth(16);
         },
         5, {64, 64, 80, 128}, 5, 6},
        {"own sheet clip window moved in",
         [&](UI_clsAnimation& a) {
             Sheet(a, 8);
             // Frame 2 is the cell at x 128; the window (10, 4, 20, 30) gives 138 to 158 across
             // and 4 to 34 down, and the draw moves in by the same 10 and 4: (15, 10).
             a.SetDrawRect(10, 4, 20, 30);
         },
         2, {138, 4, 158, 34}, 15, 10},
        {"single own frame keeps frame 0",
         [&](UI_clsAnimation& a) { Sheet(a, 1); }, 5, {0, 0, 64, 64}, 5, 6},
        {"resource sheet: DrawWidth cut off the right",
         [&](UI_clsAnimation& a) {
             // On a resource sheet DrawWidth 16 trims 16 from the right instead: 128 - 16 = 112.
             a.CreateSpriteUI(2, 64, 64, 256, 128, 8, 100);
             a.Left(5);
             a.Top(6);
             a.DrawWidth(16);
         },
         5, {64, 64, 112, 128}, 5, 6},
        {"resource sheet: DrawX cut off the left, drawn at Left",
         [&](UI_clsAnimation& a) {
             a.CreateSpriteUI(2, 64, 64, 256, 128, 8, 100);
             // DrawX 8 moves the source left edge to 64 + 8 = 72 while the draw stays at Left, (0,
             // 0).
             a.DrawX(8);
         },
         1, {72, 0, 128, 64}, 0, 0},
        {"engine picture, frame 2 at its own offset",
         [&](UI_clsAnimation& a) {
             // Frame 2 is drawn at (5 + 2, 6 + 4) = (7, 10), the third entries of the first two
             // lists added to Left and Top, with the whole 30 x 20 texture as source.
             a.CreateSpriteJE(3, 100, frames, {0, 1, 2}, {0, 3, 4}, {30, 30, 30}, {20, 20, 20});
             a.Left(5);
             a.Top(6);
         },
         2, {0, 0, 30, 20}, 7, 10},
    };
    for (const Case& k : cases) {
        UI_clsAnimation a;
        k.make(a);
        a.StartAnimation(k.start);
        const auto draws = Show(a);
        ASSERT_EQ(draws.size(), 1u) << k.what;
        EXPECT_EQ(draws[0].Src.left, k.src.left) << k.what;
        EXPECT_EQ(draws[0].Src.top, k.src.top) << k.what;
        EXPECT_EQ(draws[0].Src.right, k.src.right) << k.what;
        EXPECT_EQ(draws[0].Src.bottom, k.src.bottom) << k.what;
        EXPECT_EQ(draws[0].Translation.x, k.x) << k.what;
        EXPECT_EQ(draws[0].Translation.y, k.y) << k.what;
    }
}

TEST_F(AnimationTest, SheetFrameDrawnOnTheTarget) {
    // A 2 x 1 sheet: left cell red, right cell green; frame 1 shows green.
    TexturePtr sheet = Solid(40, 20, 0xFFFF0000u);
    // Paints the right 20 x 20 cell green, so frame 1 of this 2-cell sheet is the green one.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) sheet->MutablePixels()[static_cast<size_t>(y * 40 + x)] = 0xFF00FF00u;
    UI_clsAnimation a;
    a.CreateSpriteEx(sheet, 20, 20, 40, 20, 2, 100);
    a.Left(10);
    a.Top(12);
    a.StartAnimation(1);
    Show(a);
    control_test::Frame want(kSide, kSide, kBlack);
    want.Fill(10, 12, 20, 20, 0xFF00FF00u);
    // Tolerance 0: exactly the 20 x 20 green square at (10, 12) over black, nothing else.
    EXPECT_TRUE(control_test::FrameIs(want));
}

TEST_F(AnimationTest, DeleteLeavesOnlyResourceSheetsDrawing) {
    ResTextures.assign(3, TextureInfo{});
    ResTextures[2].Texture = Solid(64, 64, kSheet);
    UI_clsAnimation resource, own;
    resource.CreateSpriteUI(2, 64, 64, 64, 64, 1, 100);
    resource.StartAnimation();
    Sheet(own, 1);
    // After Delete the resource sheet, whose texture the table holds, still draws; the animation's
    // own sheet draws nothing.
    resource.Delete();
    own.Delete();
    EXPECT_EQ(Show(resource).size(), 1u);
    EXPECT_TRUE(Show(own).empty());
}

// ---- particle effects -----------------------------------------------------------------------------

TEST_F(AnimationTest, ParticleCallsInOrderAndDeviceStatesPutBack) {
    UI_clsAnimation a;
    // Creating adds the effect and places it at (10, 20); Left(15) moves it to (15, 20), and the
    // repeated Left(15) must not add another move call.
    a.CreateParticleEffect(7, 10, 20);
    const int32_t h = a.hParticleID();
    ASSERT_NE(h, 0);
    const std::string hs = std::to_string(h);
    a.Left(15);
    a.Left(15);  // unchanged: no move
    ScopedDeviceCallLog log;
    objUIInit.BeginRender();
    // Cleared after BeginRender so restored holds only the device calls ShowAnimation made while
    // rendering the effect.
    log.Log.Calls.clear();
    a.ShowAnimation();
    const std::vector<std::string> restored = log.Log.Calls;
    objUIInit.EndRender();
    // Creating a second effect deletes the first before adding the new one, as the expected call
    // order shows.
    a.CreateParticleEffect(8, 0, 0);
    const int32_t h2 = a.hParticleID();
    a.Delete();
    EXPECT_EQ(a.hParticleID(), 0);

    std::vector<std::string> calls;
    for (const auto& c : engine::CallLog())
        if (c.Name.find("Particle") != std::string::npos) calls.push_back(c.Text());
    const std::string h2s = std::to_string(h2);
    // The render position 47, 52 is (15 + 32, 20 + 32), the centre of a 64 x 64 area.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "JE_AddScreenParticleEffect(7)", "JE_SetScreenParticleEffectPos(" + hs + ",10,20)",
                         "JE_SetScreenParticleEffectPos(" + hs + ",15,20)",
                         "JE_RenderScreenParticleEffect(" + hs + ",47,52)",  // the centre of 64 x 64
                         "JE_DeleteScreenParticleEffect(" + hs + ")", "JE_AddScreenParticleEffect(8)",
                         "JE_SetScreenParticleEffectPos(" + h2s + ",0,0)",
                         "JE_DeleteScreenParticleEffect(" + h2s + ")"}));
    EXPECT_EQ(restored, (std::vector<std::string>{
                            "SetVertexShader(452)", "SetRenderState(27,-1)", "SetRenderState(19,5)",
                            "SetRenderState(20,6)", "SetTextureStageState(0,5,2)", "SetTextureStageState(0,6,0)",
                            "SetTextureStageState(0,4,4)", "SetTextureStageState(0,2,2)",
                            "SetTextureStageState(0,3,0)", "SetTextureStageState(0,1,4)", "SetRenderState(9,2)"}));
    EXPECT_EQ(engine::LiveParticleEffects(), 0);
}

TEST_F(AnimationTest, NoParticleEffectIsLeftInTheEngine) {
    const int before = engine::LiveParticleEffects();
    {
        UI_clsAnimation a;
        // Each create replaces the previous effect, so three creates leave exactly one more live
        // effect.
        a.CreateParticleEffect(0, 0, 0);  // an id of 0 or below is replaced all the same
        a.CreateParticleEffect(-3, 0, 0);
        a.CreateParticleEffect(5, 0, 0);
        EXPECT_EQ(engine::LiveParticleEffects(), before + 1);
        // The effect's hit area is 64 x 64 from (0, 0) with edges included: 64 is inside, 65
        // outside.
        EXPECT_EQ(a.MouseIn(64, 64), kAnimationOver);
        EXPECT_EQ(a.MouseIn(65, 64), kAnimationOutside);
    }
    // The destructor deletes the effect without an explicit Delete.
    EXPECT_EQ(engine::LiveParticleEffects(), before);  // destroyed without Delete
}

// ---- hit test, end picture, copies ----------------------------------------------------------------

TEST_F(AnimationTest, HitTestCodes) {
    struct Case {
        int32_t x, y;
        bool click, down, dclick, endPicture;
        int32_t code;
        bool over;
    } cases[] = {
        {5, 6, false, false, false, false, kAnimationOver, false},
        {69, 70, false, false, false, false, kAnimationOver, false},  // edges belong to the control
        {70, 70, false, false, false, false, kAnimationOutside, false},
        {30, 30, false, true, false, false, kAnimationHeld, false},
        {30, 30, false, false, true, false, kAnimationDoubleClick, false},
        {30, 30, true, true, false, false, kAnimationClick, false},
        {30, 30, true, false, false, true, kAnimationClick, true},  // a click shows the end picture
    };
    // Every case uses the 64 x 64 sheet at (5, 6); the last one loads an end picture, and a click
    // then also ends the run.
    for (const Case& k : cases) {
        UI_clsAnimation a;
        Sheet(a, 4);
        if (k.endPicture) a.LoadTextureEx(Solid(4, 4, kSheet), 0, 0, 4, 4);
        EXPECT_EQ(a.MouseIn(k.x, k.y, k.click, k.down, k.dclick), k.code) << k.x << "," << k.y;
        EXPECT_EQ(a.IsOver, k.over) << k.x << "," << k.y;
    }
    UI_clsAnimation hidden;
    Sheet(hidden, 4);
    hidden.Visible(false);
    // A hidden control reports Outside even for a click inside its area.
    EXPECT_EQ(hidden.MouseIn(30, 30, true), kAnimationOutside);
}

TEST_F(AnimationTest, ClipAndTooltipRules) {
    UI_clsAnimation a;
    Sheet(a, 4);
    // DrawWidth is capped at the cell width, DrawX is raised to 0, and an empty draw rectangle
    // restores the full 64 x 64 cell.
    a.DrawWidth(500);
    EXPECT_EQ(a.DrawWidth(), 64);
    a.DrawX(-3);
    EXPECT_EQ(a.DrawX(), 0);
    a.SetDrawRect(0, 0, 0, 0);
    EXPECT_EQ(a.DrawWidth(), 64);
    EXPECT_EQ(a.DrawHeight(), 64);
    a.tooltiptext("tip");
    // The tooltip reads empty while a run that ends is playing, and returns once the run loops.
    EXPECT_EQ(a.tooltiptext(), "");  // still playing a run that ends
    a.IsLoop = true;
    EXPECT_EQ(a.tooltiptext(), "tip");
}

TEST_F(AnimationTest, CaptionSitsInsideTheEndPicturesCorner) {
    UI_clsAnimation a;
    Sheet(a, 4);  // at (5, 6)
    a.LoadTextureEx(Solid(40, 30, kSheet), 15, 16, 40, 30);
    a.text("ab");  // fake glyphs: 10 x 10 at size 10
    ASSERT_GE(a.TextFont().Runs().size(), 2u);
    const TextRun& run = a.TextFont().Runs()[1];
    // The caption's second run sits 2 pixels inside the end picture's bottom-right corner: 15 + 40
    // - 10 - 2 = 43 across, 16 + 30 - 10 - 2 = 34 down.
    EXPECT_EQ(run.Left, 15 + 40 - 10 - 2);
    EXPECT_EQ(run.Top, 16 + 30 - 10 - 2);
    a.Left(25);  // the caption moves with the control
    // Moving Left from 5 to 25 shifts the end picture to 35, and the caption follows.
    EXPECT_EQ(a.TextFont().Runs()[1].Left, 35 + 40 - 10 - 2);
}

TEST_F(AnimationTest, ClonesShareTexturesAndStart) {
    const std::vector<TexturePtr> frames{Solid(8, 8, 1), Solid(8, 8, 2)};
    UI_clsAnimation a;
    a.CreateSpriteJE(2, 50, frames, {0, 0}, {0, 0}, {8, 8}, {8, 8});
    a.Left(3);
    a.IsLoop = true;
    // The clone shares the frame textures and starts at frame 1, already playing, with IsLoop and
    // Left copied.
    auto c = a.Clone();
    EXPECT_EQ(c->FrameTextures(), frames);
    EXPECT_EQ(c->CurFrame(), 1);
    EXPECT_TRUE(c->Playing());
    EXPECT_TRUE(c->IsLoop);
    EXPECT_EQ(c->Left(), 3);

    UI_clsAnimation p;
    p.CreateParticleEffect(9, 1, 2);
    // A particle clone gets its own engine handle for the same effect id 9.
    auto pc = p.Clone();
    EXPECT_NE(pc->hParticleID(), 0);
    EXPECT_NE(pc->hParticleID(), p.hParticleID());
    EXPECT_EQ(pc->ParticleID(), 9);
}

// ---- numbers that cannot be drawn -----------------------------------------------------------------

TEST_F(AnimationTest, UnusableRunsShowNothingStepNothingAndLogOnce) {
    ResTextures.assign(3, TextureInfo{});
    const std::vector<TexturePtr> two{Solid(8, 8, 1), Solid(8, 8, 2)};
    struct Case {
        const char* what;
        std::function<void(UI_clsAnimation&)> make;
    } cases[] = {
        {"speed 0", [&](UI_clsAnimation& a) { Sheet(a, 4, 0); }},
        {"sheet narrower than a cell",
         [&](UI_clsAnimation& a) {
             a.CreateSpriteEx(Solid(32, 64, kSheet), 64, 64, 32, 64, 4, 100);
             a.StartAnimation();
         }},
        {"more frames than textures",
         [&](UI_clsAnimation& a) {
             a.CreateSpriteJE(5, 100, two, {0, 0}, {0, 0}, {8, 8}, {8, 8});
             a.StartAnimation(0);
         }},
        {"start frame past the run",
         [&](UI_clsAnimation& a) {
             Sheet(a, 4);
             a.StartAnimation(7);
         }},
        {"negative start frame",
         [&](UI_clsAnimation& a) {
             a.CreateSpriteJE(2, 100, two, {0, 0}, {0, 0}, {8, 8}, {8, 8});
             a.StartAnimation(-1);
         }},
        {"resource index past the table",
         [&](UI_clsAnimation& a) {
             a.CreateSpriteUI(9, 64, 64, 256, 64, 4, 100);
             a.StartAnimation();
         }},
    };
    // The log is cleared per case, so the single "ErrMsg:" counted belongs to this case even after
    // three frames of one second each.
    for (const Case& k : cases) {
        ClearErrorLog();
        UI_clsAnimation a;
        k.make(a);
        const int32_t frame = a.CurFrame();
        for (int i = 0; i < 3; ++i) {
            clock_->Advance(1000);
            EXPECT_NO_THROW(EXPECT_TRUE(Show(a).empty()) << k.what) << k.what;
        }
        EXPECT_EQ(a.CurFrame(), frame) << k.what;
        EXPECT_FALSE(a.IsOver) << k.what;
        EXPECT_EQ(Count(ErrorLog(), "ErrMsg:"), 1) << k.what << ": " << ErrorLog();
    }
}

TEST_F(AnimationTest, SheetAndEndPictureFromFiles) {
    testing_support::TempDir dir;
    const std::string sheet = (dir / "sheet.png").string(), end = (dir / "end.png").string();
    std::vector<uint32_t> px(128 * 64, kSheet);
    // This pixel has the default colour key and must load as 0; the next pixel keeps kSheet.
    px[0] = 0x0FF00000u;  // the default colour key
    ASSERT_TRUE(testing_support::WritePng(sheet, 128, 64, px));
    std::vector<uint32_t> endPx(16 * 8, 0xFFFF0000u);
    endPx[1] = 0xFFFFFFFFu;  // opaque white is keyed out of end pictures
    ASSERT_TRUE(testing_support::WritePng(end, 16, 8, endPx));

    UI_clsAnimation a;
    a.CreateSprite(sheet, 5, 6, 64, 64, 128, 64, 2, 100);
    ASSERT_TRUE(a.SheetTexture());
    EXPECT_EQ(a.SheetTexture()->Pixels()[0], 0u);
    EXPECT_EQ(a.SheetTexture()->Pixels()[1], kSheet);
    EXPECT_EQ(a.Picture, sheet);
    // CreateSprite from a file starts at frame 1 but does not play until Visible is written or the
    // run is started.
    EXPECT_EQ(a.CurFrame(), 1);
    EXPECT_FALSE(a.Playing());  // shown once Visible is written or the run started
    a.Visible(true);
    EXPECT_EQ(Show(a).size(), 1u);

    a.LoadTexture(end, 9, 10, 16, 8);
    ASSERT_TRUE(a.EndTexture());
    EXPECT_EQ(a.EndTexture()->Pixels()[1], 0u);
    // ShowPicture draws the end picture at its own x 9, in place of the sheet.
    a.ShowPicture();
    const auto draws = Show(a);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Texture, a.EndTexture());
    EXPECT_EQ(draws[0].Translation.x, 9);

    // A file that cannot be loaded: the old sheet is gone already.
    EXPECT_ANY_THROW(a.CreateSprite((dir / "none.png").string(), 0, 0, 64, 64, 128, 64, 2, 100));
    EXPECT_FALSE(a.SheetTexture());
}
