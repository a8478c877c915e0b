// The rhythm game under a fake clock and a fixed random source: runs laid out
// from the configuration file (and laid out again when they end), the goal
// window, key judging with grades, combo penalties and result batches,
// sequences that cannot be laid out, the combo and judgement pictures, and
// the rainbow row.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/controls/UI_clsMiniGame.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/UI_DeviceRecorder.h"

namespace {

constexpr int16_t kUp = 38, kLeft = 37, kDown = 40, kRight = 39;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

// The game's pictures: panel 2 (400 x 40), goal 3 (80 x 40), arrows 12 to 15
// (20 x 20), and the fixed pictures at sizes that make positions readable.
struct Size {
    int w, h;
};
Size PictureSize(int n) {
    switch (n) {
        case 1: return {90, 90};
        case 2: return {400, 40};
        case 3: return {80, 40};
        case 6: return {10, 10};
        case 33: return {630, 90};
        case 49: return {400, 700};
        case 50: return {40, 40};
        case 60: return {10, 12};
        default: break;
    }
    if (n >= 12 && n <= 15) return {20, 20};
    if (n == 51) return {20, 20};
    if (n >= 61 && n <= 70) return {8, 12};
    return {8, 8};
}

std::vector<std::string> Fields(const std::string& batch) { return text::Split(batch, std::string(1, '\0')); }

// A game built at (500, 100) from a configuration whose music 3 has speed 2
// and times 100;200;300: the goal lies at 780, its window takes arrows from
// x 760 to 860, and the arrow row is at y 110.
class MiniGameTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        std::vector<TexturePtr> textures(71);
        std::vector<int32_t> widths(71), heights(71);
        for (int n = 1; n <= 70; ++n) {
            const Size s = PictureSize(n);
            textures[n] = Solid(s.w, s.h, 0xFF000000u | static_cast<uint32_t>(n));
            widths[n] = s.w;
            heights[n] = s.h;
        }
        LoadResFromTexture(textures, widths, heights);
        std::ofstream(ini()) << "[RES]\nPANEL=2\nGOAL=3\nUP=12\nLEFT=13\nDOWN=14\nRIGHT=15\n"
                                "[3]\nSPEED=2\nTIME=100;200;300\n[4]\nSPEED=2\nTIME=100;x;300\n";
        objUIInit.BeginRender();
        game.Create(ini(), 500, 100);
    }
    void TearDown() override {
        objUIInit.EndRender();
        ControlFixture::TearDown();
    }

    std::string ini() const { return (dir_ / "game.ini").string(); }

    // The pictures (ResTextures indexes) drawn by one Render call.
    std::vector<int> Drawn(bool lostDevice = false) {
        ScopedDeviceCallLog log;
        game.Render(lostDevice);
        std::vector<int> out;
        for (const SpriteDrawCall& d : log.Log.SpriteDraws) {
            int index = -1;
            for (size_t n = 1; n < ResTextures.size(); ++n)
                if (ResTextures[n].Texture == d.Texture) index = static_cast<int>(n);
            out.push_back(index);
        }
        lastDraws_ = log.Log.SpriteDraws;
        return out;
    }

    // Arrow 0 of a run of three up arrows moved into the window at x by one movement step.
    void UpArrowAt(int x) {
        game.PlayEx(3, {0, 1, 1, 1});
        game.Arrows[0].X = x - 2;
        clock->Advance(5);
        game.Render(true);
        ASSERT_EQ(game.GoalArrow, 1);
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scopedClock{clock};
    testing_support::TempDir dir_;
    UI_clsMiniGame game;
    std::vector<SpriteDrawCall> lastDraws_;
};

}  // namespace

// ---- set-up and runs -----------------------------------------------------------------------------

TEST_F(MiniGameTest, CreatePlacesGoalRowAndEffectFromTheConfiguration) {
    EXPECT_EQ(game.ResIds[0], 2);
    EXPECT_EQ(game.ResIds[5], 15);
    EXPECT_EQ(game.RowY, 110);
    EXPECT_EQ(game.GoalWidth, 80);
    EXPECT_EQ(game.GoalX, 780);  // 500 + 400 - 1.5 x 80
    EXPECT_EQ(game.Width, 400);
    EXPECT_EQ(game.Height, 40);
    EXPECT_EQ(game.HitEffect().Left(), 780);  // (90 - 630 / 7) / 2 beside the goal
    EXPECT_EQ(game.HitEffect().Top(), 100);

    game.MoveTo(100, 20);  // arrow mode: the effect keeps its left
    EXPECT_EQ(game.GoalX, 380);
    EXPECT_EQ(game.RowY, 30);
    EXPECT_EQ(game.HitEffect().Left(), 780);
    EXPECT_EQ(game.HitEffect().Top(), 20 + (40 - 90) / 2);  // centred on the panel's height
}

