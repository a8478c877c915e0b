// The main window's frame: the four border strips as edges and title bar, the
// top strip's buttons, the maximise switch and the size rule.
#include <algorithm>
#include <functional>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/WindowSystem.h"

// Set to 2 by SwitchMaxSize when it maximises and to 1 when it restores. It starts at 0, so the
// first switch maximises.
int32_t lngMaxSizeState = 0;

namespace {

// Puts the switch state back to 0 when the hall window layer is reset.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] { lngMaxSizeState = 0; });

// Sizes and positions here are in twips. The window system's pixels are multiplied by this.
constexpr int32_t kTp = kTwipsPerPixel;
// The design size in pixels. It is both the smallest size ChangeFormSize allows and the aspect
// ratio it keeps.
constexpr double kDesignW = 1024, kDesignH = 728;

// Rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) { return static_cast<int32_t>(num::RoundHalfEven(v)); }

UI_clsForm& Strip(int16_t index) { return *At(FormTable, index).Form; }

// Both ends of the strip count as inside.
bool WithinX(int16_t strip, int32_t x) {
    const UI_clsForm& f = Strip(strip);
    return f.Left() <= x && x <= f.Left() + f.Width();
}

bool WithinY(int16_t strip, int32_t y) {
    const UI_clsForm& f = Strip(strip);
    return f.Top() <= y && y <= f.Top() + f.Height();
}

// The corner of a side strip: the top or bottom edge joins in.
void SideCorner(int32_t y) {
    if (WithinY(FormIndexBianKuangTop, y)) bResizeTop = true;
    else if (WithinY(FormIndexBianKuangBottom, y)) bResizeBottom = true;
}

// The corner of the top or bottom strip: the left or right edge joins in.
void EndCorner(int32_t x) {
    if (WithinX(FormIndexBianKuangLeft, x)) bResizeLeft = true;
    else if (WithinX(FormIndexBianKuangRight, x)) bResizeRight = true;
}

// The screen and its work area in pixels.
struct Screen {
    // Screen width and height in pixels, plus the work area left free by the taskbar.
    int32_t sw, sh;
    platform::Rect work;
};

Screen ReadScreen() {
    platform::WindowSystem& system = platform::WindowSystem::Get();
    return {system.ScreenWidth(), system.ScreenHeight(), system.WorkArea()};
}

}  // namespace

// Pressing a side or bottom strip sets the resize flag for that edge. It also sets the flag for
// the adjoining edge when the point lies in that edge's strip too. Nothing here clears the flags.
void FormMouseDown(int16_t window, int32_t x, int32_t y) {
    const auto step = [](FunctionRef<void()> f) { TrapStep("FormMouseDown", "Mod_Events", f); };
    if (window == FormIndexBianKuangLeft) {
        step([&] { SideCorner(y); });
        bResizeLeft = true;
    } else if (window == FormIndexBianKuangRight) {
        step([&] { SideCorner(y); });
        bResizeRight = true;
    } else if (window == FormIndexBianKuangBottom) {
        step([&] { EndCorner(x); });
        bResizeBottom = true;
    } else if (window == FormIndexBianKuangTop) {
        step([&] {
            // Presses on the top strip's own buttons are left to those buttons.
            if (IsBianKuangTopButton(x, y)) return;
            // The topmost 5 units of the title strip resize the top edge instead of moving the
            // window.
            if (IsInBianKuangTop(x, y)) {
                EndCorner(x);
                bResizeTop = true;
                return;
            }
            // A resize already in progress blocks starting a move.
            if (bResizeLeft || bResizeTop || bResizeRight || bResizeBottom) return;
            // Releasing the capture and sending a caption button-down lets the window system drag
            // the window as if by its title bar.
            platform::ReleaseCapture();
            MainWindow().SendMessage(platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, 0);
            // The move took the button's release.
            bMouseBtnDown = false;
        });
    }
}

void FormMouseDCLICK(int16_t window, int32_t x, int32_t y) {
    TrapStep("FormMouseDCLICK", "Mod_Events", [&] {
        if (window != FormIndexBianKuangTop) return;
        // A double click toggles maximise only away from the buttons and the top resize band.
        if (IsBianKuangTopButton(x, y) || IsInBianKuangTop(x, y)) return;
        SwitchMaxSize();
    });
}

bool IsBianKuangTopButton(int32_t x, int32_t y) {
    bool on = false;
    TrapStep("IsBianKuangTopButton", "Mod_Function", [&] {
        const ControlArray<UI_clsButton>& buttons = At(FormTable, FormIndexBianKuangTop).Buttons;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // Control arrays start at 1. The loop stops at the first button containing the point, with
        // edges inclusive.
        for (size_t i = 1; i < buttons.size() && !on; ++i) {
            const UI_clsButton& b = *buttons[i];
            on = b.Left() <= fx && fx <= b.Left() + b.Width() && b.Top() <= fy && fy <= b.Top() + b.Height();
        }
    });
    return on;
}

bool IsInBianKuangTop(int32_t x, int32_t y) {
    const UI_clsForm& f = Strip(FormIndexBianKuangTop);
    // The band is Top through Top + 5 inclusive; for Top 0 that is y 0 to 5.
    return f.Left() <= x && x <= f.Left() + f.Width() && f.Top() <= y && y <= f.Top() + 5;
}

