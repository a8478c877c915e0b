#include "hall/windows/clsInterFace.h"

#include <type_traits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Form.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/lists/UI_clsTreeView.h"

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
    // In this order (not the record's): banners before markup views and trees,
    // animations and tooltips before list views.
    const auto shift = [dx, dy](auto&... arrays) { (Shift(arrays, dx, dy), ...); };
    shift(info.Buttons, info.Labels, info.ListBoxs, info.Pictures, info.ProgressBars, info.ScrollBars, info.TextBoxs,
          info.ComboBoxs, info.Louvers, info.CmdFormats, info.TreeViews, info.Animations, info.ToolTips, info.ListViews,
          info.ListBoxExs);
}
