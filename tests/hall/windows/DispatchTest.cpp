// The per-frame dispatch: pointer clamp and the picture-drag end, the raise
// pass and the message box, window events, which controls are asked in
// which window, combo boxes, text-box focus, animations, controls following
// their window, handlers changing the table mid-pass, failures, and the
// drawing order.
//
// Sections: scene | frame start | window events | control passes | following
//           and changes mid-pass | failures | drawing order
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/RuntimeError.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "ui/controls/ControlFixture.h"
#include "hall/windows/WindowScene.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

// ---- scene --------------------------------------------------------------------------------------

using window_scene::AddControl;

// Builds windows with the window_scene helpers and runs one dispatch per frame, recording each
// handler call as text so cases can compare whole sequences.
class Dispatch : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        bTrapError = true;
        // The 1024 x 728 design area bounds the pointer clamp checked in the first case.
        sngDesignWidth = 1024;
        sngDesignHeight = 728;
        // Every handler becomes a recorder, so no game code runs unless a case installs its own
        // handler.
        UIEvents = Recorders();
        // The pointer starts at (30, 30) unless a case moves it.
        x_ = 30;
        y_ = 30;
    }

    // A shown window of one colour.
    static int16_t AddWindow(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour = 0xFF202020u) {
        return window_scene::AddWindow(left, top, width, height, Solid(width, height, colour));
    }

    DispatchEventHandlers Recorders() {
        DispatchEventHandlers h;
        // Builds a handler taking a window and an index that records under name.
        const auto two = [this](const char* name) {
            return [this, name](int16_t w, int16_t i) { Record(name, w, i); };
        };
        h.Labels_MouseMove = two("LabelMove");
        h.Labels_Click = two("LabelClick");
        h.ListBoxClick = two("ListBoxClick");
        h.ButtonMouseMove = two("ButtonMove");
        h.ButtonClick = two("ButtonClick");
        h.Combo_Click = two("ComboClick");
        h.Animations_Click = two("AnimationClick");
        h.Sim_AnimationOver = two("AnimationOver");
        // Window handlers record index 0, which Record leaves out.
        h.FormMouseMove = [this](int16_t w, float, float) { Record("FormMove", w, 0); };
        h.FormClick = [this](int16_t w) { Record("FormClick", w, 0); };
        h.FormMouseDown = [this](int16_t w, int32_t, int32_t) { Record("FormDown", w, 0); };
        h.FormMouseDCLICK = [this](int16_t w, int32_t, int32_t) { Record("FormDouble", w, 0); };
        h.PictureMouseMove = [this](int16_t w, int16_t j, int16_t, int16_t, float, float) {
            Record("PictureMove", w, j);
        };
        h.PictureMouseDown = [this](int16_t w, int16_t j, float, float) { Record("PictureDown", w, j); };
        h.PictureClick = [this](int16_t w, int16_t j, float, float) { Record("PictureClick", w, j); };
        return h;
    }

    void Record(const char* name, int16_t w, int16_t i) {
        // Joins the name, the window and a dotted index, e.g. ButtonClick 1.2; index 0 gives just
        // FormMove 2.
        events_.push_back(std::string(name) + " " + std::to_string(w) + (i ? "." + std::to_string(i) : ""));
    }

    // One frame: the dispatch inside a render pass, then the latches cleared as the frame loop does.
    void Frame() {
        events_.clear();
        DrawFrame([this] { DispatchUIEvents(x_, y_); });
        // Clearing the click latches after each frame keeps a click from being seen twice.
        bMouseClick = false;
        bMouseDblClick = false;
    }

    std::vector<std::string> events_;
    int32_t x_ = 0, y_ = 0;
};

using Events = std::vector<std::string>;

// ---- frame start --------------------------------------------------------------------------------