TEST_F(MiniGameTest, MissingConfigurationIsReportedAndBuildsNothing) {
    auto box = std::make_shared<platform::FakeMessageBox>();
    platform::ScopedService<platform::MessageBox> scopedBox(box);
    UI_clsMiniGame other;
    const std::string path = (dir_ / "none.ini").string();
    other.Create(path, 10, 10);
    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(box->Texts[0].Text, "配置文件：" + path + "不存在!");
    EXPECT_EQ(box->Texts[0].Title, "Lumvex");
    EXPECT_EQ(other.IniPath, path);
    EXPECT_EQ(other.ResIds[0], 0);
    EXPECT_EQ(other.Left, 0);
    EXPECT_EQ(other.GoalX, 0);
    EXPECT_EQ(other.Width, 0);
}

TEST_F(MiniGameTest, PlayLaysArrowsOutLeftwardsAndTheRunStartsAgainWithTheSameDirections) {
    // 3 x r rounded, halves to even: 0.1 -> 0, 0.5 -> 2 (1.5), 0.9 -> 3.
    platform::ScopedService<platform::Random> random(std::make_shared<platform::FakeRandom>(
        std::initializer_list<double>{0.1, 0.5, 0.9}));
    game.Play(3);
    ASSERT_EQ(game.LastIndex, 2);
    const struct {
        int x, startX, kind;
    } expected[] = {{500, 0, 2}, {420, 420, 4}, {300, 300, 5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.Arrows[i].X, expected[i].x);
        EXPECT_EQ(game.Arrows[i].StartX, expected[i].startX);
        EXPECT_EQ(game.Arrows[i].Kind, expected[i].kind);
        EXPECT_EQ(game.Arrows[i].Width, 20);
        EXPECT_EQ(static_cast<uint32_t>(game.Arrows[i].Colour), kWhite);
    }
    EXPECT_TRUE(game.Visible);

    // 40 pixels every 100 ms, nothing pressed. While two arrows stand in the
    // window the later one is the arrow at the goal, so only the last arrow
    // is seen to pass; it ends the run, which is laid out again.
    int step = 0;
    for (; step < 40; ++step) {
        clock->Advance(100);
        game.Render(false);
        if (game.Arrows[0].X == 500) break;
    }
    ASSERT_LT(step, 40) << "the run never started again";
    EXPECT_EQ(game.PendingResults, std::string("3\0" "0", 3));
    EXPECT_EQ(game.RainbowState, kWordPassed);
    EXPECT_EQ(game.iComboNum(), -1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.Arrows[i].X, expected[i].x);
        EXPECT_EQ(game.Arrows[i].Kind, expected[i].kind);
        EXPECT_FALSE(game.Arrows[i].Judged);
    }
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(MiniGameTest, PlayExTakesTheGivenDirections) {
    game.PlayEx(3, {0, 1, 4, 2});
    std::vector<int> kinds, xs;
    for (const MiniArrow& a : game.Arrows) {
        kinds.push_back(a.Kind);
        xs.push_back(a.X);
    }
    EXPECT_EQ(kinds, (std::vector<int>{2, 5, 3}));  // up, right, left
    EXPECT_EQ(xs, (std::vector<int>{500, 420, 300}));
}

