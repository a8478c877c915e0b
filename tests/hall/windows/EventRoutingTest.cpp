// The control events of the hall windows: where a button click goes, the
// hover tips, the picture drag, the warehouse's quick synthesis and the
// last-game question.
//
// Sections: buttons | tips | pictures | last-game question
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clsIniFile.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/HallEventsFixture.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Function.h"
#include "support/TempDir.h"

namespace {

// Adds four buttons to every hall window before each test, so button indexes 1 to 4 exist
// everywhere the cases click. It then sets iMouseButton to 1 and iMouseShift to 0, a plain left
// press, which the handlers read as the mouse state. Tests that need another button or modifier
// change these per case.
class EventRouting : public HallEventsFixture {
protected:
    void SetUp() override {
        HallEventsFixture::SetUp();
        for (int16_t* index : kAllWindows)
            for (int i = 0; i < 4; ++i) Add(FormTable.at(static_cast<size_t>(*index)).Buttons);
        iMouseButton = 1;
        iMouseShift = 0;
    }
    // Looks a window's record up by its index. at() throws on an index past the table instead of
    // reading beyond it.
    FormInfo& Info(int16_t index) { return FormTable.at(static_cast<size_t>(index)); }
};

// ---- buttons ------------------------------------------------------------------------------------

TEST_F(EventRouting, ALeftClickGoesToItsWindowsHandlerAfterTheClickSound) {
    // The click sound is found through ogg.ini in strIniDir and played from strDataDir, so both
    // point into a fresh temporary directory. Only the ini directory is created, because the
    // checks look only at the path handed to the engine call.
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "ini");
    strIniDir = (dir / "ini").string() + "/";
    strDataDir = (dir / "data").string() + "/";
    clsIniFile ogg;
    ogg.INIFileName(strIniDir + "ogg.ini");
    // Maps the button-click entry to sound 7 and sound 7 to a file name. The expected call shows
    // the leading backslash is dropped and the file is taken from music/ under the data directory.
    ogg.WriteIniKey("点击按钮", "1", "7");
    ogg.WriteIniKey("ogg", "7", "\\click.ogg");
    bSoundOn = 1;
    const std::string click = "JE_PlayUISound(" + strDataDir + "music/click.ogg)";
    // The hall's handler notes whether the sound had been played when it ran.
    HallHooks.Room_ButtonClick = [&](int16_t i) {
        // Reads the last engine call at the moment the handler runs. The suffix therefore proves
        // that the sound was played before the hall's handler, not after it.
        const bool sounded = !engine::CallLog().empty() && engine::CallLog().back().Text() == click;
        calls.push_back("Room_ButtonClick " + std::to_string(i) + (sounded ? " after the sound" : ""));
    };

