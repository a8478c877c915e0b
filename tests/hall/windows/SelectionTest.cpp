// Selection names: the press hit test over stacked windows, the name parser,
// the menus' hit test and the shared tooltips' set-up.
//
// Sections: scene | TheSelect | GetFormIndex | window predicates | menus | tooltips
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/GameGlobals.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/lists/UI_clsTreeView.h"

namespace {

// ---- scene --------------------------------------------------------------------------------------

template <typename C>
C& Add(ControlArray<C>& controls, float left, float top, float width, float height) {
    controls.push_back(std::make_shared<C>());
    C& c = *controls.back();
    c.Left(left);
    c.Top(top);
    c.Width(width);
    c.Height(height);
    c.Visible = true;
    return c;
}

int16_t AddWindow(int32_t left, int32_t top, int32_t width, int32_t height) {
    CreateFormInfo({}, 0);
    UI_clsForm& f = *FormTable[static_cast<size_t>(FormCount)].Form;
    f.Left(left);
    f.Top(top);
    f.Width(width);
    f.Height(height);
    return FormCount;
}

class Selection : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        bTrapError = true;
    }

    // 1 the hall (0, 0, 200 x 200): its background picture 1 over all of it,
    //   picture 2 at (10, 10, 20 x 20), label 1 at (50, 50, 20 x 20).
    // 2 a window (100, 100, 50 x 50): picture 1 (100, 100, 30 x 30) under
    //   button 1 (110, 110, 10 x 10); a hidden button 2 over all of it.
    // 3 a hidden window (0, 0, 60 x 60) filled by its button 1.
    // 4 on top, (160, 0, 40 x 40), transparent in its left half.
    void BuildScene() {
        FormIndexHall = AddWindow(0, 0, 200, 200);
        Add(FormTable[1].Pictures, 0, 0, 200, 200);
        Add(FormTable[1].Pictures, 10, 10, 20, 20);
        Add(FormTable[1].Labels, 50, 50, 20, 20);
        AddWindow(100, 100, 50, 50);
        Add(FormTable[2].Pictures, 100, 100, 30, 30);
        Add(FormTable[2].Buttons, 110, 110, 10, 10);
        Add(FormTable[2].Buttons, 100, 100, 50, 50).Visible = false;
        AddWindow(0, 0, 60, 60);
        Add(FormTable[3].Buttons, 0, 0, 60, 60);
        FormTable[3].Form->Visible(false);
        AddWindow(160, 0, 40, 40);
        TexturePtr half = Solid(40, 40, 0xFF00FF00u);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 20; ++x) half->MutablePixels()[static_cast<size_t>(y * 40 + x)] = 0;
        FormTable[4].Form->LoadPicFormTexture(half, 40, 40, 0, 0);
    }
};

// ---- TheSelect ----------------------------------------------------------------------------------

