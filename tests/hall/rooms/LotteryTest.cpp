// The lottery page on a fake session: the page built from the lottery state
// and draw.ini, a whole draw driven by the fake clock, the close button and a
// rebuild during a draw, and the prize messages.
//
// Sections: fixture | the page | the run | a whole draw | interruptions | prize replies
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomCheck.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/Mod_Function.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/richtext/UI_clsLabel.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

using Fields = std::vector<std::string>;

// ---- fixture ------------------------------------------------------------------------------

// Number pictures (2, 12) have 5 frames, frame n being 20 + n pixels wide;
// prize pictures (2, 23) have 4 frames, frame n being 10 + n pixels wide.
class Lottery : public SessionFixture {
protected:
    // The picture root is swapped to the temporary folder before any frames are written and before
    // InitEngine, so every picture the page loads comes from the frames below. The previous root
    // is kept for TearDown to restore.
    void SetUp() override {
        SessionFixture::SetUp();
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot((dir_ / "pic").string());
        // Frame widths stand for frame indexes. Number frames 0 to 4 are 20 to 24 pixels wide, so
        // Shown(10) == 22 means frame 2. Prize frames 0 to 3 are 10 to 13 pixels wide.
        WriteFrames("2/12", 20, 5);
        WriteFrames("2/23", 10, 4);
        // An ASSERT in SetUp stops the setup there, so a failed engine start ends the test before
        // any page is built.
        ASSERT_TRUE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
        EndInitEngine();

        std::filesystem::create_directories(dir_ / "ini");
        strIniDir = (dir_ / "ini").string() + "/";
        strDataDir = (dir_ / "data").string() + "/";
        bTrapError = true;
        // Sound is switched on so that each interface sound reaches the call log, which is what
        // Sounds() reads.
        bSoundOn = 1;
        clsIniFile ini;
        // In ogg.ini the lottery sounds point at spin.ogg and win.ogg. Sounds() tells the two
        // apart only by "win.ogg" in the logged call.
        ini.INIFileName(strIniDir + "ogg.ini");
        ini.WriteIniKey("抽奖", "1", "1");
        ini.WriteIniKey("中奖", "1", "2");
        ini.WriteIniKey("ogg", "1", "\\spin.ogg");
        ini.WriteIniKey("ogg", "2", "\\win.ogg");
        // Slot i holds goods id 100 + i; slot 3 has three parts, slot 4 picture
        // number 0, slot 5 no number, slot 6 a number beyond the frames.
        const char* goods[] = {"金币|1", "银币|3", "a|b|c", "零|0", "坏|x", "大|9", "铜币|2", "铁币|4"};
        // The slot keys goods1 to goods8 follow the slot position, while goods102 and goods103
        // follow a prize id. The prize-reply test looks names up by id: 102 gives a name, 103 has
        // three parts, and 555 has no key.
        ini.INIFileName(strIniDir + "draw.ini");
        for (int i = 1; i <= 8; ++i) ini.WriteIniKey("drawgoods", "goods" + std::to_string(i), goods[i - 1]);
        ini.WriteIniKey("drawgoods", "goods102", "银币|3");
        ini.WriteIniKey("drawgoods", "goods103", "a|b|c");

        // Picture index 0 is left empty because the page counts from 1. Slots 1 to 8 are the
        // slots, 9 is the box, 10 and 11 are the two numbers, 12 is the highlight, 13 is shown
        // after a draw and 14 is the flight picture.
        FormInfo& page = FormTable[3];
        page.Pictures.resize(15);
        for (size_t i = 1; i < 15; ++i) page.Pictures[i] = std::make_shared<UI_clsPicture>();
        // Every slot has its own Left (100, 200 … 800), so any highlight move changes
        // Pic(12).Left(). The whole-draw test counts moves that way.
        for (size_t i = 1; i <= 8; ++i) {
            Pic(i).Left(100.0f * static_cast<float>(i));
            Pic(i).Top(200);
        }
        // The box at (500, 400) is where the flight picture heads.
        Pic(9).Left(500);
        Pic(9).Top(400);
        page.Buttons.resize(3);
        for (size_t i = 1; i < 3; ++i) page.Buttons[i] = std::make_shared<UI_clsButton>();
        // The label is pushed after a resize to 1, so it sits at index 1, where BoxText() and the
        // message code read it.
        auto label = std::make_shared<UI_clsLabel>();
        label->Create();
        FormTable[2].Labels.resize(1);
        FormTable[2].Labels.push_back(label);

        myinfo.UserId = 777;
        Connect();
        // Calls made while setting up are cleared, so Sounds() only sees what a test triggers.
        engine::ClearCallLog();
    }
    void TearDown() override {
        ShutdownEngine();
        engine::SetPictureRoot(previousRoot_);
        engine::InstallGlyphBackend(nullptr);
        SessionFixture::TearDown();
    }