TEST_F(MiniGameTest, SequencesThatCannotBeLaidOutShowNothingAndLogOneLine) {
    const struct Case {
        const char* name;
        int16_t music;
        std::vector<int16_t> arrowhead;
    } cases[] = {
        {"direction 5", 3, {0, 1, 5, 2}},
        {"direction -2", 3, {0, -2, 1, 2}},
        {"more arrows than times", 3, {0, 1, 2, 3, 4}},
        {"a time that is no number", 4, {0, 1, 2, 3}},  // "x" reads as 0: laid out
        {"no arrows", 3, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearErrorLog();
        game.ShowWord = false;
        game.PlayEx(c.music, c.arrowhead);
        const std::string log = ErrorLog();
        if (c.music == 4) {
            EXPECT_TRUE(game.Visible);
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_FALSE(game.Visible);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
        EXPECT_NE(log.find("RestartSequence"), std::string::npos);
        clock->Advance(100);
        EXPECT_EQ(Drawn(), std::vector<int>{});
        EXPECT_EQ(game.CheckKey(kUp), "");  // judged against nothing
    }
    // Directions -1 and 0 show the panel and goal pictures as arrows.
    game.PlayEx(3, {0, -1, 0, 1});
    EXPECT_EQ(game.Arrows[0].Kind, 0);
    EXPECT_EQ(game.Arrows[1].Kind, 1);
    EXPECT_TRUE(game.Visible);
}

TEST_F(MiniGameTest, PlayFailsOnATimeThatIsNoNumberBeforeShowingTheGame) {
    try {
        game.Play(4);
        FAIL() << "no failure";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrTypeMismatch);
    }
    EXPECT_FALSE(game.Visible);
    EXPECT_EQ(game.Arrows[0].X, 500);  // the arrow before it was laid out
}

// ---- judging ---------------------------------------------------------------------------------------

TEST_F(MiniGameTest, KeysAreJudgedAgainstTheArrowInTheGoalWindow) {
    const struct Case {
        const char* name;
        int x;  // arrow 0's left edge (the goal is 80 wide at 780; a centred arrow stands at 810)
        int16_t key;
        int combo;
        int16_t word;
        uint32_t colour;
        bool judged;
        int hitRun;  // from 3
    } cases[] = {
        {"centred", 810, kUp, 6, kWordClose, kWhite, true, 4},
        {"15 early", 795, kUp, 6, kWordClose, kWhite, true, 4},
        {"16 early", 794, kUp, 6, kWordMiddle, kWhite, true, 4},
        {"16 late", 826, kUp, 6, kWordMiddle, kWhite, true, 4},
        {"26 early", 784, kUp, 6, kWordFar, kWhite, true, 4},
        {"26 late", 836, kUp, 6, kWordFar, kWhite, true, 4},
        {"wrong key", 810, kLeft, 4, kWordWrongKey, kGreen, false, 0},
        {"another wrong key", 810, kDown, 4, kWordWrongKey, kGreen, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpArrowAt(c.x);
        game.iComboNum(5);
        game.MissRun = 0;
        game.HitRun = 3;
        game.CheckKey(c.key);
        EXPECT_EQ(game.iComboNum(), c.combo);
        EXPECT_EQ(game.ShownCombo, c.combo);
        EXPECT_EQ(game.RainbowState, c.word);
        EXPECT_TRUE(game.ShowWord);
        EXPECT_EQ(static_cast<uint32_t>(game.Arrows[0].Colour), c.colour);
        EXPECT_EQ(game.Arrows[0].Judged, c.judged);
        EXPECT_EQ(game.HitRun, c.hitRun);
        EXPECT_EQ(game.GoalArrow, 0);
        EXPECT_EQ(game.PendingResults, std::string("1\0", 2) + (c.judged ? "1" : "0"));
        if (c.judged) {
            EXPECT_EQ(game.Arrows[0].X, 0);  // back to where it was laid out
            EXPECT_EQ(game.HitEffect().Left(), c.x - 20);
        }
    }

    // A wrong key leaves the arrow judgeable; an arrow already judged is not judged again.
    UpArrowAt(810);
    game.CheckKey(kRight);
    clock->Advance(5);
    game.Render(true);
    ASSERT_EQ(game.GoalArrow, 1);
    game.CheckKey(kUp);
    EXPECT_TRUE(game.Arrows[0].Judged);
    const int combo = game.iComboNum();
    game.GoalArrow = 1;
    EXPECT_EQ(game.CheckKey(kUp), "");
    EXPECT_EQ(game.iComboNum(), combo);
    EXPECT_EQ(game.GoalArrow, 1);
    // Other keys change nothing.
    game.GoalArrow = 0;
    EXPECT_EQ(game.CheckKey(65), "");
    EXPECT_EQ(game.iComboNum(), combo);
}

TEST_F(MiniGameTest, AnArrowPassingTheWindowIsMissed) {
    UpArrowAt(860);  // the last x with the arrow inside
    game.iComboNum(3);
    clock->Advance(5);
    // Panel and goal; the arrow moved past is not drawn; combo 2 and the judgement picture.
    EXPECT_EQ(Drawn(), (std::vector<int>{2, 3, 60, 62, 8}));
    EXPECT_EQ(game.Arrows[0].X, 862);
    EXPECT_TRUE(game.Arrows[0].Judged);
    EXPECT_EQ(static_cast<uint32_t>(game.Arrows[0].Colour), kRed);
    EXPECT_EQ(game.RainbowState, kWordPassed);
    EXPECT_EQ(game.iComboNum(), 2);
    EXPECT_EQ(game.GoalArrow, 0);
    EXPECT_EQ(game.PendingResults, std::string("1\0" "0", 3));
}

TEST_F(MiniGameTest, MissesLowerTheComboByATenthAboveTenAndNotAfterTheFifthInARow) {
    const struct Case {
        int combo, missRun, after;
    } cases[] = {
        {10, 0, 9}, {25, 0, 23}, {35, 0, 31}, {11, 0, 10}, {35, 4, 31}, {35, 5, 35}, {0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        game.iComboNum(static_cast<int16_t>(c.combo));
        game.MissRun = c.missRun;
        game.GoalArrow = 0;
        game.CheckKey(kUp);  // nothing in the window
        EXPECT_EQ(game.iComboNum(), c.after);
        EXPECT_EQ(game.RainbowState, kWordWrongKey);
    }
    // A combo of -1 shows nothing and is 0 again at the next key, whatever the key.
    EXPECT_EQ(Drawn(), (std::vector<int>{7}));
    game.CheckKey(65);
    EXPECT_EQ(game.iComboNum(), 0);
}

TEST_F(MiniGameTest, ResultsComeBackFiveAtATime) {
    UpArrowAt(810);
    game.iComboNum(20);
    std::vector<std::string> answers;
    answers.push_back(game.CheckKey(kRight));  // wrong key on arrow 1: 18
    clock->Advance(5);
    game.Render(true);
    answers.push_back(game.CheckKey(kUp));  // hit: 19
    for (int i = 0; i < 3; ++i) answers.push_back(game.CheckKey(kDown));  // nothing there: 17, 15, 13
    for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i], "") << i;
    EXPECT_EQ(Fields(answers[4]),
              (std::vector<std::string>{"13;3", "1", "0", "1", "0", "0", "0", std::to_string(clock->Millis())}));
    EXPECT_EQ(game.PendingCount, 0);
    EXPECT_EQ(game.PendingResults, "");
}

// ---- drawing ---------------------------------------------------------------------------------------------

TEST_F(MiniGameTest, ComboDigitsAndJudgementPictureAreDrawnAlsoWhileHidden) {
    game.iComboNum(105);
    game.CheckKey(kUp);  // nothing in the window: 105 - 11
    game.iComboNum(105);
    ASSERT_FALSE(game.Visible);
    EXPECT_EQ(Drawn(), (std::vector<int>{60, 61, 70, 65, 7}));
    std::vector<float> xs;
    for (const SpriteDrawCall& d : lastDraws_) xs.push_back(d.Translation.x);
    // The mark centred over the panel with two digit widths, the digits after half a digit.
    EXPECT_EQ(xs, (std::vector<float>{687, 701, 709, 717, 780}));
    EXPECT_EQ(lastDraws_[0].Translation.y, 100 - 12 - 5);
    EXPECT_EQ(lastDraws_[4].Translation.y, 88);  // 1.2 x the height of picture 6 above the panel

    clock->Advance(2000);
    EXPECT_EQ(Drawn().back(), 7);
    clock->Advance(1);
    EXPECT_EQ(Drawn(), (std::vector<int>{60, 61, 70, 65}));
    EXPECT_EQ(game.RainbowState, kWordNone);
}

TEST_F(MiniGameTest, ArrowsAreCutAtThePanelEdgesAndALostDeviceDrawsOnlyCombo) {
    game.PlayEx(3, {0, 1, 2, 3});
    game.Arrows[0].X = 488;  // 10 pixels left of the panel after the step below
    clock->Advance(5);
    std::vector<int> drawn = Drawn();
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 12}));
    EXPECT_EQ(lastDraws_[1].Translation.y, 100);
    EXPECT_EQ(lastDraws_[2].Src.left, 10);  // 10 pixels cut away
    EXPECT_EQ(lastDraws_[2].Src.right, 20);
    EXPECT_EQ(lastDraws_[2].Translation.x, 500);
    EXPECT_EQ(lastDraws_[2].Translation.y, 110);

    game.iComboNum(2);
    clock->Advance(5);
    EXPECT_EQ(Drawn(true), (std::vector<int>{60, 62}));
    EXPECT_EQ(game.Arrows[0].X, 492);  // still moved
}

