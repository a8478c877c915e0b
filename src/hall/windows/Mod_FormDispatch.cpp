// The hall's per-frame dispatch: turns the pointer and the mouse latches into
// window and control events, keeps the window stack in order and draws every
// shown window with its controls, bottom to top.
//
// Handlers run in the middle of the passes and may show, hide, move or append
// windows and refill control arrays. So every loop takes its bound when it
// starts, and every record and control is fetched by index again after each
// handler; a control the handler dropped ends the frame's dispatch with error 9.
//
// Sections: helpers | frame start | window pass | picture pass | control passes | after the windows
#include <string>

#include "base/GameGlobals.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/MessagePump.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/lists/UI_clsTreeView.h"

int16_t TopFormIndex = 0;
bool ComboClicked = false;

DispatchEventHandlers HallEventHandlers() {
    DispatchEventHandlers h;
    h.Labels_MouseMove = Labels_MouseMove;
    h.Labels_Click = Labels_Click;
    h.ListBoxClick = ListBoxClick;
    h.ButtonMouseMove = ButtonMouseMove;
    h.ButtonClick = ButtonClick;
    h.Combo_Click = Combo_Click;
    h.Animations_Click = Animations_Click;
    h.Sim_AnimationOver = Sim_AnimationOver;
    h.FormMouseMove = FormMouseMove;
    h.FormClick = FormClick;
    h.FormMouseDown = FormMouseDown;
    h.FormMouseDCLICK = FormMouseDCLICK;
    h.PictureMouseMove = PictureMouseMove;
    h.PictureMouseDown = PictureMouseDown;
    h.PictureClick = PictureClick;
    return h;
}

DispatchEventHandlers UIEvents = HallEventHandlers();

// ---- helpers ------------------------------------------------------------------------------------

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    TopFormIndex = 0;
    ComboClicked = false;
    UIEvents = HallEventHandlers();
});

// What every MouseIn of a window or a control answers.
enum HitCode : int32_t { kHitNone = 0, kHitOver = 1, kHitHeld = 2, kHitClick = 3, kHitDoubleClick = 4 };

// What the frame start read from SelectName.
struct Selection {
    int16_t form = 0;     // selected window
    int16_t control = 0;  // selected control, 0 for a window or nothing
    std::string kind;     // control kind, "" for a window or nothing
    int16_t raise = 0;    // the selected window, 0 for the hall window
};

FormInfo& Info(int16_t w) { return At(FormTable, w); }
UI_clsForm& FormOf(int16_t w) { return *Info(w).Form; }

template <typename C>
using Slot = ControlArray<C> FormInfo::*;

// Control i of window w's array; an empty slot gets a control with its defaults.
template <typename C>
C& ControlAt(int16_t w, Slot<C> array, size_t i) {
    std::shared_ptr<C>& slot = At(Info(w).*array, static_cast<long long>(i));
    if (!slot) slot = std::make_shared<C>();
    return *slot;
}

template <typename C>
bool Shown(const C& c) {
    if constexpr (requires { c.Visible(); })
        return c.Visible();
    else
        return c.Visible;
}

// The control keeps its offset from the window: moved by the window's
// movement since its last drawn frame, in whole pixels (fractions stay).
template <typename C>
void FollowWindow(const FormInfo& info, C& c) {
    const int32_t dx = info.Form->Left() - info.ShownLeft;
    const int32_t dy = info.Form->Top() - info.ShownTop;
    using P = decltype(c.Left());
    if (dx != 0) c.Left(static_cast<P>(static_cast<double>(c.Left()) + dx));
    if (dy != 0) c.Top(static_cast<P>(static_cast<double>(c.Top()) + dy));
}

bool WindowActive(int16_t w) { return FormOf(w).Active; }

}  // namespace

// ---- frame start --------------------------------------------------------------------------------