    // frames.txt lists the frames in index order, so frame n is the file n.png, which is 2 pixels
    // high and baseWidth + n wide. An ASSERT failing here returns only from this helper.
    void WriteFrames(const std::string& folder, int baseWidth, int count) {
        const auto path = dir_ / "pic" / folder;
        std::filesystem::create_directories(path);
        std::ofstream list(path / "frames.txt");
        for (int n = 0; n < count; ++n) {
            const std::string name = std::to_string(n) + ".png";
            ASSERT_TRUE(testing_support::WritePng(path / name, baseWidth + n, 2,
                                                  std::vector<uint32_t>(static_cast<size_t>(2 * (baseWidth + n)),
                                                                        0xFF00FF00u)));
            list << name << "\n";
        }
    }

    UI_clsPicture& Pic(size_t i) { return *FormTable[3].Pictures[i]; }
    UI_clsButton& Start() { return *FormTable[3].Buttons[2]; }
    bool PageShown() { return FormTable[3].Form->Visible(); }
    // Width of the picture's texture: which frame it shows; 0 for none.
    int Shown(size_t i) { return Pic(i).texture() ? Pic(i).texture()->Width() : 0; }
    std::string BoxText() { return FormTable[2].Labels[1]->caption(); }

    // Opens the page: the state with `draws` left and the slots' goods ids.
    void Open(int draws, int entries = 8, int num1 = 2) {
        // The fields are a status, the first shown number, the draws left, a field the page
        // ignores here, the slot count and then one goods id per slot. Slot i gets id 100 + i.
        Fields state{"0", std::to_string(num1), std::to_string(draws), "0", std::to_string(entries)};
        for (int i = 1; i <= entries; ++i) state.push_back(std::to_string(100 + i));
        CheckMsg(state);
    }
    void Grant(int64_t prize) {
        // Status "0" is a granted draw. Any other status is refused, as the last test shows.
        Fields reply{"0", std::to_string(prize)};
        StartCheckPrize(reply);
    }
    std::vector<std::string> SentKeys() {
        std::vector<std::string> keys;
        for (const auto& f : SentFrames()) keys.push_back(f.key);
        return keys;
    }
    // The interface sounds played, by file.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& c : engine::CallLog()) {
            const std::string t = c.Text();
            if (t.find("JE_PlayUISound") == std::string::npos) continue;
            // Any played sound that is not win.ogg counts as the spin sound.
            out.push_back(t.find("win.ogg") != std::string::npos ? "中奖" : "抽奖");
        }
        return out;
    }
    // Steps the duty until the draw ends (or a bound), `tick` ms apart.
    void RunDraw(int64_t tick = 100) {
        // The bound is 2000 steps of 100 ms, that is 200 s of fake time, so a draw that never ends
        // stops the loop instead of hanging.
        for (int i = 0; i < 2000 && CheckPrizeState.bPrizePending; ++i) {
            clock->Advance(tick);
            UpdateCheckPrize();
        }
    }

    testing_support::TempDir dir_;
    testing_support::HiddenWindow window_;
    std::string previousRoot_;
    // The start slot: 8 × 0.25 + 1 = 3.
    std::shared_ptr<platform::FakeRandom> random_ = std::make_shared<platform::FakeRandom>(std::initializer_list<double>{0.25});
    platform::ScopedService<platform::Random> scopedRandom_{random_};
};