    // Each case names a window and a button, the one hook call the click should record, and at
    // most one window it hides and one it shows. Every other window must stay visible.
    struct Case {
        int16_t* window;
        int16_t button;
        std::string call;         // recorded hook call, "" for none
        int16_t* hides = nullptr;  // window the click hides
        int16_t* shows = nullptr;  // window the click shows
    };
    // Cases with an empty call are handled inside the window code itself. The exit question,
    // last-game question, Chongzhi, Duihuan and PiFu windows close themselves. Button 3 of the top
    // border opens PiFu, and button 1 of the other borders changes no window.
    const Case cases[] = {
        {&FormIndexHall, 4, "Room_ButtonClick 4 after the sound"},
        {&FormIndexShop, 4, "RoomShop_ButtonClick 4"},
        {&FormIndexReclaim, 4, "RoomReclaim_ButtonClick 4"},
        {&FormIndexPrize, 4, "RoomCheck_ButtonClick 4"},
        {&FormIndexWarehouse, 4, "RoomProp_ButtonClick 4"},
        {&FormIndexMsg, 4, "RoomMsg_ButtonClick 4"},
        {&FormIndexLoadDownQuery, 4, "loadDownQuery_ButtonClick 4"},
        {&FormIndexLoadDownShow, 4, "LoadDownShow_ButtonClick 4"},
        {&FormIndexExitQuery, 4, "", &FormIndexExitQuery},
        {&FormIndexBianKuangTop, 3, "", nullptr, &FormIndexPiFu},
        {&FormIndexLastGameQuery, 2, "", &FormIndexLastGameQuery},
        {&FormIndexChongzhi, 2, "", &FormIndexChongzhi},
        {&FormIndexDuihuan, 2, "", &FormIndexDuihuan},
        {&FormIndexPiFu, 1, "", &FormIndexPiFu},
        {&FormIndexBianKuangLeft, 1, ""},
        {&FormIndexBianKuangRight, 1, ""},
        {&FormIndexBianKuangBottom, 1, ""},
    };
    // All windows are made visible first, so a hide shows up as the single false Visible. The
    // window a case should show is hidden beforehand, so that its reappearance can be seen.
    for (const Case& c : cases) {
        for (int16_t* index : kAllWindows) Form(*index).Visible(true);
        if (c.shows) Form(*c.shows).Visible(false);
        calls.clear();
        engine::ClearCallLog();
        ButtonClick(*c.window, c.button);
        const std::string where = "window " + std::to_string(*c.window);
        EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << where;
        // The sound must be the first engine call of the click, whatever the handler logs after
        // it.
        ASSERT_FALSE(engine::CallLog().empty()) << where;
        EXPECT_EQ(engine::CallLog().front().Text(), click) << where;
        for (int16_t* index : kAllWindows)
            EXPECT_EQ(Form(*index).Visible(), index != c.hides) << where << " window " << *index;
    }

    // A right click only sounds, in every window.
    iMouseButton = 2;
    // With the right button, every case must record no hook call, keep every window visible and
    // log exactly one engine call, the sound.
    for (const Case& c : cases) {
        calls.clear();
        engine::ClearCallLog();
        for (int16_t* index : kAllWindows) Form(*index).Visible(true);
        ButtonClick(*c.window, c.button);
        EXPECT_TRUE(calls.empty()) << "window " << *c.window;
        for (int16_t* index : kAllWindows) EXPECT_TRUE(Form(*index).Visible());
        EXPECT_EQ(engine::CallLog().size(), 1u);
    }
}

// ---- tips ---------------------------------------------------------------------------------------

