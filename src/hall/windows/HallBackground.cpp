/*
 * Shows the hall window's background pictures and changes them on a timer. ApplyBackgroundInterval
 * turns the skin window's interval choice into a start time in the combo box Tag and a length in
 * lngBackgroundPeriod. TimedBackgroundChange, called again and again, compares that start with the
 * clock and moves the hall window's committed id on by one, so the hall Tag carries the cycle from
 * call to call.
 */
#include "hall/windows/HallBackground.h"

#include "base/GameGlobals.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "hall/windows/Mod_Form.h"
#include "platform/Clock.h"

std::string strPiFuInterval;

namespace {

// The hall-windows state reset empties the last applied text, so the first apply after a reset
// never counts as unchanged.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] { strPiFuInterval.clear(); });

UI_clsComboBox& IntervalBox() { return *At(At(FormTable, FormIndexPiFu).ComboBoxs, 1); }

}  // namespace

void ShowHallBackground(int16_t n) {
    UI_clsForm& hall = *At(FormTable, FormIndexHall).Form;
    EnginePicture raw = GetPictureRaw(2, n);
    hall.RenderToFormEx(At(raw.Bitmaps, 0), 0, 0, true);
    EnginePicture pic = GetPicture(2, n);
    hall.LoadPicFormTexture(At(pic.Textures, 0), num::CLng(At(pic.Width, 0)), num::CLng(At(pic.Height, 0)), 0, 0);
}

void ApplyBackgroundInterval(bool compare) {
    UI_clsComboBox& box = IntervalBox();
    const std::string chosen = box.text();
    const std::string t = text::Trim(chosen);
    if (!compare || t != strPiFuInterval) {
        if (t != "无" && !t.empty()) {
            // The start is kept as the clock's decimal text; TimedBackgroundChange reads an empty
            // Tag as 0, and 0 means the change is off.
            box.Tag = std::to_string(platform::Clock::Now());
            if (t == "10分钟") lngBackgroundPeriod = 600000;
            else if (t == "30分钟") lngBackgroundPeriod = 1800000;
            else if (t == "60分钟") lngBackgroundPeriod = 3600000;
        } else {
            box.Tag.clear();
        }
    }
    strPiFuInterval = chosen;
}

void TimedBackgroundChange() {
    UI_clsComboBox& box = IntervalBox();
    const double start = num::Val(box.Tag);
    const int64_t now = platform::Clock::Now();
    // The change waits until more than one full period has passed, e.g. with start 1000 and period
    // 600000 nothing happens until the clock passes 601000.
    if (!(start > 0 && static_cast<double>(now) - start > static_cast<double>(lngBackgroundPeriod))) return;
    UI_clsForm& hall = *At(FormTable, FormIndexHall).Form;
    // The next id comes from the committed one, e.g. committed 3 gives 4, and committed 4 gives 5,
    // which wraps to 2.
    int16_t n = num::CInt(num::Val(hall.Tag) + 1);
    if (n > 4) n = 2;
    ShowHallBackground(n);
    hall.Tag = std::to_string(n);
    // The clock is read again after drawing, so drawing time does not shorten the next interval.
    box.Tag = std::to_string(platform::Clock::Now());
}
