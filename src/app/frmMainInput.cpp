// The main window's pointer and key events.
//
// The pointer events hit-test nothing but the menus and the element under a
// press: they store the pointer in scene pixels and latch the buttons for the
// next render pass, set the sizing cursor over the border strips, drag the
// window's edges and snap its size when the drag ends. A press, release or
// wheel notch at a place the render pass has not seen the pointer at waits
// in the queue until a pass has (a tap jumps and clicks at once); each press
// and release gets a pass of its own, and a move behind one waits until a
// pass has taken it where it was made. The key events feed
// the focused text box and keep the shop's and the reclaim page's quantity
// boxes to whole numbers within their limits.
//
// Sections: helpers | pointer | input the passes wait for | border drag | size snap | keys | quantity boxes
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/Mod_EngineOperLoop.h"
#include "app/frmMain.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/Clipboard.h"
#include "platform/WindowSystem.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/core/UI_modMouseEvents.h"

// ---- helpers ------------------------------------------------------------------------------------

namespace {

constexpr const char* kModule = "frmMain";
constexpr int32_t kMinWidth = 1024, kMinHeight = 728;  // the hall's design size, also the smallest window
constexpr int16_t kShopPageGoods = 9, kReclaimPageGoods = 6;
constexpr int16_t kMaxShopQuantity = 999;

// Cursor codes of the main window.
enum Cursor : int16_t { kCursorDefault = 0, kCursorNeSw = 6, kCursorNs = 7, kCursorNwSe = 8, kCursorWe = 9 };

struct ScenePoint {
    float x, y;
};

ScenePoint ToScene(float X, float Y) { return {X * sngScaleX, Y * sngScaleY}; }

// Client pixels to scene pixels; lngMouseX/Y get them rounded halves to even.
ScenePoint MapPointer(float X, float Y) {
    const ScenePoint p = ToScene(X, Y);
    lngMouseX = num::CLng(p.x);
    lngMouseY = num::CLng(p.y);
    return p;
}

// Runs a step; a failure is neither logged nor stops the next.
template <typename F>
void Quietly(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

UI_clsForm& FormOf(int16_t index) { return *At(FormTable, index).Form; }

// A shown window among the built ones (index above 0).
bool Shown(int16_t index) { return index > 0 && FormOf(index).Visible(); }

bool TextBoxFocused() { return FocusFormIndex > 0 && FocusControlIndex > 0; }

UI_clsTextBox& FocusedBox() { return *At(At(FormTable, FocusFormIndex).TextBoxs, FocusControlIndex); }

bool ShopFocused() { return Shown(FormIndexShop) && FocusFormIndex == FormIndexShop; }
bool ReclaimFocused() { return Shown(FormIndexReclaim) && FocusFormIndex == FormIndexReclaim; }

}  // namespace

namespace frmMainForm {

// ---- pointer ------------------------------------------------------------------------------------

void Form_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    TrapStep("Form_MouseDown", kModule, [&] {
        for (size_t i = 0; i < FormZOrder.size(); ++i) FormOf(FormZOrder[i]).bMouseDownInForm(false);
        FocusFormIndex = 0;
        FocusControlIndex = 0;
        iMouseButton = Button;
        iMouseShift = Shift;
        bMouseBtnDown = true;
        const ScenePoint p = MapPointer(X, Y);
        // Shift or Ctrl alone: a press that selects nothing.
        if (Shift == platform::vbShiftMask || Shift == platform::vbCtrlMask) {
            bMouseBtnDown = false;
            return;
        }
        SelectFormIndex = -1;
        std::string menu = SelectMenu(p.x, p.y);
        if (!menu.empty()) {
            SelectName = std::move(menu);
            return;
        }
        const size_t menus = MenuTable.size();
        for (size_t m = 1; m < menus; ++m) At(MenuTable, m)->Visible = false;
        SelectName = TheSelect(p.x, p.y);
    });
}

namespace {

// The cursor the border strips ask for at scene point (x, y), or -1 for none.
// The top strip counts only its six top rows as an edge.
int16_t StripCursor(float x, float y) {
    const UI_clsForm& L = FormOf(FormIndexBianKuangLeft);
    const UI_clsForm& T = FormOf(FormIndexBianKuangTop);
    const UI_clsForm& R = FormOf(FormIndexBianKuangRight);
    const UI_clsForm& B = FormOf(FormIndexBianKuangBottom);
    const double topEdge = T.Top() + 5.0;
    int16_t cursor = -1;
    if (L.Left() <= x && x <= L.Left() + L.Width())
        cursor = y <= topEdge ? kCursorNwSe : y >= B.Top() ? kCursorNeSw : kCursorWe;
    if (T.Top() <= y && y <= topEdge)
        cursor = x <= L.Left() + L.Width() ? kCursorNwSe : x >= R.Left() ? kCursorNeSw : kCursorNs;
    if (R.Left() <= x && x <= R.Left() + R.Width())
        cursor = y <= topEdge ? kCursorNeSw : y >= B.Top() ? kCursorNwSe : kCursorWe;
    if (B.Top() <= y && y <= B.Top() + B.Height())
        cursor = x <= L.Left() + L.Width() ? kCursorNeSw : x >= R.Left() ? kCursorNwSe : kCursorNs;
    return cursor;
}

// ---- border drag --------------------------------------------------------------------------------

enum class Edge { Top, Left, Right, Bottom };

// One edge block: reads the pointer and the window now, applies the new
// rectangle, or the clamped one below the smallest size.
void DragEdge(platform::Window& main, Edge edge) {
    const platform::PointerSample c = platform::WindowSystem::Get().GetCursorPos();
    const platform::Rect r = main.GetWindowRect();
    const int32_t L = r.Left, T = r.Top, W = r.Width(), H = r.Height();
    if (edge == Edge::Top) {
        const int32_t h = H + (T - c.Y);
        if (h >= kMinHeight) main.Move(L, c.Y, W, h);
        else main.Move(L, T, W, kMinHeight);
    } else if (edge == Edge::Left) {
        const int32_t w = W + (L - c.X);
        if (w > kMinWidth) main.Move(c.X, T, w, H);
        else main.Move(L, T, kMinWidth, H);
    } else if (edge == Edge::Right) {
        const int32_t w = W + (c.X - (L + W));
        if (w >= kMinWidth) main.Move(L, T, w, H);
        else main.Move(L, T, kMinWidth, H);
    } else {
        const int32_t h = H + (c.Y - (T + H));
        if (h >= kMinHeight) main.Move(L, T, W, h);
        else main.Move(L, T, W, kMinHeight);
    }
}

}  // namespace

void Form_MouseMove(int16_t, int16_t Shift, float X, float Y) {
    ScenePoint p{0, 0};
    Quietly([&] {
        p = MapPointer(X, Y);
        iMouseShift = Shift;
    });
    Quietly([] { MainWindow().SetMousePointer(kCursorDefault); });
    Quietly([] {
        if (FormIndexHall <= 0) return;
        FormInfo& hall = At(FormTable, FormIndexHall);
        if (!hall.Form->Visible()) return;
        UI_clsPicture& picture4 = *At(hall.Pictures, 4);
        if (picture4.Visible) picture4.Visible = false;
    });
    Quietly([&] {
        const int16_t cursor = StripCursor(p.x, p.y);
        if (cursor >= 0) MainWindow().SetMousePointer(cursor);
    });
    Quietly([] {
        platform::Window& main = MainWindow();
        if (bResizeTop && bMouseBtnDown) DragEdge(main, Edge::Top);
        if (bResizeLeft && bMouseBtnDown) DragEdge(main, Edge::Left);
        if (bResizeRight && bMouseBtnDown) DragEdge(main, Edge::Right);
        if (bResizeBottom && bMouseBtnDown) DragEdge(main, Edge::Bottom);
    });
}

// ---- size snap ----------------------------------------------------------------------------------

namespace {

// The main window's outer size in twips (the unit of the size rule and of the
// remembered size).
void OuterSizeTwips(int32_t& width, int32_t& height) {
    const platform::Rect r = MainWindow().GetWindowRect();
    width = r.Width() * kTwipsPerPixel;
    height = r.Height() * kTwipsPerPixel;
}

int32_t TwipsToPixels(int32_t twips) { return num::CLng(static_cast<double>(twips) / kTwipsPerPixel); }

}  // namespace

void Form_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
    TrapStep("Form_MouseUp", kModule, [&] {
        const ScenePoint p = MapPointer(X, Y);
        iMouseButton = Button;
        iMouseShift = Shift;
        bMouseBtnDown = false;
        bResizeTop = bResizeLeft = bResizeRight = bResizeBottom = false;
        if (lngLastFormWidth == 0) OuterSizeTwips(lngLastFormWidth, lngLastFormHeight);
        if (bFormSizeChanged) {
            int32_t width = 0, height = 0;
            OuterSizeTwips(width, height);
            const int64_t dW = std::llabs(int64_t{lngLastFormWidth} - width);
            const int64_t dH = std::llabs(int64_t{lngLastFormHeight} - height);
            bFormSizeChanged = false;
            ResizeFormat(dW - dH > 0 ? 1 : 2);
            OuterSizeTwips(lngLastFormWidth, lngLastFormHeight);
        }
        if (Button == platform::vbLeftButton && TheSelect(p.x, p.y).empty()) SceneClick(p.x, p.y, Button, Shift);
    });
}