namespace {

Selection ReadSelection() {
    Selection s;
    if (!SelectName.empty()) GetFormIndex(SelectName, s.form, s.control, s.kind);
    s.raise = IsFormBottom(s.form) ? 0 : s.form;
    return s;
}

// Keeps the pointer inside the design area; true when it stands on or beyond an edge.
bool ClampPointer(int32_t& x, int32_t& y) {
    bool edge = false;
    if (x <= 1) x = 1, edge = true;
    if (y <= 1) y = 1, edge = true;
    if (x >= sngDesignWidth) x = num::CLng(sngDesignWidth), edge = true;
    if (y >= sngDesignHeight) y = num::CLng(sngDesignHeight), edge = true;
    return edge;
}

// Puts a picture back at its place in its window.
void ReturnPicture(int16_t w, UI_clsPicture& p) {
    p.Left(p.OriginalLeft + static_cast<float>(FormOf(w).Left()));
    p.Top(p.OriginalTop + static_cast<float>(FormOf(w).Top()));
}

// A press that selects anything but a picture ends a picture drag (A); with
// a picture selected, the pointer at the edge with the button held turns
// the press into a click (B).
void EndPictureDrag(const Selection& s, bool atEdge, int32_t x, int32_t y) {
    if (PicDragging && bMouseBtnDown && s.kind != "Picture" && PicDragForm > 0 && PicDragIndex > 0) {
        PicDragging = false;
        bMouseBtnDown = false;
        bMouseClick = true;
        ControlAt(PicDragForm, &FormInfo::Pictures, PicDragIndex).MouseIn(x, y, bMouseClick, bMouseBtnDown,
                                                                          bMouseDblClick, 0);
        ReturnPicture(PicDragForm, ControlAt(PicDragForm, &FormInfo::Pictures, PicDragIndex));
    }
    if (s.kind == "Picture" && atEdge && bMouseBtnDown) {
        if (PicDragForm > 0 && PicDragIndex > 0 &&
            static_cast<size_t>(PicDragIndex) < Info(PicDragForm).Pictures.size())
            ReturnPicture(PicDragForm, ControlAt(PicDragForm, &FormInfo::Pictures, PicDragIndex));
        bMouseBtnDown = false;
        bMouseClick = true;
    }
}

// Moves position i (0-based) of the stack to the top.
void MoveToTop(size_t i) {
    const int16_t w = At(FormZOrder, static_cast<long long>(i));
    FormZOrder.push_back(w);
    FormZOrder.erase(FormZOrder.begin() + static_cast<std::ptrdiff_t>(i));
}

// The selected window (or, with none, the topmost shown one) goes to the top.
void RaisePass(const Selection& s, int32_t x, int32_t y) {
    for (size_t i = FormZOrder.size(); i-- > 0;) {
        const int16_t w = At(FormZOrder, static_cast<long long>(i));
        UI_clsForm& form = FormOf(w);
        if (!form.Visible()) continue;
        if (s.raise != 0 && w != s.raise) continue;
        // Only the window's own effects: the grab offset of a press, its drag.
        if (form.Active && (s.raise == 0 || s.control == 0)) form.MouseIn(x, y, bMouseClick, bMouseBtnDown, false, 0);
        TopFormIndex = bMouseBtnDown && TopFormIndex != w ? w : 0;
        MoveToTop(i);
        return;
    }
}

// The shown hall message box lies above every other window.
void MessageBoxOnTop() {
    for (size_t i = FormZOrder.size(); i-- > 0;) {
        const int16_t w = At(FormZOrder, static_cast<long long>(i));
        if (w == FormIndexMsg && FormOf(w).Visible()) MoveToTop(i);
    }
}

void WindowEvent(int16_t w, const Selection& s, int32_t x, int32_t y) {
    if (w == s.raise && s.control == 0) {
        switch (FormOf(w).MouseIn(x, y, bMouseClick, bMouseBtnDown, bMouseDblClick, 0)) {
            case kHitOver: UIEvents.FormMouseMove(w, static_cast<float>(x), static_cast<float>(y)); break;
            case kHitClick: UIEvents.FormClick(w); break;
            case kHitHeld: UIEvents.FormMouseDown(w, x, y); break;
            case kHitDoubleClick:
                UIEvents.FormMouseDCLICK(w, x, y);
                bMouseBtnDown = false;
                break;
            default: break;
        }
    } else if (w == FormIndexHall) {
        if (FormOf(w).MouseIn(x, y, bMouseClick, bMouseBtnDown, bMouseDblClick, 0) == kHitOver)
            UIEvents.FormMouseMove(w, static_cast<float>(x), static_cast<float>(y));
    }
}

void PicturePass(int16_t w, const Selection& s, int32_t& x, int32_t& y);
void ControlPasses(int16_t w, const Selection& s, int32_t& x, int32_t& y);
void AfterTheWindows(int32_t& x, int32_t& y);

}  // namespace

// ---- window pass --------------------------------------------------------------------------------

void DispatchUIEvents(int32_t& x, int32_t& y) {
    const Selection s = ReadSelection();
    const bool atEdge = ClampPointer(x, y);
    EndPictureDrag(s, atEdge, x, y);
    platform::MessagePump::Current().PeekMsg();
    RaisePass(s, x, y);
    MessageBoxOnTop();
    platform::MessagePump::Current().PeekMsg();

    const size_t count = FormZOrder.size();  // windows appended from here on wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        const int16_t w = At(FormZOrder, static_cast<long long>(i));
        if (!FormOf(w).Visible()) continue;
        WindowEvent(w, s, x, y);
        FormOf(w).Render();
        FormInfo& first = Info(w);
        if (first.ShownLeft == kNotShown) first.ShownLeft = first.Form->Left();
        if (first.ShownTop == kNotShown) first.ShownTop = first.Form->Top();
        PicturePass(w, s, x, y);
        ControlPasses(w, s, x, y);
        FormInfo& last = Info(w);
        last.ShownLeft = last.Form->Left();
        last.ShownTop = last.Form->Top();
    }
    AfterTheWindows(x, y);
}

