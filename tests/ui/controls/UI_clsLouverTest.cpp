// The announcement banner under a fake clock: the fade phases and their
// alphas, the scroll queue (groups before the ring, the highest slot first,
// full groups and ring, dropped groups), 50-character pieces and their clip
// rectangles, and the Push box rising, holding, fading in 21 steps and hiding.
//
// Sections: Fade | Srcoll | Push
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsLouver.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

std::string Group(const std::string& g, const std::string& text) { return g + std::string(1, '\0') + text; }

// A banner at (4, 4), 40 x 20, with its frame, under a fake clock, inside a render pass.
class LouverTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        objUIInit.BeginRender();
        banner.Create(4, 4, 40, 20, true);
    }
    void TearDown() override {
        objUIInit.EndRender();
        ControlFixture::TearDown();
    }

    // The sprite draws of one Render call.
    std::vector<SpriteDrawCall> Draws() {
        ScopedDeviceCallLog log;
        banner.Render(false);
        return log.Log.SpriteDraws;
    }

    // Shows strips until the banner hides, each moved out at once by a large
    // speed; returns the texts rendered for them.
    std::vector<std::string> StripsUntilHidden() {
        banner.Srcoll(1000);
        glyphs_->Texts.clear();
        for (int i = 0; i < 50 && banner.Visible; ++i) {
            banner.Render(false);
            clock->Advance(10);
        }
        return glyphs_->Texts;
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scopedClock{clock};
    UI_clsLouver banner;
};

}  // namespace

// ---- Fade ----------------------------------------------------------------------------------------

TEST_F(LouverTest, FadeInHoldAndFadeOutThenHide) {
    banner.Fade(200, 1000, 1500);
    banner.OpenLouver("abcd");  // 32 x 16 at size 16
    struct Step {
        int advance;
        int alpha;  // of the text drawn; -1: nothing drawn
        int state;
    } steps[] = {
        {0, 0, 1},      {100, 127, 1},   // 255 / 200 x 100, just below 127.5 in double precision
        {100, 255, 2},  {1499, 255, 2},  // the hold counts from the end of the fade-in
        {1, 255, 3},    {250, 191, 3},   // (1 - 250 / 1000) x 255
        {750, -1, 0},   {10, -1, 0},     // hidden, and nothing moves any more
    };
    for (const Step& s : steps) {
        clock->Advance(s.advance);
        const std::vector<SpriteDrawCall> draws = Draws();
        SCOPED_TRACE(s.advance);
        EXPECT_EQ(banner.State(), s.state);
        EXPECT_EQ(banner.Visible, s.state != 0);
        if (s.alpha < 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].Color >> 24, static_cast<uint32_t>(s.alpha));
        EXPECT_EQ(draws[0].Translation.x, 4 + (40 - 32) / 2);
        EXPECT_EQ(draws[0].Translation.y, 4 + (20 - 16) / 2);
    }
}

TEST_F(LouverTest, NewFadeMessageReplacesTheCurrentOneAndZeroTimesSkipPhases) {
    banner.Fade(100, 100, 1000);
    banner.OpenLouver("old");
    clock->Advance(150);
    banner.Render(false);
    ASSERT_EQ(banner.State(), 2);
    std::weak_ptr<Direct3DTexture8> old = banner.Pieces()[0].Texture;
    banner.OpenLouver("");  // nothing
    EXPECT_EQ(banner.State(), 2);
    banner.OpenLouver("new");
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(banner.State(), 1);
    EXPECT_EQ(Draws()[0].Color >> 24, 0u);  // fading in again from the start

    UI_clsLouver quick;
    quick.Create(0, 0, 40, 20, false);
    quick.Fade(0, 0, 0);
    quick.OpenLouver("x");
    ScopedDeviceCallLog log;
    quick.Render(false);  // opaque at once, now holding
    quick.Render(false);  // the hold ends
    EXPECT_EQ(quick.State(), 3);
    quick.Render(false);  // fading out ends at its first call
    EXPECT_FALSE(quick.Visible);
    ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);
    EXPECT_EQ(log.Log.SpriteDraws[0].Color, 0xFFFFFFFFu);
}

// ---- Srcoll ---------------------------------------------------------------------------------------

TEST_F(LouverTest, GroupNoticesComeFirstHighestSlotFirst) {
    banner.OpenLouver("plain");
    banner.OpenLouver(Group("3", "g3"));
    banner.OpenLouver(Group("5", "g5"));
    banner.OpenLouver(Group("3", "g3b"));
    EXPECT_EQ(banner.GroupSlots()[30], "g3");
    EXPECT_EQ(banner.GroupSlots()[31], "g3b");
    EXPECT_EQ(banner.GroupCount(), 3);
    EXPECT_EQ(StripsUntilHidden(), (std::vector<std::string>{"g5", "g3b", "g3", "plain"}));
    EXPECT_FALSE(banner.Visible);
    EXPECT_EQ(banner.GroupCount(), 0);
}

TEST_F(LouverTest, FullGroupsAndRingOverwriteTheirFirstSlot) {
    for (int i = 1; i <= 11; ++i) banner.OpenLouver(Group("3", 'n' + std::to_string(i)));
    EXPECT_EQ(banner.GroupSlots()[30], "n11");  // the eleventh replaced slot 31
    EXPECT_EQ(banner.GroupSlots()[39], "n10");
    EXPECT_EQ(banner.GroupCount(), 11);

    UI_clsLouver ring;
    ring.Create(0, 0, 40, 20, false);
    for (int i = 1; i <= 101; ++i) ring.OpenLouver('m' + std::to_string(i));
    EXPECT_EQ(ring.Ring()[0], "m101");  // the first notice is lost
    EXPECT_EQ(ring.Ring()[1], "m2");
    EXPECT_EQ(ring.RingWrite(), 1);
}