void ResizeFormat(uint8_t changetype) {
    TrapStep("ResizeFormat", kModule, [&] {
        platform::Window& main = MainWindow();
        if (main.WindowState() != 0) return;
        int32_t width = 0, height = 0;
        OuterSizeTwips(width, height);
        ChangeFormSize(width, height, changetype);
        // The width first, then the height, as two changes of the window.
        platform::Rect r = main.GetWindowRect();
        main.Move(r.Left, r.Top, TwipsToPixels(width), r.Height());
        r = main.GetWindowRect();
        main.Move(r.Left, r.Top, r.Width(), TwipsToPixels(height));
        OuterSizeTwips(lngLastFormWidth, lngLastFormHeight);
        bFormSizeChanged = false;
    });
}

namespace {

// The first focused box of an inactive window, from the top window down, loses the focus.
void DropFocusOfInactiveWindow() {
    for (size_t k = FormZOrder.size(); k-- > 0;) {
        FormInfo& f = At(FormTable, FormZOrder[k]);
        if (f.Form->Active) continue;
        const size_t n = f.TextBoxs.size();
        for (size_t i = 1; i < n; ++i) {
            UI_clsTextBox& box = *At(f.TextBoxs, static_cast<long long>(i));
            if (box.GetFocus()) {
                box.setFocus(false);
                return;
            }
        }
    }
}

}  // namespace