TEST_F(EventRouting, HoverTipsStandAboveTheirControlAndInsideTheScene) {
    // Creates the shared objToolTip that every button and picture tip reuses.
    CreatelzTooltip();
    std::string tall;
    // Eighty '<n>'-separated pieces make a tip taller than 728, the height the AboveTallTip case
    // asserts.
    for (int i = 0; i < 80; ++i) tall += "字<n>";
    // Normal puts the tip's left at the expected right and its bottom on the control's top.
    // LeftOfControl applies when right plus width passes 1024, and the tip's right edge then meets
    // the control's left. AtTop clamps a tip that would rise above 0. AboveTallTip keeps a tip
    // taller than 728 directly above the control, unclamped.
    enum class Place { Normal, LeftOfControl, AtTop, AboveTallTip };
    struct Case {
        bool picture;
        float left, top;
        std::string tip;
        Place place;
    };
    const Case cases[] = {
        {false, 100, 300, "ab", Place::Normal},      {false, 1020, 300, "ab", Place::LeftOfControl},
        {false, 100, 5, "ab", Place::AtTop},         {false, 100, 300, tall, Place::AboveTallTip},
        {true, 100, 300, "ab", Place::Normal},       {true, 990, 300, "abcdef", Place::LeftOfControl},
        {true, 100, 5, "ab", Place::AtTop},          {true, 100, 300, tall, Place::AboveTallTip},
    };
    const int16_t hall = FormIndexHall;
    for (const Case& c : cases) {
        objToolTip.Visible = false;
        // This is the expected left of a normal tip. It is 10 past the left of the unsized button,
        // or 10 past the right edge of the 30-wide picture, so a picture at 100 gives 140.
        float right = c.left + 10;
        if (c.picture) {
            // Each picture case appends a new picture and hovers the last index. Pictures from
            // earlier cases remain but are not hovered again.
            UI_clsPicture& p = Add(Info(hall).Pictures);
            p.Left(c.left);
            p.Top(c.top);
            p.Width(30);
            p.tooltiptext = c.tip;
            right = c.left + 30 + 10;
            PictureMouseMove(hall, static_cast<int16_t>(Info(hall).Pictures.size() - 1), 0, 0, 0, 0);
        } else {
            UI_clsButton& b = *Info(hall).Buttons[1];
            b.Left(c.left);
            b.Top(c.top);
            b.tooltiptext = c.tip;
            ButtonMouseMove(hall, 1);
        }
        const float w = objToolTip.Width(), h = objToolTip.Height();
        const std::string what = std::string(c.picture ? "picture" : "button") + " at " + std::to_string(c.left) +
                                 "," + std::to_string(c.top);
        ASSERT_TRUE(objToolTip.Visible) << what;
        ASSERT_GT(h, 0) << what;
        switch (c.place) {
            case Place::Normal:
                EXPECT_EQ(objToolTip.Left(), right) << what;
                EXPECT_EQ(objToolTip.Top(), c.top - h) << what;
                break;
            case Place::LeftOfControl:
                // Guards the case itself. The expectation means something only if the normal place
                // would cross 1024; for example, a button at 1020 gives a right of 1030.
                ASSERT_GT(right + w, 1024) << what;
                EXPECT_EQ(objToolTip.Left(), c.left - w) << what;
                break;
            case Place::AtTop:
                EXPECT_EQ(objToolTip.Top(), 0) << what;
                break;
            case Place::AboveTallTip:
                ASSERT_GT(h, 728) << what;
                EXPECT_EQ(objToolTip.Top(), c.top - h) << what;
                break;
        }
    }
    // A control without a tip leaves the shared tip alone.
    objToolTip.Visible = false;
    // Button 2 has no tooltiptext, so hovering it must not reveal the tip that was hidden just
    // before.
    Info(hall).Buttons[2]->Left(100);
    ButtonMouseMove(hall, 2);
    EXPECT_FALSE(objToolTip.Visible);
}

// ---- pictures -----------------------------------------------------------------------------------

TEST_F(EventRouting, PicturePressesStartKeepOrCancelADrag) {
    // Picture 1 can be dragged and picture 2 cannot, matching the indexes the cases press.
    const int16_t w = FormIndexWarehouse;
    Add(Info(w).Pictures).canmove = true;
    Add(Info(w).Pictures).canmove = false;
    struct Case {
        int16_t window, picture, shift, button;
        bool draggingBefore;
        bool dragging;
        int16_t form, index;  // the drag afterwards (9, 9 = the earlier one)
    };
    // Only the first row, a plain left press on the movable picture with no drag running, records
    // a new drag window and index. Shift blocks a start, and the Ctrl press (shift 2) keeps a
    // running drag. A right press or a fixed picture cancels it, and window 0 ignores the press.
    const Case cases[] = {
        {w, 1, 0, 1, false, true, w, 1},  // starts
        {w, 1, 0, 1, true, true, 9, 9},   // a second press keeps the dragged picture
        {w, 1, 1, 1, false, false, 9, 9},  // Shift: starts none
        {w, 1, 2, 1, true, true, 9, 9},   // Ctrl: cancels none
        {w, 1, 0, 2, true, false, 9, 9},  // right button cancels
        {w, 2, 0, 1, true, false, 9, 9},  // a picture that cannot move cancels
        {0, 1, 0, 2, true, true, 9, 9},   // window 0: nothing
    };
    // The drag state, modifiers and button are reset on each row, so every row is read on its own.
    for (const Case& c : cases) {
        PicDragging = c.draggingBefore;
        PicDragForm = PicDragIndex = 9;
        iMouseShift = c.shift;
        iMouseButton = c.button;
        PictureMouseDown(c.window, c.picture, 0, 0);
        const std::string what = "picture " + std::to_string(c.picture) + " shift " + std::to_string(c.shift) +
                                 " button " + std::to_string(c.button);
        EXPECT_EQ(PicDragging, c.dragging) << what;
        EXPECT_EQ(PicDragForm, c.form) << what;
        EXPECT_EQ(PicDragIndex, c.index) << what;
    }
    // Any click on a picture ends the drag; one on the hall enters the game
    // with either button.
    Add(Info(FormIndexHall).Pictures);
    // Both buttons end the drag, and both reach the hall's picture handler with index 1, giving
    // two identical calls.
    for (int16_t button : {1, 2}) {
        PicDragging = true;
        iMouseButton = button;
        PictureClick(FormIndexHall, 1, 0, 0);
        EXPECT_FALSE(PicDragging);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"Room_PictureMouseClick 1", "Room_PictureMouseClick 1"}));
}

