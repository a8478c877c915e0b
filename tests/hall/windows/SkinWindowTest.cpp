// The skin window: previewing, committing and returning to a hall
// background, the interval choice and the timed change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RAzozodOz.h"
#include "hall/windows/HallBackground.h"
#include "hall/windows/HallEventsFixture.h"
#include "hall/windows/Mod_Events.h"
#include "platform/Clock.h"

namespace {

class SkinWindow : public HallEventsFixture {
protected:
    void SetUp() override {
        HallEventsFixture::SetUp();
        platform::Clock::Install(clock_);
        Form(FormIndexHall).Tag = "2";
        Hall().Animations[0]->Tag = "2";
        iMouseButton = 1;
        engine::ClearCallLog();
    }
    void TearDown() override {
        platform::Clock::Install(nullptr);
        HallEventsFixture::TearDown();
    }
    static FormInfo& Hall() { return FormTable.at(static_cast<size_t>(FormIndexHall)); }
    static UI_clsComboBox& Box() { return *FormTable.at(static_cast<size_t>(FormIndexPiFu)).ComboBoxs[1]; }
    static std::string Committed() { return Form(FormIndexHall).Tag; }
    static std::string Previewed() { return Hall().Animations[0]->Tag; }
    // The backgrounds shown since the last call: each shows its picture's
    // pixels and then its texture, both fetched from the engine.
    static std::vector<int> Shown() {
        std::vector<int> ids;
        for (const auto& c : engine::CallLog()) {
            const std::string t = c.Text();
            if (t.rfind("JE_GetPicture(2,", 0) != 0) continue;
            ids.push_back(std::stoi(t.substr(16)));
        }
        engine::ClearCallLog();
        std::vector<int> once;
        for (size_t i = 0; i + 1 < ids.size(); i += 2) {
            EXPECT_EQ(ids[i], ids[i + 1]);
            once.push_back(ids[i]);
        }
        return once;
    }
    void Choose(int16_t item) {
        Box().listindex(item);
        Combo_Click(FormIndexPiFu, 1);
    }

    std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>(5000000);
};

TEST_F(SkinWindow, ButtonsPreviewCommitAndReturn) {
    struct Step {
        int16_t button;
        std::vector<int> shown;
        const char *previewed, *committed;
        bool stays;  // the window stays shown
    };
    const Step steps[] = {
        {3, {}, "2", "2", true},    // already previewed
        {4, {4}, "4", "2", true},   //
        {6, {4}, "4", "4", false},  // commit shows the preview again
        {5, {3}, "3", "4", true},   //
        {7, {4}, "4", "4", true},   // back to the committed one
        {2, {}, "4", "4", true},    // no action
        {5, {3}, "3", "4", true},   //
        {1, {}, "3", "4", false},   // closing keeps the preview on screen
    };
    for (const Step& s : steps) {
        Form(FormIndexPiFu).Visible(true);
        ButtonClick(FormIndexPiFu, s.button);
        EXPECT_EQ(Shown(), s.shown) << "button " << s.button;
        EXPECT_EQ(Previewed(), s.previewed) << "button " << s.button;
        EXPECT_EQ(Committed(), s.committed) << "button " << s.button;
        EXPECT_EQ(Form(FormIndexPiFu).Visible(), s.stays) << "button " << s.button;
    }
    // The timed change goes on from the committed id, not the preview.
    Box().Tag = std::to_string(clock_->Millis() - 1);
    TimedBackgroundChange();
    EXPECT_EQ(Shown(), std::vector<int>{2});
    EXPECT_EQ(Committed(), "2");
    EXPECT_EQ(Previewed(), "3");
    // Now commit brings the preview 3 back, where return would keep 2.
    ButtonClick(FormIndexPiFu, 6);
    EXPECT_EQ(Shown(), std::vector<int>{3});
    EXPECT_EQ(Committed(), "3");
}

TEST_F(SkinWindow, ChosenIntervalStartsOnceAndDrivesTheCycle) {
    iMouseButton = 1;
    Choose(2);
    EXPECT_EQ(Box().text(), "30分钟");
    EXPECT_EQ(Box().Tag, "");  // chosen, not yet applied
    const int64_t start = clock_->Millis();
    ButtonClick(FormIndexPiFu, 1);
    EXPECT_EQ(Box().Tag, std::to_string(start));
    EXPECT_EQ(lngBackgroundPeriod, 1800000);

    // The same text applied again later does not restart the interval.
    clock_->Advance(1000);
    Choose(2);
    ButtonClick(FormIndexPiFu, 7);
    EXPECT_EQ(Box().Tag, std::to_string(start));

    clock_->Set(start + 1800000);
    TimedBackgroundChange();
    EXPECT_TRUE(Shown().empty());
    // The cycle 2, 3, 4, 2, each interval restarting at the change.
    for (int want : {3, 4, 2}) {
        clock_->Advance(1800001);
        TimedBackgroundChange();
        EXPECT_EQ(Shown(), std::vector<int>{want});
        EXPECT_EQ(Committed(), std::to_string(want));
        EXPECT_EQ(Box().Tag, std::to_string(clock_->Millis()));
    }

    // "无" stops it.
    Choose(4);
    ButtonClick(FormIndexPiFu, 1);
    EXPECT_EQ(Box().Tag, "");
    clock_->Advance(99999999);
    TimedBackgroundChange();
    EXPECT_TRUE(Shown().empty());

    // Another window's combo box, or another box of this one, changes nothing.
    Box().listindex(1);
    Box().text("无");
    Combo_Click(FormIndexShop, 1);
    Combo_Click(FormIndexPiFu, 2);
    EXPECT_EQ(Box().text(), "无");
}

TEST_F(SkinWindow, LoginAppliesTheSavedTextWithoutComparing) {
    struct Case {
        const char* saved;
        int64_t periodBefore;
        bool running;
        int64_t period;
    };
    const Case cases[] = {
        {"60分钟", 0, true, 3600000},
        {" 10分钟 ", 0, true, 600000},
        {"15分钟", 0, true, 0},             // none of the four: the period of this run stays
        {"hand-edited", 1800000, true, 1800000},
        {"无", 600000, false, 600000},
        {"", 600000, false, 600000},
    };
    for (const Case& c : cases) {
        Box().text(c.saved);
        strPiFuInterval = c.saved;  // the same text as before: login applies it all the same
        lngBackgroundPeriod = c.periodBefore;
        Box().Tag = "";
        ApplyBackgroundInterval(false);
        EXPECT_EQ(Box().Tag, c.running ? std::to_string(clock_->Millis()) : "") << c.saved;
        EXPECT_EQ(lngBackgroundPeriod, c.period) << c.saved;
        EXPECT_EQ(strPiFuInterval, c.saved);
    }
    // With period 0 the background changes at the next duty after any time at all.
    Box().text("15分钟");
    lngBackgroundPeriod = 0;
    ApplyBackgroundInterval(false);
    clock_->Advance(1);
    TimedBackgroundChange();
    EXPECT_EQ(Shown(), std::vector<int>{3});
}

}  // namespace
