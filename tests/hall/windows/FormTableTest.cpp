// The window table: creation order and stacking, refilling a window, and the
// 32,767-window limit.
#include <gtest/gtest.h>

#include "base/RuntimeError.h"
#include "hall/windows/Mod_Form.h"

namespace {

// A new window holds one entry in each of these sixteen lists, so subtracting 16 leaves 0 for a
// window without controls.
size_t ControlsHeld(const FormInfo& f) {
    return f.Buttons.size() + f.Labels.size() + f.ListBoxs.size() + f.Pictures.size() + f.ProgressBars.size() +
           f.ScrollBars.size() + f.TextBoxs.size() + f.ComboBoxs.size() + f.CmdFormats.size() + f.TreeViews.size() +
           f.Louvers.size() + f.ListViews.size() + f.Animations.size() + f.ToolTips.size() + f.ListBoxExs.size() +
           f.Sliders.size() - 16;
}

// Index 0 of FormTable is unused, so three windows give a table of four entries. FormZOrder lists
// 1, 2 and 3 in the order they were created.
TEST(FormTable, NewWindowsCountFromOneAndStackInCreationOrder) {
    for (int i = 0; i < 3; ++i) CreateFormInfo({}, 0);
    EXPECT_EQ(FormCount, 3);
    ASSERT_EQ(FormTable.size(), 4u);
    EXPECT_EQ(FormZOrder, (std::vector<int16_t>{1, 2, 3}));
    for (int i = 1; i <= 3; ++i) {
        const FormInfo& f = FormTable[static_cast<size_t>(i)];
        EXPECT_EQ(f.ShownLeft, 99999);
        EXPECT_EQ(f.ShownTop, 99999);
        EXPECT_TRUE(f.Form->Active);
        EXPECT_EQ(f.Form->ColorKey(), static_cast<int32_t>(0xFFFF00FFu));
        EXPECT_EQ(ControlsHeld(f), 0u);
    }
}

// Passing an existing index refills that record in place. The FormInfo address and the form object
// stay the same, and the layout position is kept. ShownLeft returns to 99999 and the form becomes
// active again. Every control is released, so the button's use count falls to 1, the test's own
// reference.
TEST(FormTable, RefillKeepsPlaceObjectAndLayoutPositionAndDropsControls) {
    for (int i = 0; i < 3; ++i) CreateFormInfo({}, 0);
    FormInfo& second = FormTable[2];
    const UI_clsForm* window = second.Form.get();
    FormInfo* record = &second;
    second.LayoutLeft = 40;
    second.LayoutTop = 50;
    second.ShownLeft = 7;
    second.Form->Active = false;
    auto button = std::make_shared<UI_clsButton>();
    second.Buttons.push_back(button);
    second.Labels.push_back(std::make_shared<UI_clsLabel>());

    CreateFormInfo({}, 2);
    EXPECT_EQ(FormCount, 3);
    EXPECT_EQ(FormZOrder, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(&FormTable[2], record);
    EXPECT_EQ(FormTable[2].Form.get(), window);
    EXPECT_EQ(FormTable[2].LayoutLeft, 40);
    EXPECT_EQ(FormTable[2].LayoutTop, 50);
    EXPECT_EQ(FormTable[2].ShownLeft, 99999);
    EXPECT_TRUE(FormTable[2].Form->Active);
    EXPECT_EQ(ControlsHeld(FormTable[2]), 0u);
    EXPECT_EQ(button.use_count(), 1);  // the table let go of it
}

// Appending 200 windows must leave record 1 at the same address, so references to a FormInfo
// outlive later creations.
TEST(FormTable, RecordsStayPutWhileWindowsAreAppended) {
    CreateFormInfo({}, 0);
    const FormInfo* first = &FormTable[1];
    for (int i = 0; i < 200; ++i) CreateFormInfo({}, 0);
    EXPECT_EQ(&FormTable[1], first);
}

// FormCount is forced to INT16_MAX to raise kErrOverflow, and to 1 with index 2 to raise
// kErrSubscript. Both errors must leave the count, the two-entry table and the stacking unchanged.
TEST(FormTable, FullTableAndUnknownIndexChangeNothing) {
    CreateFormInfo({}, 0);
    struct Case {
        const char* name;
        int16_t count;
        int16_t index;
        int32_t error;
    } cases[] = {{"full table", INT16_MAX, 0, kErrOverflow}, {"index beyond the count", 1, 2, kErrSubscript}};
    for (const Case& c : cases) {
        FormCount = c.count;
        try {
            CreateFormInfo({}, c.index);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), c.error) << c.name;
        }
        EXPECT_EQ(FormCount, c.count) << c.name;
        EXPECT_EQ(FormTable.size(), 2u) << c.name;
        EXPECT_EQ(FormZOrder, std::vector<int16_t>{1}) << c.name;
    }
}

}  // namespace