// ---- the page -----------------------------------------------------------------------------

TEST_F(Lottery, TheStateOpensThePageOnlyWithDrawsLeft) {
    // With 0 draws the state is stored but the page stays hidden: DrawCount is the slot count and
    // DrawList is 1-based, so entry 8 is 108.
    Open(0);
    EXPECT_FALSE(PageShown());
    EXPECT_EQ(myinfo.DrawNum2, 0);
    EXPECT_EQ(myinfo.DrawCount, 8);
    EXPECT_EQ(myinfo.DrawList.at(8), 108);

    // Opened by hand with no draws left, the page shows with start disabled. A later state with
    // draws enables start.
    ShowRoomCheck();
    EXPECT_TRUE(PageShown());
    EXPECT_FALSE(Start().Enabled());

    Open(3);
    EXPECT_TRUE(Start().Enabled());
    EXPECT_EQ(SelectName, "Form3");
    // Number 2 shows frame 2 (width 22) and 3 draws show frame 3 (width 23).
    EXPECT_EQ(Shown(10), 22);
    EXPECT_EQ(Shown(11), 23);
    // The highlight frame stands on slot 3, 33 left of and 31 above it.
    EXPECT_TRUE(Pic(12).Visible);
    // Slot 3 is at (300, 200), so the highlight is at (267, 169).
    EXPECT_EQ(Pic(12).Left(), 300 - 33);
    EXPECT_EQ(Pic(12).Top(), 200 - 31);
}

// A shown picture number n gives frame n - 1. For example, "银币|3" gives frame 2, width 12. Values
// with three parts, number 0 or no number hide their slot.
TEST_F(Lottery, SlotsComeFromTwoPartValuesWithAPictureNumber) {
    Open(1);
    const struct {
        size_t slot;
        bool visible;
        int width;  // 0: no picture
        const char* tip;
    } cases[] = {
        {1, true, 10, "金币"}, {2, true, 12, "银币"}, {3, false, 0, ""},      {4, false, 0, ""},
        {5, false, 0, ""},     {6, true, 0, "大"},    {7, true, 11, "铜币"}, {8, true, 13, "铁币"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pic(c.slot).Visible, c.visible) << c.slot;
        EXPECT_EQ(Shown(c.slot), c.width) << c.slot;
        if (!c.visible) continue;
        EXPECT_EQ(Pic(c.slot).tooltiptext, c.tip) << c.slot;
        EXPECT_EQ(Pic(c.slot).Goods_ID, static_cast<int32_t>(100 + c.slot)) << c.slot;
        EXPECT_FALSE(Pic(c.slot).canmove) << c.slot;
    }
    // Picture number 9 is kept as index 8, which is past the four prize frames, so slot 6 stays
    // visible with no texture.
    EXPECT_EQ(Pic(6).Goods_Index, 8);
}

TEST_F(Lottery, AnotherCountThanEightHidesEverySlotAndTheHighlight) {
    // A second state with 7 entries hides the slots the first one showed, and the page stays open.
    Open(1);
    Open(1, 7);
    for (size_t i = 1; i <= 8; ++i) EXPECT_FALSE(Pic(i).Visible) << i;
    EXPECT_FALSE(Pic(12).Visible);
    EXPECT_TRUE(PageShown());
}