// ---- picture pass -------------------------------------------------------------------------------

namespace {

bool InPicture(const UI_clsPicture& p, int32_t x, int32_t y) {
    return p.Left() <= x && x <= p.Left() + p.Width() && p.Top() <= y && y <= p.Top() + p.Height();
}

void PicturePass(int16_t w, const Selection& s, int32_t& x, int32_t& y) {
    const size_t n = Info(w).Pictures.size();
    for (size_t j = 1; j < n; ++j) {
        const int16_t index = static_cast<int16_t>(j);
        UI_clsPicture& p = ControlAt(w, &FormInfo::Pictures, j);
        FollowWindow(Info(w), p);
        const bool msgBoxShown = FormOf(SelectMsgBoxIndex).Visible();
        if (((p.Visible || p.IsPick) && WindowActive(w)) || msgBoxShown) {
            int32_t hit = kHitNone;
            if (bMouseClick && w == s.form) {
                // The picture selected at the press takes the click wherever the pointer is now.
                hit = p.IsPick ? p.MouseIn(x, y, bMouseClick, bMouseBtnDown, bMouseDblClick, 0) : kHitClick;
            } else if (!bMouseClick && !bMouseBtnDown && InPicture(p, x, y)) {
                hit = p.IsPick ? p.MouseIn(x, y, bMouseClick, bMouseBtnDown, bMouseDblClick, 0) : kHitOver;
            }
            if (hit == kHitOver) {
                UIEvents.PictureMouseMove(w, index, iMouseButton, iMouseShift, static_cast<float>(x), static_cast<float>(y));
            } else if ((hit == kHitHeld || hit == kHitClick || hit == kHitDoubleClick) && s.kind == "Picture" &&
                       w == s.form && index == s.control && !(IsSelectMsgBox(x, y) && msgBoxShown)) {
                // A double click reaches the scene's click, which does nothing in the hall.
                if (hit == kHitHeld) UIEvents.PictureMouseDown(w, index, static_cast<float>(x), static_cast<float>(y));
                if (hit == kHitClick) UIEvents.PictureClick(w, index, static_cast<float>(x), static_cast<float>(y));
            }
        }
        UI_clsPicture& again = ControlAt(w, &FormInfo::Pictures, j);
        if (again.Visible) again.Render(false);
    }
}

}  // namespace

// ---- control passes -----------------------------------------------------------------------------

namespace {

// One pass over window w's array: each control follows the window, and a
// shown one goes to `visit` (which asks, raises and draws it). The bound is
// taken when the pass starts.
template <typename C, typename Visit>
void Pass(int16_t w, Slot<C> array, Visit visit) {
    const size_t n = (Info(w).*array).size();
    for (size_t i = 1; i < n; ++i) {
        C& c = ControlAt(w, array, i);
        FollowWindow(Info(w), c);
        if (Shown(c)) visit(c, static_cast<int16_t>(i));
    }
}

void ComboPass(int16_t w, int32_t& x, int32_t& y) {
    ComboClicked = false;
    const size_t n = Info(w).ComboBoxs.size();
    for (size_t i = 1; i < n; ++i) {
        FollowWindow(Info(w), ControlAt(w, &FormInfo::ComboBoxs, i));
        // Asked from the last to the first, as the last lies on top with its open list.
        const size_t k = n - i;
        if (WindowActive(w) && !ComboClicked) {
            UI_clsComboBox& asked = ControlAt(w, &FormInfo::ComboBoxs, k);
            if (asked.Visible && asked.MouseIn(x, y, bMouseBtnDown, bMouseClick) == kHitClick) {
                ComboClicked = true;
                UIEvents.Combo_Click(w, static_cast<int16_t>(k));
            }
        }
        UI_clsComboBox& drawn = ControlAt(w, &FormInfo::ComboBoxs, i);
        if (drawn.Visible) drawn.Render();
    }
}

void ControlPasses(int16_t w, const Selection& s, int32_t& x, int32_t& y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);

