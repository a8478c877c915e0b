/*
 * Runs once per frame with the pointer state: finds the window whose text box holds focus, makes
 * the window under the pointer active, keeps a captured press on its window, takes focus from
 * every other text box, then hit-tests and draws FormTable entry 0's controls. FormZOrder's last
 * entry is treated as the top window. Each phase is handed to TrapStep as its own step, and entry
 * 0 is active only when no other window is.
 */
#include "app/Mod_ControlRender.h"

#include <functional>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

void Step(FunctionRef<void()> step) { TrapStep("ControlRender", "Mod_EngineOper", step); }

// position is 0-based in FormZOrder; the value stored there indexes FormTable.
UI_clsForm& FormAt(size_t position) { return *At(FormTable, At(FormZOrder, static_cast<long long>(position))).Form; }

// Calls visit(control, index) for every control of entry 0's array, from 1 upward.
template <typename C, typename Visit>
void EachOfEntry0(ControlArray<C> FormInfo::*array, Visit visit) {
    // Slot 0 and empty slots are skipped, and the size is read once before visiting.
    const size_t n = (At(FormTable, 0).*array).size();
    for (size_t i = 1; i < n; ++i) {
        const std::shared_ptr<C> c = At(At(FormTable, 0).*array, static_cast<long long>(i));
        if (c) visit(*c, i);
    }
}

}  // namespace