void Form_Click() {
    TrapStep("Form_Click", kModule, [] {
        bMouseClick = true;
        if (SelectFormIndex == ActiveFormIndex || SelectFormIndex == -1) DropFocusOfInactiveWindow();
        SelectFormIndex = -1;
    });
}

void Form_DblClick() {
    bMouseDblClick = true;
    SelectFormIndex = -1;
}

// ---- input the passes wait for ------------------------------------------------------------------

namespace {

struct SeenPointer {
    bool any = false;  // no render pass yet
    int32_t x = 0, y = 0;
};

// What the hold knows of the render passes and of the pointer input waiting for them.
struct PassWatch {
    SeenPointer seen;     // where the last pass saw the pointer
    uint64_t passes = 0;  // passes ended
    // A press, release, double click or notch let through that no pass has taken yet.
    bool untaken = false;
    // The message held for a pass to see the pointer at its place, and the passes ended then.
    struct {
        bool any = false;
        uint32_t msg = 0;
        int32_t wParam = 0, lParam = 0;
        uint64_t since = 0;
    } waiting;
};
PassWatch watch;

const bool kStateReset = RegisterStateReset(StateLayer::App, [] { watch = {}; });

// A button message's button as a wParam bit, and whether it goes down.
struct ButtonMessage {
    int32_t bit = 0;
    bool down = false;
};

bool AsButton(uint32_t msg, ButtonMessage& b) {
    using namespace platform;
    switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: b = {MK_LBUTTON, true}; return true;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: b = {MK_RBUTTON, true}; return true;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: b = {MK_MBUTTON, true}; return true;
        case WM_LBUTTONUP: b = {MK_LBUTTON, false}; return true;
        case WM_RBUTTONUP: b = {MK_RBUTTON, false}; return true;
        case WM_MBUTTONUP: b = {MK_MBUTTON, false}; return true;
        default: return false;
    }
}

