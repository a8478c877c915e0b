#include "hall/windows/clsInterFace.h"

#include <type_traits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Form.h"
#include "ui/controls/UI_clsPicture.h"

clsInterFace objInterFace;

namespace {

// A position moved by d in the position's own type: floating-point sums in
// double precision stored as single, integer sums range-checked.
template <typename P>
P Moved(P value, int32_t d) {
    const double sum = static_cast<double>(value) + d;
    if constexpr (std::is_floating_point_v<P>)
        return static_cast<float>(sum);
    else if constexpr (sizeof(P) == 2)
        return num::CInt(sum);
    else
        return num::CLng(sum);
}

template <typename C>
void Shift(ControlArray<C>& controls, int32_t dx, int32_t dy) {
    for (size_t i = 1; i < controls.size(); ++i) {
        C& c = *controls[i];
        c.Left(Moved(c.Left(), dx));
        c.Top(Moved(c.Top(), dy));
    }
}

int32_t Difference(int32_t a, int32_t b) { return num::CLng(static_cast<double>(a) - b); }

}  // namespace

void clsInterFace::ControlMove(int16_t findex, int32_t FLeftA, int32_t FTopA) {
    FormInfo& info = At(FormTable, findex);
    UI_clsForm& form = *info.Form;
    if (findex == 0 || (FLeftA == form.Left() && FTopA == form.Top())) return;
    form.MouseIn(1, 1, false, false, false, 0);  // button up: ends a drag of the window
    const int32_t oldLeft = form.Left(), oldTop = form.Top();
    form.Left(FLeftA);
    form.Top(FTopA);
    info.ShownLeft = form.Left();
    info.ShownTop = form.Top();
    const int32_t dx = Difference(form.Left(), oldLeft), dy = Difference(form.Top(), oldTop);
    // In this order; tree views and list views have no control class in the
    // hall yet, so their arrays hold element 0 alone.
    Shift(info.Buttons, dx, dy);
    Shift(info.Labels, dx, dy);
    Shift(info.ListBoxs, dx, dy);
    Shift(info.Pictures, dx, dy);
    Shift(info.ProgressBars, dx, dy);
    Shift(info.ScrollBars, dx, dy);
    Shift(info.TextBoxs, dx, dy);
    Shift(info.ComboBoxs, dx, dy);
    Shift(info.Louvers, dx, dy);
    Shift(info.CmdFormats, dx, dy);
    Shift(info.Animations, dx, dy);
    Shift(info.ToolTips, dx, dy);
    Shift(info.ListBoxExs, dx, dy);
}