TEST_F(Selection, PressSelectsTheTopmostElementUnderThePointer) {
    BuildScene();
    struct Case {
        float x, y;
        const char* name;
        int16_t pressed;  // SelectFormIndex afterwards
    } const cases[] = {
        {115, 115, "2_Button1", -1},  // a button over a picture wins
        {120, 120, "2_Button1", -1},  // right and bottom edges count
        {121, 121, "2_Picture1", -1},
        {140, 140, "Form2", 2},       // the window's own surface; the hidden button is skipped
        {15, 15, "1_Picture2", -1},
        {55, 55, "1_Label1", -1},
        {5, 5, "Form1", 1},           // the hall's picture 1 is never hit; the hidden window is skipped
        {165, 10, "Form1", 1},        // a transparent pixel of the top window falls through
        {190, 10, "Form4", 4},
        {500, 500, "", -1},
    };
    for (const Case& c : cases) {
        SelectFormIndex = -1;
        EXPECT_EQ(TheSelect(c.x, c.y), c.name) << c.x << "," << c.y;
        EXPECT_EQ(SelectFormIndex, c.pressed) << c.x << "," << c.y;
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(Selection, KindsAreTestedInTheirOrderWhateverTheirArrays) {
    const int16_t w = AddWindow(0, 0, 100, 100);
    Add(FormTable[1].Labels, 0, 0, 50, 50);
    Add(FormTable[1].Pictures, 0, 0, 50, 50);
    EXPECT_EQ(TheSelect(10, 10), "1_Picture1");  // pictures before labels
    Add(FormTable[1].ComboBoxs, 0, 0, 50, 50);
    EXPECT_EQ(TheSelect(10, 10), "1_ComboBox1");
    // Markup views before tree views, list views before both.
    auto tree = std::make_shared<UI_clsTreeView>();
    tree->Left(60);
    tree->Top(0);
    tree->Width(30);
    tree->Height(30);
    tree->Visible(true);
    FormTable[1].TreeViews.push_back(tree);
    EXPECT_EQ(TheSelect(65, 5), "1_TreeView1");
    Add(FormTable[1].CmdFormats, 60, 0, 30, 30);
    EXPECT_EQ(TheSelect(65, 5), "1_Format1");
    Add(FormTable[1].ListViews, 60, 0, 30, 30);
    EXPECT_EQ(TheSelect(65, 5), "1_ListView1");
    // Banners and expandable lists are never selected: the window is.
    FormTable[1].Louvers.push_back(std::make_shared<UI_clsLouver>());
    FormTable[1].Louvers.back()->Create(0, 0, 100, 100, false);
    FormTable[1].Louvers.back()->Visible = true;
    EXPECT_EQ(TheSelect(70, 70), "Form" + std::to_string(w));
}

// ---- GetFormIndex -------------------------------------------------------------------------------

TEST_F(Selection, NamesSplitIntoWindowKindAndControl) {
    struct Case {
        const char* name;
        int16_t form, control;
        const char* kind;
    } const cases[] = {
        // The caller's values are -5, -5 and "x": what the name does not set stays.
        {"Form7", 7, -5, "x"},
        {"Form", 0, -5, "x"},
        {"12_ListBox10", 12, 10, "ListBox"},
        {"5_Text12", 5, 12, "Text"},
        {"Menu3", -5, -5, "x"},
        {"1_Button99999", 1, -5, "Button"},  // the control index overflows
        {"Form99999", -5, -5, "x"},
        {"7", -5, -5, "x"},
    };
    for (const Case& c : cases) {
        int16_t form = -5, control = -5;
        std::string kind = "x";
        GetFormIndex(c.name, form, control, kind);
        EXPECT_EQ(form, c.form) << c.name;
        EXPECT_EQ(control, c.control) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    EXPECT_NE(ErrorLog().find("GetFormIndex,Mod_Function"), std::string::npos);
}

// ---- window predicates --------------------------------------------------------------------------

TEST_F(Selection, OnlyTheHallIsTheBottomAndNoWindowIsTheMessageBox) {
    FormIndexHall = AddWindow(0, 0, 100, 100);
    AddWindow(0, 0, 100, 100);
    EXPECT_TRUE(IsFormBottom(1));
    EXPECT_FALSE(IsFormBottom(2));
    int32_t x = 50, y = 50;
    EXPECT_FALSE(IsSelectMsgBox(x, y));  // SelectMsgBoxIndex stays 0
    SelectMsgBoxIndex = 2;
    x = 100;
    y = 100;
    EXPECT_TRUE(IsSelectMsgBox(x, y));
    x = 101;
    EXPECT_FALSE(IsSelectMsgBox(x, y));
}

// ---- menus --------------------------------------------------------------------------------------

TEST_F(Selection, MenusHitByLowestVisibleIndex) {
    EXPECT_EQ(SelectMenu(0, 0), "");  // the table holds element 0 alone
    const auto add = [](int16_t left, int16_t top, int16_t side, bool shown) {
        auto m = std::make_shared<UI_clsMenu>();
        m->Left(left);
        m->Top(top);
        m->Width(side);
        m->Height(side);
        m->Visible = shown;
        MenuTable.push_back(m);
    };
    add(10, 10, 50, true);
    add(30, 30, 50, true);
    add(0, 0, 200, false);
    struct Case {
        float x, y;
        const char* name;
    } const cases[] = {
        {40, 40, "Menu1"}, {60, 60, "Menu1"}, {61, 61, "Menu2"}, {80, 80, "Menu2"}, {5, 5, ""}, {81, 81, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectMenu(c.x, c.y), c.name) << c.x;
}

// ---- tooltips -----------------------------------------------------------------------------------

TEST_F(Selection, SharedTipsAreSetUpHidden) {
    objToolTip.Visible = true;
    ArmsCompareTips[1].Visible = true;
    CreatelzTooltip();
    CreateArmsCompareTips();
    UI_clsToolTip fresh;  // a plain box with the tooltip's own font
    fresh.Create();
    struct Expect {
        const UI_clsToolTip* tip;
        int32_t frame;
        std::string font;
    } const tips[] = {
        {&objToolTip, D3DColorARGB(200, 229, 189, 38), "黑体"},
        {&ArmsCompareTips[1], D3DColorARGB(200, 153, 204, 255), fresh.FontName()},
        {&ArmsCompareTips[2], D3DColorARGB(200, 153, 204, 255), fresh.FontName()},
    };
    for (const Expect& e : tips) {
        EXPECT_FALSE(e.tip->Visible);
        EXPECT_EQ(e.tip->FrameColor(), e.frame);
        EXPECT_EQ(e.tip->FillColor(), D3DColorARGB(200, 0, 0, 0));
        EXPECT_EQ(e.tip->FontName(), e.font);
        EXPECT_EQ(e.tip->fontSize(), 10);
        EXPECT_EQ(e.tip->Width(), 255);
        EXPECT_EQ(e.tip->GetBGdib(), nullptr);
    }
    EXPECT_NE(fresh.FontName(), "黑体");
    EXPECT_NE(ArmsCompareTips[0].FrameColor(), ArmsCompareTips[1].FrameColor());  // element 0 is not set up
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
