// The exit question and the Esc key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/windows/HallEventsFixture.h"
#include "hall/windows/Mod_Function.h"

namespace {

// Gives the exit question the controls its handlers touch: label 1, reading "old", and three
// buttons.
class ExitQuery : public HallEventsFixture {
protected:
    void SetUp() override {
        HallEventsFixture::SetUp();
        FormInfo& query = FormTable.at(static_cast<size_t>(FormIndexExitQuery));
        Add(query.Labels).caption("old");
        for (int i = 0; i < 3; ++i) Add(query.Buttons);
    }
    static UI_clsForm& Query() { return Form(FormIndexExitQuery); }
    static const std::string& Question() { return FormTable.at(static_cast<size_t>(FormIndexExitQuery)).Labels[1]->caption(); }
    // Hides every hall window and then shows only the listed ones, so the exit steps see exactly
    // the pop-ups a test names.
    static void OnlyShown(std::initializer_list<int16_t*> shown) {
        for (int16_t* index : kAllWindows) Form(*index).Visible(false);
        for (int16_t* index : shown) Form(*index).Visible(true);
    }
};

// Only the kind ExitRoom, with no exit pending and the question closed, opens the question.
// Opening sets Tag to the kind, the label text, and SelectName to "Form" plus the window index,
// and turns canmove off. Every other case leaves all four as reset.
TEST_F(ExitQuery, ShowOpensOnlyAnExitRoomQuestionThatIsClosedWithNoExitOnItsWay) {
    struct Case {
        const char* kind;
        bool pending, open;
        bool opens;
    };
    const Case cases[] = {
        {"ExitRoom", false, false, true},
        {"ExitGame", false, false, false},
        {"ExitRoom", true, false, false},
        {"ExitRoom", false, true, false},  // open already: Tag and text stay
    };
    for (const Case& c : cases) {
        bExitPending = c.pending;
        Query().Visible(c.open);
        // Tag, canmove, the text and SelectName are reset on each row, so any change can come only
        // from this ShowExitQuery call.
        Query().Tag = "old";
        Query().canmove = true;
        FormTable.at(static_cast<size_t>(FormIndexExitQuery)).Labels[1]->caption("old");
        SelectName.clear();
        ShowExitQuery(c.kind);
        const std::string what = std::string(c.kind) + (c.pending ? " pending" : "") + (c.open ? " open" : "");
        EXPECT_EQ(Query().Visible(), c.opens || c.open) << what;
        EXPECT_EQ(Query().Tag, c.opens ? "ExitRoom" : "old") << what;
        EXPECT_EQ(Question(), c.opens ? "是否退出大厅？" : "old") << what;
        EXPECT_EQ(SelectName, c.opens ? "Form" + std::to_string(FormIndexExitQuery) : "") << what;
        EXPECT_EQ(Query().canmove, !c.opens) << what;
    }
}

// Both buttons leave the hall in one fixed order. First the running game is told, then the skin is
// saved, and button 2 also fetches user info. Next the open download windows close through their
// own button handlers. Finally the session token is taken and the user reset, before ExitRoom
// receives that token.
TEST_F(ExitQuery, LeavingTheHallRunsItsStepsInOrder) {
    HallHooks.CurrentGameExe = [] { return std::string("game.exe"); };
    const std::vector<std::string> tail = {"loadDownQuery_ButtonClick 3", "LoadDownShow_ButtonClick 1",
                                           "SessionToken", "ResetUserInfo", "ExitRoom tok"};
    for (int16_t button : {1, 2}) {
        OnlyShown({&FormIndexExitQuery, &FormIndexLoadDownQuery, &FormIndexLoadDownShow});
        Query().Tag = "ExitRoom";
        // The keep-alive time and the three reconnect flags are set beforehand, so the test sees
        // the exit clear them. iExitAction is left at the pressed button.
        KeepAliveCurrTime = 5;
        bConnWatch = bReconnecting = bReLogin = true;
        calls.clear();
        ExitQuery_ButtonClick(FormIndexExitQuery, button);
        std::vector<std::string> want = {"TellGameExit game.exe 1 []", "SaveUserSkin"};
        if (button == 2) want.push_back("GetUserinfo");  // before the pop-ups are hidden
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(calls, want) << "button " << button;
        EXPECT_EQ(iExitAction, button);
        EXPECT_EQ(KeepAliveCurrTime, 0);
        EXPECT_FALSE(bConnWatch || bReconnecting || bReLogin);
        EXPECT_FALSE(Query().Visible());
        EXPECT_EQ(Query().Tag, "");
    }
    // No game started from the hall: no game is told.
    HallHooks.CurrentGameExe = [] { return std::string(); };
    OnlyShown({&FormIndexExitQuery});
    Query().Tag = "ExitRoom";
    calls.clear();
    ExitQuery_ButtonClick(FormIndexExitQuery, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"SaveUserSkin", "SessionToken", "ResetUserInfo", "ExitRoom tok"}));
}