// A client coordinate as a mouse message's lParam can carry it.
int32_t FitWord(int32_t v) { return std::clamp(v, -32768, 32767); }

// Whether the message waits for a pass to see the pointer at scene point (x, y)
// (client point (X, Y)). The move there is made once; one pass after it the
// message goes on, also when the pass saw another place (a place no move can carry).
bool WaitForPassAtPlace(uint32_t msg, int32_t wParam, int32_t lParam, int32_t keys, int32_t X, int32_t Y,
                        int32_t x, int32_t y) {
    auto& w = watch.waiting;
    const bool seen = watch.seen.any && x == watch.seen.x && y == watch.seen.y;
    const bool same = w.any && w.msg == msg && w.wParam == wParam && w.lParam == lParam;
    if (seen || (same && watch.passes != w.since)) {
        w.any = false;
        return false;
    }
    if (same) return true;
    w = {true, msg, wParam, lParam, watch.passes};
    if (x != lngMouseX || y != lngMouseY)
        MainWindow().SendMessage(platform::WM_MOUSEMOVE, keys, platform::MakeLParam(FitWord(X), FitWord(Y)));
    return true;
}

}  // namespace

void PassesSawPointer(int32_t x, int32_t y) {
    watch.seen = {true, x, y};
    ++watch.passes;
    watch.untaken = false;
}

bool HoldPointerMessage(uint32_t msg, int32_t wParam, int32_t lParam) {
    if (!bHallMode) return false;
    int32_t X = platform::LoWord(lParam), Y = platform::HiWord(lParam);
    int32_t keys = 0;  // the buttons and keys held just before the message
    ButtonMessage button;
    const bool isButton = AsButton(msg, button);
    if (isButton) {
        keys = button.down ? wParam & ~button.bit : wParam | button.bit;
    } else if (msg == platform::WM_MOUSEWHEEL) {
        keys = platform::LoWord(wParam);
        ScreenToClient(MainWindow().hWnd(), X, Y);  // a notch comes in screen pixels
    } else if (msg != platform::WM_MOUSEMOVE) {
        return false;
    }
    const ScenePoint p = ToScene(static_cast<float>(X), static_cast<float>(Y));
    const int32_t x = num::CLng(p.x), y = num::CLng(p.y);
    // Behind input no pass has taken yet, each press or release waits for a
    // pass of its own and nothing takes the pointer elsewhere: the pass acts
    // on the control where the input was made.
    if (watch.untaken && (isButton || x != lngMouseX || y != lngMouseY)) return true;
    if (msg == platform::WM_MOUSEMOVE) return false;
    if (WaitForPassAtPlace(msg, wParam, lParam, keys, X, Y, x, y)) return true;
    watch.untaken = true;
    return false;
}

// ---- keys ---------------------------------------------------------------------------------------

namespace {

void ShopQuantityCheck();
void ReclaimQuantityCheck();

}  // namespace

void Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    TrapStep("Form_KeyDown", kModule, [&] {
        if (TextBoxFocused()) {
            // A paste into a quantity box must be digits only.
            if (IsPasteKey(KeyCode, Shift) && (ShopFocused() || ReclaimFocused()) &&
                !JudgeInput(platform::Clipboard::Current().GetText(), 1))
                return;
            FocusedBox().KeyDownChange(KeyCode, Shift);
            if (ShopFocused()) ShopQuantityCheck();
            if (ReclaimFocused()) ReclaimQuantityCheck();
        }
        if (KeyCode == 115 && Shift == platform::vbAltMask && !bExitMain && !bExitPending) ShowExitQuery("ExitRoom");
    });
}