TEST_F(Lottery, ANumberNotBelowTheFrameCountKeepsItsPicture) {
    // The first state shows frames 1 and 2 (widths 21, 22). Numbers 5 and 7 are at or past the
    // five frames, so both pictures keep those frames.
    Open(2, 8, 1);
    Open(7, 8, 5);
    EXPECT_EQ(Shown(10), 21);
    EXPECT_EQ(Shown(11), 22);
}

// The slots' goods ids and the prize id are 4-byte fields: past 2^31 - 1 a
// granted prize still finds its slot. The shown number is a 4-byte field on a
// 16-bit value: past 16 bits it is past every frame and keeps its picture.
TEST_F(Lottery, GoodsIdsPast31BitsFindTheirSlot) {
    Open(2, 8, 1);
    // The first number 4294967295 is read as 32767, past every frame, so Shown(10) stays 21 from
    // the state before. The ids run from 4294967288 to 4294967295.
    Fields state{"0", "4294967295", "2", "0", "8"};
    for (int64_t i = 1; i <= 8; ++i) state.push_back(std::to_string(4294967287 + i));
    CheckMsg(state);
    EXPECT_EQ(myinfo.DrawNum1, 32767);
    EXPECT_EQ(Shown(10), 21);
    EXPECT_EQ(Pic(1).Goods_ID, 4294967288);
    EXPECT_EQ(Pic(7).Goods_ID, 4294967294);
    // 4294967294 is the id of slot 7, so the grant starts a draw aimed at slot 7.
    Grant(4294967294);
    EXPECT_TRUE(CheckPrizeState.bPrizePending);
    EXPECT_EQ(CheckPrizeState.iDrawTargetSlot, 7);
}

// ---- the run ------------------------------------------------------------------------------

TEST(LotteryRun, TheRunMakesALapAndEndsOnTheTarget) {
    const struct {
        int16_t current, target, steps;
    } cases[] = {{3, 5, 18}, {5, 5, 16}, {6, 2, 12}, {1, 4, 11}, {8, 1, 17}};
    for (const auto& c : cases) {
        const int16_t steps = DrawRunLength(c.current, c.target);
        EXPECT_EQ(steps, c.steps) << c.current << "->" << c.target;
        // Slots are 1-based and wrap after 8. For example, 8 + 17 steps gives (7 + 17) % 8 + 1 =
        // 1.
        EXPECT_EQ((c.current - 1 + steps) % 8 + 1, c.target) << c.current << "->" << c.target;
    }
}

// ---- a whole draw -------------------------------------------------------------------------