TEST_F(EventRouting, RightClickOnAWarehouseItemSynthesisesByItsSingleMaterialRecipe) {
    const int16_t w = FormIndexWarehouse;
    // Louver 1 serves as the banner; its newest ring line holds the refusal text.
    Add(Info(w).Louvers).Create(0, 0, 200, 20, false);
    for (int32_t goods : {7, 8}) {
        UI_clsPicture& p = Add(Info(w).Pictures);
        p.Goods_ID = goods;
        p.Visible = true;
    }
    // Recipe 21 takes goods 8 with another material; recipe 22 takes 3 of goods 7.
    std::vector<SynthesizeRecipe> recipes(3);
    recipes[1].id = 21;
    recipes[1].nu = 2;
    recipes[1].Materials = {{}, {8, 1}, {9, 1}};
    recipes[2].id = 22;
    recipes[2].nu = 1;
    recipes[2].Materials = {{}, {7, 3}};
    HallHooks.SynthesizeRecipes = [&] { return recipes; };
    int32_t held = 0;
    // Only goods 7 has a changing count, and every other goods reports 99. Recipe 22's need of 3
    // therefore decides the outcome.
    HallHooks.getMyNum = [&](int32_t goods) { return goods == 7 ? held : 99; };
    // Returns the entry just before RingWrite, or an empty string if nothing has been written.
    const auto banner = [&] {
        const UI_clsLouver& l = *Info(w).Louvers[1];
        return l.RingWrite() > 0 ? l.Ring().at(static_cast<size_t>(l.RingWrite() - 1)) : std::string();
    };

    iMouseButton = 2;
    // Holding 2 against the 3 needed, the banner refuses and nothing is sent. Holding 3,
    // SendSynthesize goes out with recipe 22 and 1.
    held = 2;
    PictureClick(w, 1, 0, 0);
    EXPECT_EQ(banner(), "材料不足！！");
    EXPECT_TRUE(calls.empty());
    held = 3;
    PictureClick(w, 1, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"SendSynthesize 22 1"}));

    // Goods only in a two-material recipe, a left click, a hidden item: nothing.
    calls.clear();
    // Picture 2 holds goods 8, which appears only in a two-material recipe, so a right click on it
    // sends nothing.
    PictureClick(w, 2, 0, 0);
    iMouseButton = 1;
    PictureClick(w, 1, 0, 0);
    iMouseButton = 2;
    Info(w).Pictures[1]->Visible = false;
    PictureClick(w, 1, 0, 0);
    EXPECT_TRUE(calls.empty());

    // A table never loaded: nothing, and the failed look-up is logged.
    Info(w).Pictures[1]->Visible = true;
    // An empty recipe table makes the look-up fail. The click must send nothing and leave a log
    // entry naming PictureClick.
    recipes.clear();
    PictureClick(w, 1, 0, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(ErrorLog().find("PictureClick"), std::string::npos);
}