TEST_F(LouverTest, GroupOutsideZeroToNineIsDropped) {
    const std::string nul(1, '\0');
    for (const std::string& notice :
         {Group("12", "a"), Group("-1", "b"), Group("99999999999999999999", "c"), Group("1e400", "d"), "-1" + nul}) {
        banner.OpenLouver(notice);
        EXPECT_TRUE(banner.Visible);
        EXPECT_EQ(banner.State(), 0);  // an idle banner only shows its frame
    }
    for (const std::string& slot : banner.GroupSlots()) EXPECT_EQ(slot, "");
    EXPECT_EQ(banner.GroupCount(), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(banner.Visible);

    // Numbers before the text are read like the runtime reads them.
    banner.OpenLouver(Group(" 7x", "seven"));
    EXPECT_EQ(banner.GroupSlots()[70], "seven");
}

TEST_F(LouverTest, LongNoticeScrollsAsPiecesClippedToTheBanner) {
    banner.Srcoll(30);
    banner.OpenLouver(std::string(101, 'a'));
    banner.Render(false);  // the strip is built at the right edge
    ASSERT_EQ(banner.Pieces().size(), 4u);
    const int widths[] = {400, 400, 8};  // 50, 50 and 1 characters of 8 pixels
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(banner.Pieces()[static_cast<size_t>(i + 1)].Width, widths[i]);
        EXPECT_EQ(banner.Pieces()[static_cast<size_t>(i + 1)].X, 40 + 400 * i);
    }
    EXPECT_EQ(banner.StripY(), 2);

    struct Clip {
        long left, right;  // source columns
        float x;           // drawn at
    };
    auto clips = [&] {
        std::vector<Clip> out;
        for (const SpriteDrawCall& d : Draws()) out.push_back({d.Src.left, d.Src.right, d.Translation.x});
        return out;
    };
    clock->Advance(10);
    std::vector<Clip> c = clips();  // moved 30: the first piece from x 10, 30 columns
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].left, 0);
    EXPECT_EQ(c[0].right, 30);
    EXPECT_EQ(c[0].x, 4 + 10);
    clips();  // too soon: no move
    for (int k = 2; k <= 14; ++k) {
        clock->Advance(10);
        c = clips();
    }
    // At -380 the first piece shows its last 20 columns, the second its first 20.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].left, 380);
    EXPECT_EQ(c[0].right, 400);
    EXPECT_EQ(c[0].x, 4);
    EXPECT_EQ(c[1].left, 0);
    EXPECT_EQ(c[1].right, 20);
    EXPECT_EQ(c[1].x, 4 + 20);
    for (const SpriteDrawCall& d : Draws()) EXPECT_EQ(d.Translation.y, 4 + 2);
}

TEST_F(LouverTest, LoopingBannerRepeatsItsRingMessageAndIgnoresGroups) {
    banner.IsLoop = true;
    banner.OpenLouver("again");
    banner.OpenLouver(Group("2", "group"));
    banner.Srcoll(1000);
    for (int i = 0; i < 4; ++i) {
        banner.Render(false);
        clock->Advance(10);
    }
    EXPECT_EQ(glyphs_->Texts, (std::vector<std::string>{"again", "again", "again", "again"}));
    EXPECT_EQ(banner.GroupSlots()[20], "group");
    EXPECT_TRUE(banner.Visible);
}

// ---- Push -------------------------------------------------------------------------------------------

TEST_F(LouverTest, PushRisesHoldsFadesInTwentyOneStepsAndHides) {
    banner.Top(30);
    banner.Push(1000);
    banner.OpenLouver("hi");
    EXPECT_EQ(banner.PushLabel().caption(), "hi<n>");

    // Rising: one step per 30 ms, each a pixel longer than the one before.
    std::vector<int> offsets;
    for (int i = 0; i < 5; ++i) {
        clock->Advance(30);
        banner.Render(false);
        offsets.push_back(banner.PushOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int>{-2, -5, -9, -14, -20}));  // clamped to -Height
    EXPECT_EQ(banner.State(), 2);
    EXPECT_EQ(banner.FrameVertices()[0].Y, 30 - 20);
    EXPECT_EQ(banner.PushLabel().Top(), 30 - 20 + 10);

    clock->Advance(999);
    banner.Render(false);
    EXPECT_EQ(banner.State(), 2);
    // Hidden, nothing advances.
    banner.Visible = false;
    clock->Advance(5000);
    banner.Render(false);
    EXPECT_EQ(banner.State(), 2);
    banner.Visible = true;
    banner.Render(false);
    ASSERT_EQ(banner.State(), 3);

    // The first fade step follows at once (the hold did not restart the clock).
    int steps = 0;
    for (; steps < 30 && banner.State() == 3; ++steps) {
        banner.Render(false);
        clock->Advance(100);
        if (banner.State() == 3) {
            EXPECT_EQ(banner.PushLabel().Alpha(), banner.EdgeAlpha());
        }
    }
    EXPECT_EQ(steps, 22);
    EXPECT_EQ(banner.BackAlpha(), 45);
    EXPECT_EQ(banner.EdgeAlpha(), 3);
    EXPECT_FALSE(banner.Visible);
}
