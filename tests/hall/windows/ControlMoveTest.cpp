// Moving a window under program control with its controls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/clsInterFace.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/lists/UI_clsTreeView.h"

namespace {

// One control of an array: its position read as doubles.
struct Probe {
    // kind names the control class in failure messages; left and top read the live control, so a
    // probe sees every later move.
    const char* kind;
    std::function<double()> left, top;
};

// Appends a new control of class C, places it and records a probe; the position is cast to the
// type Left returns, so 110.5 becomes 110 in an integer class.
template <typename C>
void Place(ControlArray<C>& controls, const char* kind, double left, double top, std::vector<Probe>& probes) {
    controls.push_back(std::make_shared<C>());
    std::shared_ptr<C> c = controls.back();
    using P = decltype(c->Left());
    c->Left(static_cast<P>(left));
    c->Top(static_cast<P>(top));
    // The lambdas hold the shared_ptr, which keeps the control alive as long as the probe exists.
    probes.push_back({kind, [c] { return static_cast<double>(c->Left()); },
                      [c] { return static_cast<double>(c->Top()); }});
}

class ControlMove : public ControlFixture {
protected:
    // Window 1 at (100, 100), 200 x 200, movable, with one control of each
    // moved class at (110.5, 120) (integer classes at (110, 120)) and a
    // slider at (150, 150).
    void SetUp() override {
        ControlFixture::SetUp();
        CreateFormInfo({}, 0);
        FormInfo& f = FormTable[1];
        f.Form->Left(100);
        f.Form->Top(100);
        f.Form->Width(200);
        f.Form->Height(200);
        // Marks the window movable; the drag cases below grab it with the mouse.
        f.Form->canmove = true;
        Place(f.Buttons, "button", 110.5, 120, probes_);
        Place(f.Labels, "label", 110.5, 120, probes_);
        Place(f.ListBoxs, "list box", 110, 120, probes_);
        Place(f.Pictures, "picture", 110.5, 120, probes_);
        Place(f.ProgressBars, "progress bar", 110.5, 120, probes_);
        Place(f.ScrollBars, "scroll bar", 110, 120, probes_);
        Place(f.TextBoxs, "text box", 110.5, 120, probes_);
        Place(f.ComboBoxs, "combo box", 110.5, 120, probes_);
        Place(f.Louvers, "banner", 110, 120, probes_);
        Place(f.CmdFormats, "markup view", 110, 120, probes_);
        Place(f.TreeViews, "tree view", 110, 120, probes_);
        Place(f.Animations, "animation", 110.5, 120, probes_);
        Place(f.ToolTips, "tooltip", 110.5, 120, probes_);
        Place(f.ListViews, "list view", 110, 120, probes_);
        Place(f.ListBoxExs, "expandable list", 110, 120, probes_);
        // Sliders get their own probe list because a move leaves them in place.
        Place(f.Sliders, "slider", 150, 150, sliders_);
    }

    std::vector<Probe> probes_, sliders_;
};

TEST_F(ControlMove, ControlsMoveWithTheWindowAndSlidersStay) {
    std::vector<double> lefts;
    for (const Probe& p : probes_) lefts.push_back(p.left());
    // Moving from (100, 100) to (130, 80) shifts by +30 and -20: controls at (110.5, 120) end at
    // (140.5, 100), and the shown position is recorded.
    objInterFace.ControlMove(1, 130, 80);
    const FormInfo& f = FormTable[1];
    EXPECT_EQ(f.Form->Left(), 130);
    EXPECT_EQ(f.Form->Top(), 80);
    EXPECT_EQ(f.ShownLeft, 130);
    EXPECT_EQ(f.ShownTop, 80);
    for (size_t i = 0; i < probes_.size(); ++i) {
        EXPECT_EQ(probes_[i].left(), lefts[i] + 30) << probes_[i].kind;  // 110.5 + 30 keeps its half
        EXPECT_EQ(probes_[i].top(), 100) << probes_[i].kind;
    }
    EXPECT_EQ(sliders_[0].left(), 150);
    EXPECT_EQ(sliders_[0].top(), 150);
}

TEST_F(ControlMove, TheSamePlaceOrIndexZeroChangesNothingAndTheDragGoesOn) {
    UI_clsForm& form = *FormTable[1].Form;
    form.MouseIn(110, 110, false, true, false, 0);  // the player grabs the window
    // The same place as now moves nothing and leaves ShownLeft at kNotShown; index 0 is ignored as
    // well, keeping the Left of 7 set just before.
    objInterFace.ControlMove(1, 100, 100);
    FormTable[0].Form->Left(7);
    objInterFace.ControlMove(0, 50, 50);
    EXPECT_EQ(FormTable[0].Form->Left(), 7);
    EXPECT_EQ(FormTable[1].ShownLeft, kNotShown);
    EXPECT_EQ(FormTable[1].ShownTop, kNotShown);
    for (const Probe& p : probes_) EXPECT_EQ(p.top(), 120) << p.kind;
    // The grab was not ended: taken at (110, 110) with the pointer now at (120, 125), the window
    // follows to (110, 115).
    form.MouseIn(120, 125, false, true, false, 0);  // the drag follows the pointer
    EXPECT_EQ(form.Left(), 110);
    EXPECT_EQ(form.Top(), 115);
}

TEST_F(ControlMove, AMoveEndsADragUnderWay) {
    UI_clsForm& form = *FormTable[1].Form;
    form.MouseIn(110, 110, false, true, false, 0);
    // A real move of 3 ends the grab, so the next press at (200, 200) starts a new drag instead of
    // dragging by (90, 90).
    objInterFace.ControlMove(1, 103, 100);
    EXPECT_EQ(probes_[0].left(), 113.5);  // 110.5 + 3
    form.MouseIn(200, 200, false, true, false, 0);  // a fresh grab: the window stays
    EXPECT_EQ(form.Left(), 103);
    EXPECT_EQ(form.Top(), 100);
}

TEST_F(ControlMove, AnIndexBeyondTheTableFailsBeforeAnythingMoves) {
    // Index 2 lies past the table and -1 below it; each one throws kErrSubscript.
    for (int16_t index : {int16_t{2}, int16_t{-1}}) {
        try {
            objInterFace.ControlMove(index, 0, 0);
            ADD_FAILURE() << index;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrSubscript);
        }
    }
    // The failed calls left the window and its controls where they were.
    EXPECT_EQ(FormTable[1].Form->Left(), 100);
    EXPECT_EQ(probes_[0].left(), 110.5);
}

}  // namespace