namespace {

// The goods entry of quantity box `box` of the reclaim page, 0 for none.
int32_t ReclaimEntry(int16_t box) {
    double page = num::RoundHalfEven(num::Val(FormOf(FormIndexReclaim).Tag));
    if (page < 1) page = 1;
    const double entry = (page - 1) * kReclaimPageGoods + box;
    return entry >= 1 && entry <= GoodsCount(ReclaimGoods) ? static_cast<int32_t>(entry) : 0;
}

int32_t ShopEntry(int16_t box) {
    const int32_t entry = (int32_t{ShopPage} - 1) * kShopPageGoods + box;
    return entry >= 1 && entry <= GoodsCount(ShopGoods) ? entry : 0;
}

bool DigitOrBackspace(int32_t key) { return key == 8 || (key >= '0' && key <= '9'); }

}  // namespace

void Form_KeyPress(int32_t& KeyAscii) {
    TrapStep("Form_KeyPress", kModule, [&] {
        if (!TextBoxFocused()) return;
        UI_clsTextBox& box = FocusedBox();
        if (ShopFocused()) {
            if (!DigitOrBackspace(KeyAscii)) return;
            if (!(box.SelLength() > 0 || num::Val(box.text()) < kMaxShopQuantity)) return;
        }
        if (ReclaimFocused()) {
            if (!DigitOrBackspace(KeyAscii)) return;
            // A box with no goods entry is held to digits only.
            const int32_t entry = ReclaimEntry(FocusControlIndex);
            if (entry > 0 && box.SelLength() <= 0 &&
                num::Val(box.text()) > HallHooks.getMyNum(At(ReclaimGoods, entry).GoodsID))
                return;
        }
        box.KeyPressChange(static_cast<int16_t>(KeyAscii));
        if (ShopFocused()) ShopQuantityCheck();
        if (ReclaimFocused()) ReclaimQuantityCheck();
    });
}

void Form_KeyUp(int16_t& KeyCode, int16_t Shift) {
    TrapStep("Form_KeyUp", kModule, [&] {
        if (KeyCode == 27 && Shift == 0) EscEvent();
    });
}

// ---- quantity boxes -----------------------------------------------------------------------------

namespace {

void ShopQuantityCheck() {
    const int16_t i = FocusControlIndex;
    FormInfo& shop = At(FormTable, FormIndexShop);
    UI_clsTextBox& box = *At(shop.TextBoxs, i);
    if (box.text() == "0") box.text("");
    const int32_t entry = ShopEntry(i);
    if (entry == 0) return;
    const double price = At(ShopGoods, entry).Price;
    if (num::Val(box.text()) * price > myinfo.Gold) {
        // A price that rounds to 0 cannot bound the quantity.
        if (const std::optional<double> quantity = UnitsGoldBuys(myinfo.Gold, price)) {
            box.text(num::CStr(*quantity));
            if (*quantity == 0) At(shop.Louvers, 1)->OpenLouver("您的金币不足以购买1个该道具！", 0, 0);
        }
    }
    if (num::Val(box.text()) > kMaxShopQuantity) box.text(num::CStr(int32_t{kMaxShopQuantity}));
    At(shop.Labels, i)->caption("价格:" + num::CStr(num::Val(box.text()) * price) + "金币");
}

void ReclaimQuantityCheck() {
    const int16_t i = FocusControlIndex;
    FormInfo& reclaim = At(FormTable, FormIndexReclaim);
    UI_clsTextBox& box = *At(reclaim.TextBoxs, i);
    if (box.text() == "0") box.text("");
    const int32_t entry = ReclaimEntry(i);
    if (entry == 0) return;
    const GoodsInfo& goods = At(ReclaimGoods, entry);
    const int64_t held = HallHooks.getMyNum(goods.GoodsID);
    if (num::Val(box.text()) > held) box.text(num::CStr(held));
    const double quantity = num::Val(box.text());
    if (quantity > 0) At(reclaim.Labels, 2 * i)->caption(num::CStr(quantity * goods.Price) + "金币");
}

}  // namespace

}  // namespace frmMainForm