// ---- last-game question -------------------------------------------------------------------------

TEST_F(EventRouting, GameServerFieldsThatMayReachACommandLine) {
    // Fields arrive in a fixed order. The first must be non-empty digits. The second must be
    // either a dotted address of four parts, each at most 255, or a name without spaces, shell
    // characters, a leading hyphen or empty labels. The third must be a port from 1 to 65535, and
    // fewer than three fields fail.
    struct Case {
        std::vector<std::string> fields;
        bool valid;
    };
    const Case cases[] = {
        {{"101", "10.0.0.2", "5000"}, true},
        {{"101", "game7.example.net", "65535"}, true},
        {{"101", "10.0.0.2", "1"}, true},
        {{"101", "10.0.0.2", "0"}, false},
        {{"101", "10.0.0.2", "65536"}, false},
        {{"101", "10.0.0.2", "50a"}, false},
        {{"1x", "10.0.0.2", "5000"}, false},
        {{"", "10.0.0.2", "5000"}, false},
        {{"101", "10.0.0.256", "5000"}, false},
        {{"101", "10.0.0", "5000"}, false},
        {{"101", "a b", "5000"}, false},
        {{"101", "host;rm -rf", "5000"}, false},
        {{"101", "-x.example", "5000"}, false},
        {{"101", "a..b", "5000"}, false},
        {{"101", "", "5000"}, false},
        {{"101", "10.0.0.2"}, false},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& f : c.fields) what += "[" + f + "]";
        EXPECT_EQ(GameServerFieldsValid(c.fields), c.valid) << what;
    }
}

TEST_F(EventRouting, LastGameQuestionHidesAndStartsOnlyAWellFormedRoom) {
    FormInfo& query = Info(FormIndexLastGameQuery);
    // The yes tag sits on button 1 and the no tag on button 3, each as 'first;host;port;'. The
    // window tag goes on the window.
    struct Case {
        int16_t button;
        std::string yesTag, noTag, windowTag;
        std::vector<std::string> calls;
    };
    // Button 1 selects the game named by the window tag, then passes the yes fields, joined by
    // '|', to GetGameIp with false. Button 3 passes the no fields with true and selects nothing.
    // An empty or malformed tag, a window tag of 0 or not a number, or button 2 only hides.
    const Case cases[] = {
        {1, "101;10.0.0.2;5000;", "202;10.0.0.3;6000;", "4",
         {"SelectCurrentGame 4", "GetGameIp 101|10.0.0.2|5000 false"}},
        {3, "101;10.0.0.2;5000;", "202;10.0.0.3;6000;", "4", {"GetGameIp 202|10.0.0.3|6000 true"}},
        {3, "101;10.0.0.2;5000;", "", "4", {}},  // the question of LastGameTip: "否" only hides
        {1, "101;10.0.0.2", "", "4", {}},
        {1, "101;10.0.0.2;5000;", "", "0", {}},
        {1, "101;10.0.0.2;5000;", "", "abc", {}},
        {1, "101;10.0.0.2 -x;5000;", "", "4", {}},
        {3, "", "202;10.0.0.3;0;", "4", {}},
        {2, "101;10.0.0.2;5000;", "", "4", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        // The window is shown before each click, so the hidden check covers every button and tag.
        query.Form->Visible(true);
        query.Buttons[1]->Tag = c.yesTag;
        query.Buttons[3]->Tag = c.noTag;
        query.Form->Tag = c.windowTag;
        LastGameQuery_ButtonClick(c.button);
        const std::string what = "button " + std::to_string(c.button) + " " + c.yesTag + " " + c.noTag + " " +
                                 c.windowTag;
        EXPECT_FALSE(query.Form->Visible()) << what;
        EXPECT_EQ(calls, c.calls) << what;
    }
    // Refused server fields are written to the log, one line each.
    const std::string log = ErrorLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

}  // namespace