void ControlRender(int32_t& x, int32_t& y, bool& IsClick, bool& MouseDown) {
    int16_t ownerForm = 0;
    size_t ownerBox = 0;
    // The focus owner: the first focused box of an active window, from the top window down.
    Step([&] {
        // A focused box on entry 0 leaves ownerForm at 0, so the search goes on down.
        for (size_t k = FormZOrder.size(); k-- > 0 && ownerForm == 0;) {
            const int16_t w = At(FormZOrder, static_cast<long long>(k));
            FormInfo& f = At(FormTable, w);
            if (!f.Form->Active) continue;
            for (size_t i = 1; i < f.TextBoxs.size(); ++i) {
                if (At(f.TextBoxs, static_cast<long long>(i))->GetFocus()) {
                    ownerForm = w;
                    ownerBox = i;
                    break;
                }
            }
        }
    });

    bool found = false;
    size_t raised = 0;  // 1-based position of a window a click fell through to
    Step([&] {
        // A menu selection, a picture drag or a captured press skips hit-testing, leaving found
        // false for the next step.
        if (SelectName.find("Menu") != std::string::npos || PicDragging || SelectFormIndex != -1) return;
        const size_t count = FormZOrder.size();
        for (size_t i = count; i >= 1; --i) {
            UI_clsForm& form = FormAt(i - 1);
            if (!form.Visible()) continue;
            // Widening to 64 bits keeps Left plus Width from overflowing; points on the edges
            // count as inside.
            const bool inside = form.Left() <= x && x <= int64_t{form.Left()} + form.Width() && form.Top() <= y &&
                                y <= int64_t{form.Top()} + form.Height();
            if (inside && !found) {
                form.Active = true;
                ActiveFormIndex = At(FormZOrder, static_cast<long long>(i - 1));
                found = true;
                if (IsClick && form.CheckRect(x, y, IsClick, MouseDown) == 0) {
                    // The click fell on a part that does not take it: the lowest
                    // other window that takes the point gets it.
                    form.Active = false;
                    found = false;
                    // The search runs from the bottom (j = 1) and needs CheckRect above 0; if none
                    // takes the point, found stays false and a lower window containing it can
                    // still win later in this loop.
                    for (size_t j = 1; j <= count; ++j) {
                        if (j == i || FormAt(j - 1).CheckRect(x, y, IsClick, MouseDown) <= 0) continue;
                        FormAt(j - 1).Active = true;
                        found = true;
                        raised = j;
                        ActiveFormIndex = At(FormZOrder, static_cast<long long>(j - 1));
                        break;
                    }
                }
            } else if (i != raised) {
                form.Active = false;
            }
        }
    });
    Step([&] {
        if (found) return;
        ActiveFormIndex = 0;
        // A captured press keeps its window active.
        if (MouseDown && SelectFormIndex > -1) {
            ActiveFormIndex = SelectFormIndex;
            At(FormTable, SelectFormIndex).Form->Active = true;
            found = true;
        }
    });
    // Entry 0 is the backdrop: active exactly when no other window took the pointer or the
    // capture.
    Step([&] { At(FormTable, 0).Form->Active = !found; });
    Step([&] {
        // The first frame of a press captures the active window, which may be 0; later frames of
        // the press keep it.
        if (MouseDown && SelectFormIndex == -1) SelectFormIndex = ActiveFormIndex;
    });
    Step([&] {
        // With no owner, focus is left as it is; otherwise every other box in every ordered window
        // loses focus, so at most one box keeps it.
        if (ownerForm == 0) return;
        for (size_t k = FormZOrder.size(); k-- > 0;) {
            const int16_t w = At(FormZOrder, static_cast<long long>(k));
            FormInfo& f = At(FormTable, w);
            for (size_t i = 1; i < f.TextBoxs.size(); ++i)
                if (w != ownerForm || i != ownerBox) At(f.TextBoxs, static_cast<long long>(i))->setFocus(false);
        }
    });

    // Entry 0's controls, class by class; their answers raise nothing.
    Step([&] {
        // Buttons, labels and progress bars take float coordinates; list boxes, pictures, scroll
        // bars and animations take the ints.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        EachOfEntry0(&FormInfo::Buttons, [&](UI_clsButton& c, size_t) {
            if (!c.Visible) return;
            c.MouseIn(fx, fy, IsClick, MouseDown, false);
            c.Render();
        });
        EachOfEntry0(&FormInfo::Labels, [&](UI_clsLabel& c, size_t) {
            if (!c.Visible) return;
            c.MouseIn(fx, fy, IsClick, MouseDown, false);
            c.Render();
        });
        EachOfEntry0(&FormInfo::ListBoxs, [&](UI_clsListBox& c, size_t) {
            if (!c.Visible) return;
            c.MouseIn(x, y, IsClick, MouseDown, bMouseDblClick);
            c.Render();
        });
        EachOfEntry0(&FormInfo::Pictures, [&](UI_clsPicture& c, size_t) {
            if (!c.Visible) return;
            c.MouseIn(x, y, IsClick, MouseDown, false, 0);
            c.Render(false);
        });
        EachOfEntry0(&FormInfo::ProgressBars, [&](UI_clsProgressBar& c, size_t) {
            // Progress and scroll bars are skipped by a zero Value, not by Visible.
            if (c.Value() == 0) return;
            c.MouseIn(fx, fy, IsClick, MouseDown, false);
            c.Render();
        });
        EachOfEntry0(&FormInfo::ScrollBars, [&](UI_clsScrollBar& c, size_t) {
            if (c.Value() == 0) return;
            // Scroll bars draw before taking the pointer, the reverse of the other classes.
            c.Render();
            c.MouseIn(x, y, IsClick, MouseDown);
        });
        EachOfEntry0(&FormInfo::TextBoxs, [](UI_clsTextBox& c, size_t) { c.Render(); });
        // Read once, so every animation sees the same active state this frame.
        const bool entry0Active = At(FormTable, 0).Form->Active;
        EachOfEntry0(&FormInfo::Animations, [&](UI_clsAnimation& c, size_t) {
            if (entry0Active && !PicDragging && c.Visible()) c.MouseIn(x, y, IsClick, MouseDown, bMouseDblClick);
            c.ShowAnimation();
        });
        EachOfEntry0(&FormInfo::Louvers, [](UI_clsLouver& c, size_t i) {
            // Banner number 2 is never drawn here.
            if (i != 2 && c.Visible) c.Render(false);
        });
    });
}