TEST_F(Dispatch, ClampKeepsThePointerInTheDesignAreaAndAPressedPictureAtTheEdgeBecomesAClick) {
    const int16_t w = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[w].Pictures, 10, 10, 5, 5);
    // The selection names picture 1 of the window, so a press held at the edge becomes its click.
    SelectName = std::to_string(w) + "_Picture1";
    struct Case {
        int32_t x, y, cx, cy;
        bool edge;
    } cases[] = {
        {0, 30, 1, 30, true},       {1, 30, 1, 30, true},       {2, 2, 2, 2, false},
        {1023, 727, 1023, 727, false}, {1024, 30, 1024, 30, true}, {5000, 800, 1024, 728, true},
        {30, -7, 30, 1, true},      {30, 728, 30, 728, true},
    };
    // Each coordinate is clamped to 1 through the design size, and a pointer ending on 1 or on the
    // size counts as the edge: (0, 30) becomes (1, 30), (5000, 800) becomes (1024, 728) and (30,
    // -7) becomes (30, 1), while (2, 2) and (1023, 727) stay inside.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        x_ = c.x;
        y_ = c.y;
        bMouseBtnDown = true;
        bMouseClick = false;
        events_.clear();
        DrawFrame([this] { DispatchUIEvents(x_, y_); });
        EXPECT_EQ(x_, c.cx);
        EXPECT_EQ(y_, c.cy);
        // At the edge the held press became a click for the rest of the frame.
        EXPECT_EQ(bMouseBtnDown, !c.edge);
        EXPECT_EQ(bMouseClick, c.edge);
        EXPECT_EQ(events_ == Events{"PictureClick 1.1"}, c.edge);
        // Reset here because this loop calls DrawFrame itself instead of Frame.
        bMouseClick = false;
    }
}

TEST_F(Dispatch, APressSelectingAnythingButAPictureEndsAPictureDrag) {
    const int16_t w = AddWindow(10, 10, 40, 40);
    // The dragged picture sits away from its place at (33, 44); OriginalLeft and OriginalTop hold
    // its offset inside the window.
    UI_clsPicture& dragged = AddControl(FormTable[w].Pictures, 33, 44, 5, 5);
    dragged.OriginalLeft = 3;
    dragged.OriginalTop = 4;
    PicDragging = true;
    PicDragForm = w;
    PicDragIndex = 1;
    bMouseBtnDown = true;
    // Selecting the window itself, not a picture, is the press that ends the drag.
    SelectName = "Form" + std::to_string(w);
    Frame();
    EXPECT_FALSE(PicDragging);
    EXPECT_FALSE(bMouseBtnDown);
    // The picture is back at its place in its window.
    EXPECT_FLOAT_EQ(dragged.Left(), 13);
    EXPECT_FLOAT_EQ(dragged.Top(), 14);
}

TEST_F(Dispatch, SelectedWindowIsRaisedAndTheShownMessageBoxLiesAboveIt) {
    // FormZOrder runs from bottom to top: window 1 is the hall, 2 is a, 3 is the message box, 4 is
    // a plain window and 5 is the hidden one.
    FormIndexHall = AddWindow(0, 0, 64, 64);
    const int16_t a = AddWindow(5, 5, 20, 20);
    FormIndexMsg = AddWindow(10, 10, 20, 20);
    AddWindow(40, 40, 20, 20);
    const int16_t hidden = AddWindow(0, 0, 10, 10);
    FormTable[hidden].Form->Visible(false);
    struct Case {
        const char* name;
        std::string select;
        bool msgShown;
        std::vector<int16_t> order;
    } cases[] = {
        {"window a selected", "Form" + std::to_string(a), true, {1, 4, 5, 2, 3}},
        {"a control of a selected", std::to_string(a) + "_Button1", false, {1, 3, 4, 5, 2}},
        {"nothing selected: topmost shown lifted over the hidden", "", false, {1, 2, 3, 5, 4}},
        {"hall selected counts as nothing", "Form" + std::to_string(FormIndexHall), true, {1, 2, 5, 4, 3}},
        {"hidden window selected raises nothing", "Form" + std::to_string(hidden), false, {1, 2, 3, 4, 5}},
    };
    // Selecting a lifts it to the top, with a shown message box placed above it. With nothing
    // selected, or the hall selected, the topmost shown window 4 is lifted over the hidden 5.
    // Selecting the hidden window moves nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormZOrder = {1, 2, 3, 4, 5};
        FormTable[FormIndexMsg].Form->Visible(c.msgShown);
        SelectName = c.select;
        Frame();
        EXPECT_EQ(FormZOrder, c.order);
    }
}

// ---- window events ------------------------------------------------------------------------------