    Pass(w, &FormInfo::ProgressBars, [&](UI_clsProgressBar& c, int16_t) {
        c.MouseIn(fx, fy, bMouseClick, bMouseBtnDown, false);
        c.Render();
    });
    Pass(w, &FormInfo::ToolTips, [&](UI_clsToolTip& c, int16_t) {
        if (WindowActive(w)) c.MouseIn(x, y, bMouseClick, bMouseBtnDown, false);
        c.Render();
    });
    Pass(w, &FormInfo::Labels, [&](UI_clsLabel& c, int16_t i) {
        if (WindowActive(w)) {
            const int32_t hit = c.MouseIn(fx, fy, bMouseClick, bMouseBtnDown, false);
            if (hit == kHitOver) UIEvents.Labels_MouseMove(w, i);
            if (hit == kHitClick) UIEvents.Labels_Click(w, i);
        }
        ControlAt(w, &FormInfo::Labels, static_cast<size_t>(i)).Render();
    });

    // Text boxes take and drop the focus themselves in every shown window;
    // the last focused box visited is the one keys go to.
    const size_t boxes = Info(w).TextBoxs.size();
    for (size_t i = 1; i < boxes; ++i) {
        UI_clsTextBox& box = ControlAt(w, &FormInfo::TextBoxs, i);
        FollowWindow(Info(w), box);
        if (box.Visible) {
            box.MouseIn(x, y, bMouseClick, bMouseBtnDown);
            box.Render();
        }
        if (box.GetFocus()) {
            FocusFormIndex = w;
            FocusControlIndex = static_cast<int16_t>(i);
        }
    }

    Pass(w, &FormInfo::ListBoxs, [&](UI_clsListBox& c, int16_t i) {
        if (WindowActive(w) && c.MouseIn(x, y, bMouseClick, bMouseBtnDown, bMouseDblClick) == kHitClick)
            UIEvents.ListBoxClick(w, i);
        ControlAt(w, &FormInfo::ListBoxs, static_cast<size_t>(i)).Render();
    });
    Pass(w, &FormInfo::Buttons, [&](UI_clsButton& c, int16_t i) {
        if (WindowActive(w) || w == s.raise) {
            const int32_t hit = c.MouseIn(fx, fy, bMouseClick, bMouseBtnDown, false);
            if (hit == kHitOver) UIEvents.ButtonMouseMove(w, i);
            if (hit == kHitClick) UIEvents.ButtonClick(w, i);
        }
        ControlAt(w, &FormInfo::Buttons, static_cast<size_t>(i)).Render();
    });
    Pass(w, &FormInfo::ScrollBars, [](UI_clsScrollBar& c, int16_t) { c.Render(); });
    ComboPass(w, x, y);
    Pass(w, &FormInfo::Louvers, [](UI_clsLouver& c, int16_t) { c.Render(false); });
    Pass(w, &FormInfo::CmdFormats, [&](UI_clsCmdFormat& c, int16_t) {
        if (WindowActive(w)) c.MouseIn(fx, fy, bMouseClick ? -1 : 0, bMouseBtnDown);
        c.Render();
    });
    Pass(w, &FormInfo::TreeViews, [&](UI_clsTreeView& c, int16_t) {
        int16_t node = 0;
        if (WindowActive(w)) c.MouseIn(fx, fy, bMouseBtnDown, bMouseClick, node);
        c.Render();
    });
    Pass(w, &FormInfo::ListViews, [&](UI_clsListView& c, int16_t) {
        if (WindowActive(w)) c.MouseIn(x, y, bMouseBtnDown, bMouseClick);
        c.Render();
    });
    Pass(w, &FormInfo::Animations, [&](UI_clsAnimation& c, int16_t i) {
        if (WindowActive(w) && c.MouseIn(x, y, bMouseClick, bMouseBtnDown, false) == kHitClick)
            UIEvents.Animations_Click(w, i);
        UI_clsAnimation& shown = ControlAt(w, &FormInfo::Animations, static_cast<size_t>(i));
        shown.ShowAnimation();
        if (shown.IsOver) UIEvents.Sim_AnimationOver(w, i);
    });
}

}  // namespace

// ---- after the windows --------------------------------------------------------------------------

namespace {

void AfterTheWindows(int32_t& x, int32_t& y) {
    if (PicDragging && PicDragForm > 0 && PicDragIndex > 0) {
        UI_clsPicture& dragged = ControlAt(PicDragForm, &FormInfo::Pictures, static_cast<size_t>(PicDragIndex));
        if (dragged.Visible) dragged.Render(false);
    }
    const size_t menus = MenuTable.size();
    for (size_t m = 1; m < menus; ++m) {
        UI_clsMenu& menu = *At(MenuTable, static_cast<long long>(m));
        menu.MouseIn(x, y, bMouseClick, bMouseBtnDown);
        menu.Render();
    }
}

}  // namespace