TEST_F(MiniGameTest, AFrameOfMovingArrowsAllocatesNothing) {
    game.PlayEx(3, {0, 1, 2, 3});
    game.iComboNum(12);
    game.Render(false);
    clock->Advance(10);
    const long before = AllocationCount();
    for (int i = 0; i < 5; ++i) {
        game.Render(false);
        clock->Advance(10);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

// ---- rainbow mode ------------------------------------------------------------------------------------------

TEST_F(MiniGameTest, RainbowRowGoalAndJudgements) {
    UI_clsMiniGame rainbow;
    rainbow.CreateRainbow(100, 50);
    EXPECT_EQ(rainbow.GoalX, 440);  // 100 + 400 - 1.5 x 40
    EXPECT_EQ(rainbow.Height, 70);
    EXPECT_EQ(rainbow.CurIndex(), 1);
    rainbow.MoveTo(100, 50);
    EXPECT_EQ(rainbow.GoalX, 380);  // three goal widths when moved

    rainbow.CreateRainbow(500, 50);
    rainbow.LoadRainbow({0, 6, 7, 9});
    std::vector<int> values, xs;
    for (size_t i = 1; i < rainbow.RainbowItems.size(); ++i) {
        values.push_back(rainbow.RainbowItems[i].Value);
        xs.push_back(rainbow.RainbowItems[i].X);
        EXPECT_EQ(rainbow.RainbowItems[i].Y, rainbow.RowY);
    }
    EXPECT_EQ(values, (std::vector<int>{56, 57, 59}));
    EXPECT_EQ(xs, (std::vector<int>{480, 420, 360}));
    EXPECT_EQ(rainbow.GoalArrow, -1);
    clock->Advance(30);
    rainbow.Render(true);
    EXPECT_EQ(rainbow.RainbowItems[1].X, 482);  // a pixel per 15 ms

    // An item over the goal (840 to 880) is the one at the goal until it has
    // passed it; past the band (900) it goes round behind the item before it.
    RainbowItem& first = rainbow.RainbowItems[1];
    const int before = rainbow.CurIndex();
    const struct {
        int x, goalArrow;
        bool judged;
    } steps[] = {{835, 1, false}, {880, 0, true}, {905, 0, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        first.X = s.x;
        clock->Advance(15);
        rainbow.Render(true);
        EXPECT_EQ(rainbow.GoalArrow, s.goalArrow);
        EXPECT_EQ(first.Judged, s.judged);
    }
    EXPECT_EQ(rainbow.CurIndex(), (before + 1) % 3);
    EXPECT_EQ(first.X, rainbow.RainbowItems[3].X - 3 * 8);

    for (int hit = 1; hit <= 40; ++hit) {
        rainbow.GoalArrow = 2;
        const std::string text = rainbow.CheckRianBow();
        SCOPED_TRACE(hit);
        EXPECT_EQ(Fields(text), (std::vector<std::string>{"2", "7", std::to_string(clock->Millis())}));
        EXPECT_EQ(rainbow.GoalArrow, -1);
        if (hit % 10 == 0) {
            EXPECT_EQ(rainbow.RainbowState, hit <= 20 ? kWordRainbowTen : kWordRainbowMore);
        }
    }
    EXPECT_EQ(rainbow.iComboNum(), 40);
    rainbow.CurIndex(7);
    EXPECT_EQ(Fields(rainbow.CheckRianBow()), (std::vector<std::string>{"3", "0", std::to_string(clock->Millis())}));
    EXPECT_EQ(rainbow.iComboNum(), 0);
    EXPECT_EQ(rainbow.RainbowState, kWordRainbowMiss);
    EXPECT_EQ(rainbow.CurIndex(), 3);
}