void BianKuangTop_ButtonClick(int16_t index) {
    TrapStep("BianKuangTop_ButtonClick", "Mod_Function", [&] {
        TraceEnter("BianKuangTop_ButtonClick", "aindex =" + std::to_string(index));
        // Button 1 asks to exit, button 2 sets window state 1, and button 3 shows and selects
        // window FormIndexPiFu. Other indexes do nothing.
        switch (index) {
            case 1: ShowExitQuery("ExitRoom"); break;
            case 2: MainWindow().SetWindowState(1); break;
            case 3:
                At(FormTable, FormIndexPiFu).Form->Visible(true);
                SelectName = "Form" + std::to_string(FormIndexPiFu);
                break;
            default: break;
        }
    });
}

void SwitchMaxSize() {
    const Screen s = ReadScreen();
    UI_clsButton& button2 = *At(At(FormTable, FormIndexBianKuangTop).Buttons, 2);
    const bool restore = lngMaxSizeState == 2;
    // The button is rebuilt from its skin with the caption for the action its next click performs.
    button2.CreateFromSkin(button2.SkinName(), restore ? "最大化" : "还原");
    lngMaxSizeState = restore ? 1 : 2;
    // Restoring asks for the design size and maximising asks for the full screen. ChangeFormSize
    // then fits either into the work area.
    int32_t width = restore ? 1024 * kTp : s.sw * kTp;
    int32_t height = restore ? 728 * kTp : s.sh * kTp;
    ChangeFormSize(width, height, 1);

    const platform::Rect& w = s.work;
    double left, top;
    // The taskbar side is taken from the work area, checked in the order left, top, right, bottom.
    // The window is centred in what remains. For example, a 1920-pixel screen with work Left 40
    // centres the window in 1880 pixels offset by 40.
    if (w.Left > 0) {
        left = (static_cast<double>(kTp) * (s.sw - w.Left) - width) / 2 + kTp * w.Left;
        top = (static_cast<double>(kTp) * s.sh - height) / 2;
    } else if (w.Top > 0) {
        left = (static_cast<double>(kTp) * s.sw - width) / 2;
        top = (static_cast<double>(kTp) * (s.sh - w.Top) - height) / 2 + kTp * w.Top;
    } else if (w.Right < s.sw) {
        left = (static_cast<double>(kTp) * w.Right - width) / 2;
        top = (static_cast<double>(kTp) * s.sh - height) / 2;
    } else if (w.Bottom < s.sh) {
        left = (static_cast<double>(kTp) * s.sw - width) / 2;
        top = (static_cast<double>(kTp) * w.Bottom - height) / 2 + kTp * w.Top;
    } else {
        left = (static_cast<double>(kTp) * s.sw - width) / 2;
        top = (static_cast<double>(kTp) * s.sh - height) / 2;
    }
    platform::Window& main = MainWindow();
    // Only a window in state 0 is moved. Each position is rounded in twips first, then again after
    // dividing to pixels.
    if (main.WindowState() == 0) {
        // The window system works in pixels.
        main.Move(Round(Round(left) / static_cast<double>(kTp)), Round(Round(top) / static_cast<double>(kTp)),
                  Round(width / static_cast<double>(kTp)), Round(height / static_cast<double>(kTp)));
    }
    // After a restore, the size actually reached is stored in twips as the last form size.
    if (restore) {
        bFormSizeChanged = false;
        const platform::Rect rc = main.GetWindowRect();
        lngLastFormWidth = rc.Width() * kTp;
        lngLastFormHeight = rc.Height() * kTp;
    }
}

// Fits a requested size in twips into the work area at the 1024:728 ratio and writes the result
// back through the references.
void ChangeFormSize(int32_t& width, int32_t& height, uint8_t changetype) {
    TrapStep("ChangeFormSize", "Mod_Function", [&] {
        const Screen s = ReadScreen();
        double aw = s.sw, ah = s.sh;
        // Only one side is trimmed, chosen in the same order SwitchMaxSize uses.
        if (s.work.Left > 0) aw = s.sw - s.work.Left;
        else if (s.work.Top > 0) ah = s.sh - s.work.Top;
        else if (s.work.Right < s.sw) aw = s.work.Right;
        else if (s.work.Bottom < s.sh) ah = s.work.Bottom;

        // Below the design size in either dimension, both become exactly the design size, even if
        // that exceeds the work area.
        if (width < 1024 * kTp || height < 728 * kTp) {
            width = 1024 * kTp;
            height = 728 * kTp;
            return;
        }
        double w, h;
        // changetype 1 keeps the width and derives the height; any other value keeps the height.
        // In pixels, a 1920 × 1080 work area asked for 1920 wide gives height 1365, which is too
        // tall. The height becomes 1080 and the width round(1080 × 1024 / 728) = 1519.
        if (changetype == 1) {
            w = std::min(static_cast<double>(width), aw * kTp);
            h = Round(w * kDesignH / kDesignW);
            if (h > ah * kTp) {
                h = ah * kTp;
                w = Round(h * kDesignW / kDesignH);
            }
        } else {
            h = std::min(static_cast<double>(height), ah * kTp);
            w = Round(h * kDesignW / kDesignH);
            if (w > aw * kTp) {
                w = aw * kTp;
                h = Round(w * kDesignH / kDesignW);
            }
        }
        width = Round(w);
        height = Round(h);
    });
}