TEST_F(Dispatch, WindowEventsGoToTheRaiseTargetAloneAndTheHallOnlyHovers) {
    // The hall covers 0..64, a covers 20..40 and b covers 0..10, stacked hall, a, b.
    FormIndexHall = AddWindow(0, 0, 64, 64);
    const int16_t a = AddWindow(20, 20, 20, 20);
    const int16_t b = AddWindow(0, 0, 10, 10);
    const std::string hall = std::to_string(FormIndexHall), sa = std::to_string(a);
    struct Case {
        const char* name;
        std::string select;
        int32_t x, y;
        bool click, down, dbl;
        Events expected;
    } cases[] = {
        {"hover on the selected window", "Form" + sa, 30, 30, false, false, false, {"FormMove 1", "FormMove 2"}},
        {"click", "Form" + sa, 30, 30, true, false, false, {"FormClick 2"}},
        {"held", "Form" + sa, 30, 30, false, true, false, {"FormDown 2"}},
        {"double click", "Form" + sa, 30, 30, false, true, true, {"FormDouble 2"}},
        {"selected through a control: no window event", sa + "_Button1", 30, 30, false, false, false,
         {"FormMove 1"}},
        {"hall selected: only hover", "Form" + hall, 50, 50, true, false, false, {}},
        {"hall hovered", "Form" + hall, 50, 50, false, false, false, {"FormMove 1"}},
        {"nothing selected", "", 5, 5, false, false, false, {"FormMove 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hovering the selected window a sends FormMove to the hall and to a, while a click, press
        // or double click goes to a alone. A selection through a control, or none at all, leaves
        // only the hall's hover, and a click with the hall selected raises nothing. b gets no
        // event even under the pointer at (5, 5).
        FormZOrder = {FormIndexHall, a, b};
        SelectName = c.select;
        x_ = c.x;
        y_ = c.y;
        bMouseClick = c.click;
        bMouseBtnDown = c.down;
        bMouseDblClick = c.dbl;
        Frame();
        EXPECT_EQ(events_, c.expected);
        // A double click lets the button go.
        EXPECT_EQ(bMouseBtnDown, c.down && !c.dbl);
        // Clears each window's pressed state so one case's press does not carry into the next.
        for (int16_t w : {FormIndexHall, a, b}) FormTable[w].Form->bMouseDownInForm(false);
    }
}

// ---- control passes -----------------------------------------------------------------------------

TEST_F(Dispatch, ControlsAreAskedByTheirWindowsActiveAndSelectedState) {
    // Three windows, each with a label, a button, a combo box and an
    // animation under the pointer at (15, 15).
    for (int k = 0; k < 3; ++k) {
        // All three windows overlap, so every control lies under (15, 15).
        const int16_t w = AddWindow(0, 0, 30, 30);
        AddControl(FormTable[w].Labels, 10, 10, 10, 10);
        AddControl(FormTable[w].Buttons, 10, 10, 10, 10);
        AddControl(FormTable[w].ComboBoxs, 10, 10, 10, 10);
        AddControl(FormTable[w].Animations, 10, 10, 10, 10);
    }
    x_ = y_ = 15;
    struct Case {
        const char* name;
        bool click;
        Events expected;
    } cases[] = {
        {"hover", false, {"LabelMove 1.1", "ButtonMove 1.1", "ButtonMove 2.1"}},
        {"click",
         true,
         {"LabelClick 1.1", "ButtonClick 1.1", "ComboClick 1.1", "AnimationClick 1.1", "ButtonClick 2.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Window 1 active, window 2 selected but not active, window 3 neither.
        FormTable[1].Form->Active = true;
        FormTable[2].Form->Active = false;
        FormTable[3].Form->Active = false;
        // Selecting a button of window 2 raises and selects that window without making it active.
        SelectName = "2_Button1";
        FormZOrder = {1, 2, 3};
        // Active window 1 has every control asked: label, button, combo box and animation, in that
        // order, with the combo and animation answering only clicks. Window 2, selected but not
        // active, has only its button asked, and window 3 none. Window 1's events come first
        // although window 2 ends on top.
        bMouseClick = c.click;
        Frame();
        // The selected window went on top, so the order is 1, 3, 2.
        EXPECT_EQ(events_, c.expected);
    }
}

TEST_F(Dispatch, APictureUnderTheFreePointerGetsItsMoveEveryFrame) {
    // The picture covers 10..30 both ways, edges included; the hover drives the game-icon tips.
    const int16_t w = AddWindow(0, 0, 100, 100);
    // Each case runs two frames to show that the move repeats while the pointer rests; a held
    // button, a click, an inactive window or a hidden picture each stops it.
    UI_clsPicture& p = AddControl(FormTable[w].Pictures, 10, 10, 20, 20);
    struct Case {
        const char* name;
        int32_t x, y;
        bool click, down, active, visible;
        bool moved;
    } cases[] = {
        {"top-left corner", 10, 10, false, false, true, true, true},
        {"bottom-right corner", 30, 30, false, false, true, true, true},
        {"right of it", 31, 20, false, false, true, true, false},
        {"above it", 20, 9, false, false, true, true, false},
        {"button held", 20, 20, false, true, true, true, false},
        {"a click elsewhere selected", 20, 20, true, false, true, true, false},
        {"window not active", 20, 20, false, false, false, true, false},
        {"picture hidden", 20, 20, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x_ = c.x;
        y_ = c.y;
        p.Visible = c.visible;
        FormTable[w].Form->Active = c.active;
        for (int frame = 0; frame < 2; ++frame) {
            bMouseBtnDown = c.down;
            bMouseClick = c.click;
            Frame();
            EXPECT_EQ(events_ == Events{"PictureMove 1.1"}, c.moved) << "frame " << frame + 1;
        }
    }
    bMouseBtnDown = false;
}

TEST_F(Dispatch, OverlappingButtonsBothTakeTheClickLowerIndexFirst) {
    // Both buttons cover (15, 15), and neither keeps the other from taking the click.
    const int16_t w = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[w].Buttons, 5, 5, 20, 20);
    AddControl(FormTable[w].Buttons, 10, 10, 20, 20);
    x_ = y_ = 15;
    bMouseClick = true;
    Frame();
    EXPECT_EQ(events_, (Events{"ButtonClick 1.1", "ButtonClick 1.2"}));
}

TEST_F(Dispatch, CombosAreAskedLastFirstAndOneClickIsTakenPerWindow) {
    // The two upper combo boxes of each window overlap at (10, 10); the last index is asked first
    // and takes the window's one click, so index 1 never gets it.
    for (int k = 0; k < 2; ++k) {
        const int16_t w = AddWindow(0, 0, 40, 40);
        AddControl(FormTable[w].ComboBoxs, 5, 5, 30, 12);
        AddControl(FormTable[w].ComboBoxs, 5, 5, 30, 12);
        AddControl(FormTable[w].ComboBoxs, 30, 30, 5, 5);  // not under the pointer
    }
    x_ = y_ = 10;
    bMouseClick = true;
    Frame();
    EXPECT_EQ(events_, (Events{"ComboClick 1.2", "ComboClick 2.2"}));
}

TEST_F(Dispatch, FocusIndexesNameTheLastFocusedBoxVisited) {
    // Each window gets three enabled text boxes; windows are visited from bottom to top and boxes
    // by rising index, and FocusFormIndex and FocusControlIndex end at the last focused box met.
    const int16_t a = AddWindow(0, 0, 30, 30);
    const int16_t b = AddWindow(0, 0, 30, 30);
    const int16_t hiddenWindow = AddWindow(0, 0, 30, 30);
    for (int16_t w : {a, b, hiddenWindow})
        for (int k = 0; k < 3; ++k) {
            UI_clsTextBox& box = AddControl(FormTable[w].TextBoxs, 0, 40, 10, 10);
            box.Enabled(true);
        }
    FormTable[hiddenWindow].Form->Visible(false);
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, int16_t>> focused;
        bool hideTheBox;
        int16_t form, box;
    } cases[] = {
        {"two boxes in one window: the higher index", {{a, 1}, {a, 3}}, false, a, 3},
        {"two windows: the upper one", {{b, 1}, {a, 2}}, false, b, 1},
        {"a hidden box still counts", {{a, 2}}, true, a, 2},
        {"a box of a hidden window does not", {{hiddenWindow, 1}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset to 0 so a case that finds no focused box leaves 0 and 0.
        FocusFormIndex = FocusControlIndex = 0;
        for (int16_t w : {a, b, hiddenWindow})
            for (size_t i = 1; i <= 3; ++i) {
                FormTable[w].TextBoxs[i]->Visible = true;
                FormTable[w].TextBoxs[i]->setFocus(false);
            }
        for (auto [w, i] : c.focused) {
            UI_clsTextBox& box = *FormTable[w].TextBoxs[static_cast<size_t>(i)];
            // Create comes before setFocus in every case, and the ASSERT confirms that the focus
            // took.
            box.Create("", "", "", "", 0, 12, 1, 10, 10, false, "", "宋体");
            box.setFocus(true);
            ASSERT_TRUE(box.GetFocus());
            if (c.hideTheBox) box.Visible = false;
        }
        Frame();
        EXPECT_EQ(FocusFormIndex, c.form);
        EXPECT_EQ(FocusControlIndex, c.box);
    }
}

TEST_F(Dispatch, FinishedAnimationRaisesItsEventEveryFrameWhileShown) {
    const int16_t w = AddWindow(0, 0, 40, 40);
    // Placed at (50, 50), away from the pointer at (10, 10), so only IsOver drives the event.
    UI_clsAnimation& a = AddControl(FormTable[w].Animations, 50, 50, 5, 5);
    a.IsOver = true;
    x_ = y_ = 10;
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(events_, Events{"AnimationOver 1.1"}) << frame;
    }
    // Hiding the animation stops the event.
    a.Visible(false);
    Frame();
    EXPECT_TRUE(events_.empty());
}

// ---- following and changes mid-pass ------------------------------------------------------------

TEST_F(Dispatch, ControlsFollowTheirWindowFromTheFrameAfterItMoved) {
    const int16_t w = AddWindow(10, 10, 30, 30);
    UI_clsButton& button = AddControl(FormTable[w].Buttons, 12, 14, 5, 5);
    UI_clsLabel& label = AddControl(FormTable[w].Labels, 20.5f, 20, 5, 5);
    UI_clsPicture& picture = AddControl(FormTable[w].Pictures, 11, 11, 5, 5);
    UI_clsTextBox& box = AddControl(FormTable[w].TextBoxs, 15, 15, 5, 5);
    // The window moved before its first frame: nothing follows then.
    FormTable[w].Form->Left(13);
    // The first frame only records ShownLeft 13 and moves nothing, since the window has no earlier
    // shown place.
    Frame();
    EXPECT_EQ(FormTable[w].ShownLeft, 13);
    EXPECT_FLOAT_EQ(button.Left(), 12);
    // Moved 7 pixels right between two frames: every control follows once.
    FormTable[w].Form->Left(20);
    Frame();
    // Each control shifts by the 7 between ShownLeft 13 and Left 20: button 12 to 19, label 20.5
    // to 27.5, picture 11 to 18 and text box 15 to 22, with tops unchanged.
    EXPECT_FLOAT_EQ(button.Left(), 19);
    EXPECT_FLOAT_EQ(label.Left(), 27.5f);
    EXPECT_FLOAT_EQ(picture.Left(), 18);
    EXPECT_FLOAT_EQ(box.Left(), 22);
    EXPECT_FLOAT_EQ(button.Top(), 14);
    EXPECT_EQ(FormTable[w].ShownLeft, 20);
    // With Left equal to ShownLeft, the next frame moves nothing.
    Frame();
    EXPECT_FLOAT_EQ(button.Left(), 19);
}

TEST_F(Dispatch, AWindowAppendedByAHandlerIsFirstVisitedInTheNextFrame) {
    const int16_t w = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[w].Buttons, 5, 5, 20, 20);
    AddControl(FormTable[w].Buttons, 5, 5, 20, 20);
    x_ = y_ = 10;
    int16_t appended = 0;
    // The handler runs for both buttons of window 1 and appends window 2 only on the first call.
    UIEvents.ButtonClick = [&](int16_t window, int16_t button) {
        Record("ButtonClick", window, button);
        if (appended != 0) return;
        // The handler builds a window on top and refills its own window's buttons.
        appended = AddWindow(0, 0, 40, 40);
        AddControl(FormTable[appended].Buttons, 5, 5, 20, 20);
    };
    bMouseClick = true;
    Frame();
    EXPECT_EQ(events_, (Events{"ButtonClick 1.1", "ButtonClick 1.2"}));
    // The pass over window 1 went on to button 2, but window 2 was not visited, so its shown place
    // stays unset.
    EXPECT_EQ(FormTable[appended].ShownLeft, kNotShown);
    bMouseClick = true;
    Frame();
    // In the next frame window 2 is visited: its button takes the click and its ShownLeft becomes
    // 0.
    EXPECT_EQ(events_, (Events{"ButtonClick 1.1", "ButtonClick 1.2", "ButtonClick 2.1"}));
    EXPECT_EQ(FormTable[appended].ShownLeft, 0);
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(Dispatch, AHandlerThatEmptiesItsWindowEndsTheFramesDispatchWithError9) {
    const int16_t a = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[a].Buttons, 5, 5, 20, 20);
    AddControl(FormTable[a].Buttons, 5, 5, 20, 20);
    const int16_t b = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[b].Buttons, 5, 5, 20, 20);
    // Clearing window a's controls inside the first button's click makes the pass fail at the next
    // index.
    UIEvents.ButtonClick = [&](int16_t window, int16_t button) {
        Record("ButtonClick", window, button);
        FormTable[a].ClearControls();
    };
    x_ = y_ = 10;
    bMouseClick = true;
    events_.clear();
    try {
        DrawFrame([this] { DispatchUIEvents(x_, y_); });
        ADD_FAILURE() << "the dispatch went on";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrSubscript);
    }
    // Nothing after the failure was asked: window b's button kept quiet.
    EXPECT_EQ(events_, Events{"ButtonClick 1.1"});
    // Window b was never reached, so its shown place stays unset.
    EXPECT_EQ(FormTable[b].ShownLeft, kNotShown);
}

TEST_F(Dispatch, AFailingHandlerIsLoggedUnderItsOwnNameAndThePassGoesOn) {
    FormIndexHall = AddWindow(0, 0, 40, 40);
    AddControl(FormTable[FormIndexHall].Buttons, 5, 5, 20, 20);
    AddControl(FormTable[FormIndexHall].Buttons, 5, 5, 20, 20);
    // The hall's room hook fails with a division error, and only for button 1.
    HallHooks.Room_ButtonClick = [](int16_t button) {
        if (button == 1) throw RuntimeError(kErrDivisionByZero);
    };
    // The recorder forwards to ButtonClick, so the failure rises from inside a dispatched handler.
    UIEvents.ButtonClick = [this](int16_t window, int16_t button) {
        Record("ButtonClick", window, button);
        ButtonClick(window, button);
    };
    iMouseButton = 1;
    x_ = y_ = 10;
    bMouseClick = true;
    Frame();
    EXPECT_EQ(events_, (Events{"ButtonClick 1.1", "ButtonClick 1.2"}));
    // The failure is logged under the handler's name, and button 2 was still asked after it.
    EXPECT_NE(ErrorLog().find("ButtonClick"), std::string::npos) << ErrorLog();
}

// ---- drawing order ------------------------------------------------------------------------------

TEST_F(Dispatch, WindowsAndTheirControlsAreDrawnBottomToTopWithTheMessageBoxLast) {
    // Lower is red over 0..40 with a white picture over 20..40, upper is green over 30..60, and
    // the message box is blue over x 50..64.
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
    const int16_t lower = AddWindow(0, 0, 40, 40, kRed);
    AddControl(FormTable[lower].Pictures, 20, 20, 20, 20).LoadFromTexture(Solid(20, 20, kWhite), 20, 20);
    const int16_t upper = AddWindow(30, 30, 30, 30, kGreen);
    FormIndexMsg = AddWindow(50, 0, 14, 64, kBlue);
    FormZOrder = {FormIndexMsg, lower, upper};
    SelectName = "Form" + std::to_string(lower);  // raised above upper, the message box still above it
    x_ = y_ = 60;
    Frame();
    // The last entry of FormZOrder is drawn last: lower moved above upper, and the message box
    // stays on top.
    EXPECT_EQ(FormZOrder, (std::vector<int16_t>{upper, lower, FormIndexMsg}));
    // (35, 35) lies in both lower's picture and upper, so white there shows lower drawn later;
    // (45, 45) lies only in upper; (55, 35) lies in upper and the box, which wins; (5, 50) lies in
    // no window and stays black.
    EXPECT_TRUE(Near(UIDevice->ReadPixel(5, 5), kRed, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(35, 35), kWhite, 0));  // lower's picture over upper
    EXPECT_TRUE(Near(UIDevice->ReadPixel(45, 45), kGreen, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(55, 35), kBlue, 0));   // the message box over both
    EXPECT_TRUE(Near(UIDevice->ReadPixel(5, 50), kBlack, 0));
}

}  // namespace