// Button 3, a tag other than ExitRoom, or a different window only hide the window and clear its
// tag. No hook is called and iExitAction stays 0.
TEST_F(ExitQuery, OtherButtonsTagsAndWindowsOnlyHideAndEmptyTheTag) {
    struct Case {
        int16_t* window;
        int16_t button;
        const char* tag;
    };
    const Case cases[] = {
        {&FormIndexExitQuery, 3, "ExitRoom"},
        {&FormIndexExitQuery, 1, "ExitGame"},
        {&FormIndexExitQuery, 2, ""},
        {&FormIndexMsg, 1, "ExitRoom"},
    };
    for (const Case& c : cases) {
        iExitAction = 0;
        calls.clear();
        Form(*c.window).Visible(true);
        Form(*c.window).Tag = c.tag;
        ExitQuery_ButtonClick(*c.window, c.button);
        EXPECT_TRUE(calls.empty()) << *c.window << " " << c.button << " " << c.tag;
        EXPECT_EQ(iExitAction, 0);
        EXPECT_FALSE(Form(*c.window).Visible());
        EXPECT_EQ(Form(*c.window).Tag, "");
    }
}

// With pop-ups open, Esc closes each one through its button 1 handler, prize before shop. The
// message box is asked the same way but stays open. Only with nothing open, HallState 2 and no
// exit pending does Esc open the exit question.
TEST_F(ExitQuery, EscClosesEveryOpenPopUpElseAsks) {
    struct Case {
        std::vector<int16_t*> open;
        int16_t hallState;
        bool pending;
        std::vector<std::string> calls;
        bool asks;
    };
    const Case cases[] = {
        {{&FormIndexPrize, &FormIndexShop}, 2, false, {"RoomCheck_ButtonClick 1", "RoomShop_ButtonClick 1"}, false},
        {{&FormIndexWarehouse}, 2, false, {"RoomProp_ButtonClick 1"}, false},
        {{&FormIndexMsg}, 2, false, {"RoomMsg_ButtonClick 1"}, false},  // the box stays; no question
        {{}, 2, false, {}, true},
        {{}, 0, false, {}, false},
        {{}, 3, false, {}, false},
        {{}, 2, true, {}, false},
    };
    for (const Case& c : cases) {
        for (int16_t* index : kAllWindows) Form(*index).Visible(false);
        for (int16_t* index : c.open) Form(*index).Visible(true);
        HallState = c.hallState;
        bExitPending = c.pending;
        calls.clear();
        EscEvent();
        const std::string what = "state " + std::to_string(c.hallState) + " open " + std::to_string(c.open.size());
        EXPECT_EQ(calls, c.calls) << what;
        EXPECT_EQ(Query().Visible(), c.asks) << what;
    }
    // In the hall with nothing open, a first Esc asks and a second closes the question again.
    HallState = 2;
    bExitPending = false;
    EscEvent();
    ASSERT_TRUE(Query().Visible());
    EscEvent();
    EXPECT_FALSE(Query().Visible());
    // Closing the question by Esc empties its Tag and calls no hook.
    EXPECT_EQ(Query().Tag, "");
    EXPECT_TRUE(calls.empty());
}

}  // namespace