TEST_F(Lottery, AWholeDrawSpinsSlowsFliesAndTakesThePrizeOnce) {
    Open(2);
    // Start sends the request "19/10/11" and nothing else. The draw only begins when the grant
    // arrives.
    RoomCheck_ButtonClick(2);
    EXPECT_EQ(SentKeys(), std::vector<std::string>{"19/10/11"});
    const int64_t start = clock->Now();
    // The grant takes one draw at once: DrawNum2 goes from 2 to 1, the second number shows frame 1
    // (width 21) and start is disabled for the run.
    Grant(107);  // slot 7
    EXPECT_FALSE(Start().Enabled());
    EXPECT_EQ(myinfo.DrawNum2, 1);
    EXPECT_EQ(Shown(11), 21);

    // 10-ms ticks: record each move of the highlight and of the flight picture.
    std::vector<int64_t> moves;
    std::vector<std::pair<float, float>> flight;
    float markLeft = Pic(12).Left();
    // Ticks of 10 ms split the 20 ms and longer intervals exactly. The 20 s bound ends a draw that
    // never stops.
    while (CheckPrizeState.bPrizePending && clock->Now() - start < 20000) {
        clock->Advance(10);
        UpdateCheckPrize();
        if (Pic(12).Left() != markLeft) {
            markLeft = Pic(12).Left();
            moves.push_back(clock->Now() - start);
        }
        // Only changed flight positions are kept, so ticks with no move add no duplicates.
        if (Pic(14).Visible && (flight.empty() || flight.back() != std::make_pair(Pic(14).Left(), Pic(14).Top())))
            flight.emplace_back(Pic(14).Left(), Pic(14).Top());
    }
    ASSERT_FALSE(CheckPrizeState.bPrizePending);

    // Spin: a move every 20 ms below 2,500 ms.
    const auto spinEnd = std::find_if(moves.begin(), moves.end(), [](int64_t t) { return t >= 2500; });
    const auto spin = static_cast<int16_t>(spinEnd - moves.begin());
    EXPECT_EQ(spin, 124);
    // The run from the slot the spin left, then intervals 20, 30, 40 ... ms.
    const int16_t afterSpin = static_cast<int16_t>((3 - 1 + spin) % 8 + 1);
    const int16_t run = DrawRunLength(afterSpin, 7);
    ASSERT_EQ(moves.end() - spinEnd, run);
    for (int16_t k = 1; k < run; ++k)
        EXPECT_EQ(*(spinEnd + k) - *(spinEnd + k - 1), 20 + 10 * k) << k;
    EXPECT_EQ(CheckPrizeState.iDrawCurSlot, 7);

    // Flight from slot 7 (700, 200) towards the box (500, 400), one tenth short.
    std::vector<std::pair<float, float>> expected;
    // k = 10 gives slot 7's own (700, 200). Each step then moves 20 left and 20 down, ending at
    // (520, 380), one step short of the box.
    for (int k = 10; k >= 1; --k) expected.emplace_back(200.0f * k / 10 + 500, -200.0f * k / 10 + 400);
    EXPECT_EQ(flight, expected);

    EXPECT_FALSE(Pic(14).Visible);
    EXPECT_FALSE(Pic(12).Visible);
    EXPECT_TRUE(Pic(13).Visible);
    // The box shows frame 1 (width 11), which is picture number 2 of slot 7's "铜币|2".
    EXPECT_EQ(Shown(9), 11);
    EXPECT_TRUE(Start().Enabled());
    const auto sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    // Each highlight move, in the spin and in the run, plays one spin sound, and the win sound
    // comes last.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "抽奖"), spin + run);
    EXPECT_EQ(sounds.back(), "中奖");
    // The prize is taken with "19/10/12" once, at the end of the flight.
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"19/10/11", "19/10/12"}));

    // Closing afterwards asks for nothing more.
    RoomCheck_ButtonClick(1);
    EXPECT_FALSE(PageShown());
    EXPECT_EQ(SentKeys().size(), 2u);
}

// ---- interruptions ------------------------------------------------------------------------

TEST_F(Lottery, ClosingDuringADrawTakesThePrizeAtOnce) {
    // No start click here, so the only frame sent is the one that takes the prize.
    Open(1);
    Grant(101);
    clock->Advance(100);
    UpdateCheckPrize();
    // Closing 100 ms into the draw sends "19/10/12" at once. The later steps send no second one,
    // play no win sound and leave the box empty.
    RoomCheck_ButtonClick(1);
    EXPECT_EQ(SentKeys(), std::vector<std::string>{"19/10/12"});
    EXPECT_FALSE(PageShown());
    RunDraw();
    clock->Advance(10000);
    UpdateCheckPrize();
    EXPECT_EQ(SentKeys().size(), 1u);
    const auto sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "中奖"), 0);
    EXPECT_EQ(Shown(9), 0);
}

TEST_F(Lottery, ARebuildDuringADrawStopsItWithoutTakingThePrize) {
    Open(2);
    Grant(101);
    // At 3000 ms the spin is over and the run has begun when the new state arrives.
    clock->Advance(3000);
    UpdateCheckPrize();
    // The rebuild ends the draw without taking the prize: nothing is sent then or when closing,
    // and the post-draw picture never shows.
    Open(1);
    clock->Advance(10000);
    UpdateCheckPrize();
    RoomCheck_ButtonClick(1);
    EXPECT_TRUE(SentKeys().empty());
    EXPECT_FALSE(Pic(13).Visible);
}

TEST_F(Lottery, TwoGrantedStartsShowZeroDrawsLeft) {
    Open(1);
    RoomCheck_ButtonClick(2);
    RoomCheck_ButtonClick(2);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"19/10/11", "19/10/11"}));
    Grant(101);
    // Each grant takes one draw, so 1 becomes -1. A negative count shows frame 0 (width 20).
    Grant(102);
    EXPECT_EQ(myinfo.DrawNum2, -1);
    EXPECT_EQ(Shown(11), 20);
    RunDraw();
    EXPECT_FALSE(Start().Enabled());
    // Start stays disabled after the draw, so this click sends nothing and the last key is still
    // the take from the draw's end.
    RoomCheck_ButtonClick(2);
    EXPECT_EQ(SentKeys().back(), "19/10/12");
}

TEST_F(Lottery, APrizeInNoSlotIsTakenAtOnceWithoutAnAnimation) {
    const struct {
        bool drawnBefore;
        int64_t prize;
    } cases[] = {{false, 999}, {true, 999}, {false, 103}, {false, 0}, {false, 4294967295}};  // 103, 0: hidden slots
    for (const auto& c : cases) {
        // The socket and call log are cleared for each case, so keys and sounds count only that
        // case's grant.
        socket->sent.clear();
        Open(3);
        if (c.drawnBefore) {
            Grant(101);
            RunDraw();
            socket->sent.clear();
        }
        engine::ClearCallLog();
        Grant(c.prize);
        // A prize in no slot is taken at once with one "19/10/12", with no animation and no sound.
        EXPECT_FALSE(CheckPrizeState.bPrizePending) << c.prize;
        EXPECT_EQ(SentKeys(), std::vector<std::string>{"19/10/12"}) << c.prize;
        RunDraw();
        EXPECT_TRUE(Sounds().empty()) << c.prize;
    }
}

// ---- prize replies ------------------------------------------------------------------------

TEST_F(Lottery, PrizeRepliesNameThePrizeAndCloseWithTheBox) {
    const struct {
        Fields reply;
        const char* text;  // "" : no message
    } cases[] = {
        {{"0", "102"}, "恭喜您获得银币"},
        {{"3", "102"}, "抽奖失败"},
        {{"0", "103"}, ""},
        {{"0", "555"}, ""},
    };
    for (const auto& c : cases) {
        Open(1);
        // The label and box are reset each round, so text from an earlier case cannot pass for
        // this one.
        FormTable[2].Labels[1]->caption("");
        Box().Visible(false);
        Fields reply = c.reply;
        GetCheckPrize(reply);
        // A message is the goods name from draw.ini wrapped in the color tag. The failure text for
        // a non-zero status is wrapped the same way.
        const std::string expected = *c.text ? std::string("<c:255,255,255,0>") + c.text + "</c>" : "";
        EXPECT_EQ(BoxText(), expected) << c.reply[1];
        // The box's Tag is set even when there is no text, which ties the box's close button to
        // the lottery page.
        EXPECT_EQ(Box().Tag, "抽奖") << c.reply[1];
        EXPECT_TRUE(Start().Enabled()) << c.reply[1];
    }
    // Closing the box also hides the lottery page.
    RoomMsg_ButtonClick(2);
    EXPECT_FALSE(PageShown());
}

TEST_F(Lottery, ARefusedDrawChangesNothing) {
    Open(2);
    Fields refused{"1", "101"};
    // Status "1" leaves the count, the start button and the socket as they were, and no draw
    // begins.
    StartCheckPrize(refused);
    EXPECT_EQ(myinfo.DrawNum2, 2);
    EXPECT_TRUE(Start().Enabled());
    EXPECT_FALSE(CheckPrizeState.bPrizePending);
    EXPECT_TRUE(SentKeys().empty());
}

}  // namespace
