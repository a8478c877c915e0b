// Sections: key codes | Window | WindowSystem
#include "platform/WindowSystem.h"

#include <SDL.h>

#include <algorithm>

#include "platform/CaptionRegistry.h"
#include "platform/CodePage.h"
#include "platform/TerminationRequest.h"
#include "platform/WindowHandles.h"
#include "platform/WindowMessageBus.h"

namespace platform {

// ---- key codes ---------------------------------------------------------------
int32_t VirtualKeyFromSdl(int32_t key) {
    // Letters map to their capital ASCII codes and digits to ASCII digits, so SDLK_c gives 'C'. F1
    // to F12 count up from 0x70, so F3 gives 0x72. Keypad 0 follows keypad 9 in SDL's order, which
    // is why this range starts at 1 and keypad 0 is handled in the switch.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_PRINTSCREEN: return 0x2C;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_LGUI: return 0x5B;
        case SDLK_RGUI: return 0x5C;
        case SDLK_APPLICATION: return 0x5D;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        case SDLK_SCROLLLOCK: return 0x91;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        // 0 marks a key with no code; TranslateEvent drops key events for it.
        default: return 0;
    }
}

int32_t CallWindowProc(const WndProc& proc, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    // An empty procedure answers 0.
    return proc ? proc(hWnd, msg, wParam, lParam) : 0;
}

namespace {

// Turns the held-key bits of a mouse message's wParam into the event's shift mask.
// ShiftFromKeyLParam does the same for a key message's lParam.
int16_t ShiftFromMouseWParam(int32_t w) {
    int16_t s = 0;
    if (w & MK_SHIFT) s |= vbShiftMask;
    if (w & MK_CONTROL) s |= vbCtrlMask;
    if (w & MK_ALT_HELD) s |= vbAltMask;
    return s;
}

int16_t ShiftFromKeyLParam(int32_t l) {
    int16_t s = 0;
    if (l & KF_SHIFT_HELD) s |= vbShiftMask;
    if (l & KF_CTRL_HELD) s |= vbCtrlMask;
    if (l & KF_ALT_HELD) s |= vbAltMask;
    return s;
}

// Builds a mouse message's wParam from SDL's button bits and the modifier state read at
// translation time.
int32_t MouseWParam(Uint32 buttons, Uint16 mods) {
    int32_t w = 0;
    if (buttons & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
    if (mods & KMOD_SHIFT) w |= MK_SHIFT;
    if (mods & KMOD_CTRL) w |= MK_CONTROL;
    if (mods & KMOD_ALT) w |= MK_ALT_HELD;
    return w;
}

// The character code a committed character is typed as: its code-page-936
// code, a double-byte character as one 16-bit value with the lead byte high
// (negative as a signed number); "?" for a character the code page lacks.
int32_t KeyPressCode(int32_t cp) {
    // ASCII passes through unchanged. Other code points are encoded to UTF-8 here so Utf8ToGbk can
    // convert them: U+00E9 becomes C3 A9.
    if (cp < 0x80) return cp;
    std::string utf8;
    if (cp < 0x800) {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (cp >> 18));
        utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    const std::string gbk = Utf8ToGbk(utf8);
    const auto* b = reinterpret_cast<const unsigned char*>(gbk.data());
    // Two bytes join with the lead byte high: B0 A1 gives 0xB0A1, which as int16_t is -20319.
    if (gbk.size() == 2) return static_cast<int16_t>((b[0] << 8) | b[1]);
    // Any other length, including an empty result, becomes '?'.
    return gbk.size() == 1 ? b[0] : '?';
}

// Decodes the code points of a UTF-8 text; bad bytes are skipped.
std::vector<int32_t> CodePoints(const char* s) {
    std::vector<int32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int32_t cp;
        int extra;
        // C3 A9 gives lead bits 0x03 and one continuation byte; 0xA9 & 0x3F is 0x29, so cp = (0x03
        // << 6) | 0x29 = 0xE9.
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        bool ok = true;
        // A bad continuation byte ends the sequence without being consumed, so it is read again as
        // a lead. The terminating zero also fails the test, so reading never passes the end.
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (ok) out.push_back(cp);
    }
    return out;
}

// Any message that is not a left or right one counts as middle.
int ButtonIndex(uint32_t msg) {
    switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return 0;
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return 1;
        default: return 2;
    }
}

constexpr int16_t kButtonOf[3] = {vbLeftButton, vbRightButton, vbMiddleButton};

}  // namespace

// ---- Window ------------------------------------------------------------------
Window::~Window() { Destroy(); }

void Window::SetCaption(const std::string& caption) {
    // The caption is kept even without an SDL window and is registered under the handle once one
    // exists.
    caption_ = caption;
    if (sdl_) SDL_SetWindowTitle(sdl_, caption.c_str());
    if (hWnd_) CaptionRegistry::Current().Register(hWnd_, caption);
}

void Window::SetVisible(bool visible) {
    if (!sdl_) return;
    visible_ = visible;
    if (visible) {
        SDL_ShowWindow(sdl_);
        // Showing paints at once through WM_PAINT.
        Refresh();
    } else {
        SDL_HideWindow(sdl_);
    }
}

void Window::SetWindowState(int16_t state) {
    // A request for the current state does nothing. Any state other than 1 or 2 restores and is
    // stored as 0, and each change raises WM_SIZE.
    if (!sdl_ || state == state_) return;
    switch (state) {
        case 1: SDL_MinimizeWindow(sdl_); break;
        case 2: SDL_MaximizeWindow(sdl_); break;
        default: SDL_RestoreWindow(sdl_); state = 0; break;
    }
    state_ = state;
    RaiseResize();
}

void Window::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!sdl_) return;
    // The arguments describe the outer frame, borders included, while SDL places and sizes the
    // client area. With left 100, width 300 and side borders of 4, the client goes to x 104 with
    // width 292. Sizes never go below 1.
    int t = 0, l = 0, b = 0, r = 0;
    SDL_GetWindowBordersSize(sdl_, &t, &l, &b, &r);
    SDL_SetWindowPosition(sdl_, left + l, top + t);
    SDL_SetWindowSize(sdl_, std::max(1, width - l - r), std::max(1, height - t - b));
    RaiseResize();
}

void Window::SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    if (!sdl_) return;
    int t = 0, l = 0, b = 0, r = 0;
    SDL_GetWindowBordersSize(sdl_, &t, &l, &b, &r);
    // The limits are outer sizes too, reduced by the borders as in Move.
    SDL_SetWindowMinimumSize(sdl_, std::max(1, minWidth - l - r), std::max(1, minHeight - t - b));
    SDL_SetWindowMaximumSize(sdl_, std::max(1, maxWidth - l - r), std::max(1, maxHeight - t - b));
}

Rect Window::GetWindowRect() const {
    Rect rc;
    if (!sdl_) return rc;
    int x = 0, y = 0, w = 0, h = 0, t = 0, l = 0, b = 0, r = 0;
    SDL_GetWindowPosition(sdl_, &x, &y);
    SDL_GetWindowSize(sdl_, &w, &h);
    SDL_GetWindowBordersSize(sdl_, &t, &l, &b, &r);
    // The reverse of Move: the borders are added back around SDL's client position and size.
    rc.Left = x - l;
    rc.Top = y - t;
    rc.Right = x + w + r;
    rc.Bottom = y + h + b;
    return rc;
}

Rect Window::GetClientRect() const {
    Rect rc;
    if (!sdl_) return rc;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_, &w, &h);
    // Client coordinates start at 0, so only Right and Bottom are set.
    rc.Right = w;
    rc.Bottom = h;
    return rc;
}

// The caption press of a borderless window: the window follows the pointer
// until the left button is let go. The move takes the release, so the window
// sees no button-up afterwards.
void Window::CaptionMove() {
    WindowSystem& system = WindowSystem::Get();
    PointerSample p = system.SamplePointer();
    const Rect start = GetWindowRect();
    const int32_t x0 = p.X, y0 = p.Y;
    int t = 0, l = 0, b = 0, r = 0;
    SDL_GetWindowBordersSize(sdl_, &t, &l, &b, &r);
    // Each sample moves the window by the pointer's travel since the press. The loop ends when
    // SamplePointer reports the left button up, and SamplePointer pauses between held samples.
    while (p.Held && sdl_) {
        p = system.SamplePointer();
        SDL_SetWindowPosition(sdl_, start.Left + p.X - x0 + l, start.Top + p.Y - y0 + t);
    }
    // Events are pumped and queued button releases discarded, so the release that ended the drag
    // is among those removed.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEBUTTONUP);
    // The held bit and the press record are cleared here because the discarded button-up would
    // have cleared them. Without this, a later release would raise Click.
    heldButtons_ &= ~1;
    pressedInside_[0] = false;
}

void Window::SetMousePointer(int16_t code) {
    mousePointer_ = code;
    if (!sdl_) return;
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (code) {
        // Codes 6 to 9 pick the sizing cursors; every other code shows the arrow.
        case 6: shape = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case 7: shape = SDL_SYSTEM_CURSOR_SIZENS; break;
        case 8: shape = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case 9: shape = SDL_SYSTEM_CURSOR_SIZEWE; break;
        default: break;
    }
    // One cursor per shape for the run; a driver without cursors keeps its own.
    static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    // Each shape's cursor is created on first use and kept. A failed creation is tried again on
    // the next call.
    if (!cursors[shape]) cursors[shape] = SDL_CreateSystemCursor(shape);
    if (cursors[shape]) SDL_SetCursor(cursors[shape]);
}

void Window::Refresh() {
    // Painting is synchronous: WM_PAINT runs through the procedure chain now.
    if (sdl_) SendMessage(WM_PAINT, 0, 0);
}

void Window::SetForeground() {
    if (!sdl_) return;
    // A minimized window is restored before it is raised.
    if (state_ == 1) SetWindowState(0);
    SDL_RaiseWindow(sdl_);
}

void Window::SetRoundRegion(int32_t right, int32_t bottom, int32_t ellipseW, int32_t ellipseH) {
    region_.Right = right;
    region_.Bottom = bottom;
    region_.EllipseWidth = ellipseW;
    region_.EllipseHeight = ellipseH;
    // Only recorded: the values and the number of calls are kept, and nothing is applied to the
    // SDL window.
    ++region_.TimesSet;
}

void Window::SetIcon(PicturePtr icon) {
    icon_ = std::move(icon);
    // The picture is kept even when it cannot be shown, either for lack of an SDL window or
    // because it is empty.
    if (!sdl_ || !icon_ || icon_->Width <= 0 || icon_->Height <= 0) return;
    // The surface uses the picture's ARGB pixels in place, four bytes per pixel per row, and is
    // freed right after the icon is set.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon_->Argb.data()),
                                                              icon_->Width, icon_->Height, 32, icon_->Width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(sdl_, surface);
    SDL_FreeSurface(surface);
}

WndProc Window::SetWindowProc(WndProc proc) {
    WndProc previous = proc_ ? std::move(proc_)
                             : WndProc([this](int32_t, uint32_t msg, int32_t wParam, int32_t lParam) {
                                   return DefWindowProc(msg, wParam, lParam);
                               });
    proc_ = std::move(proc);
    return previous;
}

int32_t Window::SendMessage(uint32_t msg, int32_t wParam, int32_t lParam) {
    if (!sdl_) return 0;
    // A destroyed window answers 0 to every message.
    return proc_ ? proc_(hWnd_, msg, wParam, lParam) : DefWindowProc(msg, wParam, lParam);
}

bool Window::Unload() {
    if (!sdl_) return true;
    int16_t cancel = 0;
    // The handler may set cancel nonzero to keep the window. A window already destroyed counts as
    // unloaded at once.
    if (Events.Unload) Events.Unload(cancel);
    if (cancel != 0) return false;
    Destroy();
    return true;
}

// wParam is the window state (0, 1 or 2); lParam packs the client width and height.
void Window::RaiseResize() { SendMessage(WM_SIZE, state_, MakeLParam(GetClientRect().Right, GetClientRect().Bottom)); }

void Window::Destroy() {
    if (!sdl_) return;
    // The caption, bus listener and handle are released before SDL_DestroyWindow. Clearing sdl_
    // makes every later call a no-op, including the second Destroy from the destructor.
    CaptionRegistry::Current().Unregister(hWnd_);
    WindowMessageBus::Current().StopListening(hWnd_);
    UnregisterWindow(hWnd_);
    SDL_DestroyWindow(sdl_);
    sdl_ = nullptr;
    visible_ = false;
    WindowSystem::Get().Forget(this);
}

// The end of every procedure chain: turns messages into form events.
int32_t Window::DefWindowProc(uint32_t msg, int32_t wParam, int32_t lParam) {
    switch (msg) {
        case WM_MOUSEMOVE: {
            int16_t button = 0;
            // The held buttons come from wParam, so a move reports every button held.
            if (wParam & MK_LBUTTON) button |= vbLeftButton;
            if (wParam & MK_RBUTTON) button |= vbRightButton;
            if (wParam & MK_MBUTTON) button |= vbMiddleButton;
            if (Events.MouseMove) Events.MouseMove(button, ShiftFromMouseWParam(wParam), LoWord(lParam), HiWord(lParam));
            return 0;
        }
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
            const int i = ButtonIndex(msg);
            // The press record decides, at release, whether Click is raised.
            pressedInside_[i] = true;
            if (Events.MouseDown) Events.MouseDown(kButtonOf[i], ShiftFromMouseWParam(wParam), LoWord(lParam), HiWord(lParam));
            return 0;
        }
        case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: {
            // A second press within the double-click time raises DblClick instead of MouseDown.
            const int i = ButtonIndex(msg);
            // For left, DblClick replaces MouseDown and the release raises no Click. For right and
            // middle, the second press acts as a normal press, and its release clicks.
            pressedInside_[i] = i != 0;  // its release raises no Click
            if (i == 0 && Events.DblClick) Events.DblClick();
            else if (i != 0 && Events.MouseDown) Events.MouseDown(kButtonOf[i], ShiftFromMouseWParam(wParam), LoWord(lParam), HiWord(lParam));
            return 0;
        }
        case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
            // Any button pressed and released inside clicks; handlers read the
            // button from the press (a right click on a warehouse slot combines).
            const int i = ButtonIndex(msg);
            const bool click = pressedInside_[i];
            pressedInside_[i] = false;
            if (Events.MouseUp) Events.MouseUp(kButtonOf[i], ShiftFromMouseWParam(wParam), LoWord(lParam), HiWord(lParam));
            // sdl_ is checked again because a MouseUp handler may have closed the window.
            if (click && sdl_ && Events.Click) Events.Click();
            return 0;
        }
        case WM_KEYDOWN: {
            // Only the low 16 bits of wParam are kept as the key code.
            int16_t code = static_cast<int16_t>(wParam);
            if (Events.KeyDown) Events.KeyDown(code, ShiftFromKeyLParam(lParam));
            return 0;
        }
        case WM_KEYUP: {
            int16_t code = static_cast<int16_t>(wParam);
            if (Events.KeyUp) Events.KeyUp(code, ShiftFromKeyLParam(lParam));
            return 0;
        }
        case WM_CHAR: {
            int32_t ch = wParam;
            if (Events.KeyPress) Events.KeyPress(ch);
            return 0;
        }
        case WM_SIZE:
            if (Events.Resize) Events.Resize();
            return 0;
        case WM_PAINT:
            if (Events.Paint) Events.Paint();
            return 0;
        case WM_CLOSE:
            // Going through Unload lets an Unload handler cancel the close.
            Unload();
            return 0;
        case WM_ACTIVATE:
            if (wParam == WA_ACTIVE) SetForeground();
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) CaptionMove();
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before the comparison.
            switch (wParam & 0xFFF0) {
                case SC_RESTORE: SetWindowState(0); break;
                case SC_MINIMIZE: SetWindowState(1); break;
                case SC_MAXIMIZE: SetWindowState(2); break;
                case SC_CLOSE: SendMessage(WM_CLOSE, 0, 0); break;
                default: break;
            }
            return 0;
        default:
            return 0;
    }
}

bool SetForegroundWindow(int32_t hWnd) {
    // A window of this process is raised directly. Any other handle is sent WM_ACTIVATE over the
    // message bus, which the owning process's DefWindowProc turns into SetForeground; the result
    // says whether the post went through.
    if (Window* w = WindowSystem::Get().FromHandle(hWnd)) {
        w->SetForeground();
        return true;
    }
    return WindowMessageBus::Current().PostMessage(hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
}

// ---- WindowSystem ------------------------------------------------------------
WindowSystem& WindowSystem::Get() {
    // Never destroyed: its windows outlive every other static of the program.
    static auto* system = new WindowSystem();
    return *system;
}

bool WindowSystem::EnsureVideo() {
    // Success is remembered; a failed start is tried again on the next call.
    if (videoReady_) return true;
    // A close request for the last window must not end the run by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The termination signals are the program's own (TerminationRequest.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoReady_ = true;
    return true;
}

Window* WindowSystem::CreateWindow(const WindowOptions& options) {
    if (!EnsureVideo()) return nullptr;
    // Windows start hidden; SetVisible shows them.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (options.Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(options.Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, options.Width), std::max(1, options.Height), flags);
    if (!sdl) return nullptr;
    const int32_t handle = RegisterWindow(sdl);
    // No handle was free, so the SDL window is destroyed rather than left without a Window.
    if (handle == 0) {
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->hWnd_ = handle;
    w->sdl_ = sdl;
    Window* raw = w.get();
    windows_[handle] = std::move(w);
    // Listening lets other processes post to the handle.
    WindowMessageBus::Current().Listen(handle);
    // Set after hWnd_ so the caption is registered under the handle.
    raw->SetCaption(options.Caption);
    return raw;
}

void WindowSystem::Forget(Window* w) {
    auto it = windows_.find(w->hWnd_);
    // The pointer check keeps an older Window from removing a newer one that holds the same
    // handle.
    if (it != windows_.end() && it->second.get() == w) {
        // Kept alive: the window may be closing from inside its own handler.
        graveyard_.push_back(std::move(it->second));
        windows_.erase(it);
    }
}

Window* WindowSystem::FromHandle(int32_t hWnd) const {
    auto it = windows_.find(hWnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window* WindowSystem::FromSdlId(uint32_t windowId) const {
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    if (!sdl) return nullptr;
    // An unregistered SDL window maps to handle 0, which no Window has, so the result is null.
    return FromHandle(HandleFromWindow(sdl));
}

std::vector<Window*> WindowSystem::Windows() const {
    std::vector<Window*> out;
    // Listed in ascending handle order.
    for (const auto& [h, w] : windows_) out.push_back(w.get());
    return out;
}

void WindowSystem::PollEvents(std::vector<WindowMessage>& out) {
    // Without video nothing is polled, so SDL stays uninitialized in runs that create no window.
    if (!videoReady_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e, out);
}

void WindowSystem::TranslateEvent(const SDL_Event& e, std::vector<WindowMessage>& out) {
    // The modifier state is read once, when the event is translated, not taken from the event.
    const Uint16 mods = static_cast<Uint16>(SDL_GetModState());
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            Window* w = FromSdlId(e.motion.windowID);
            if (!w) return;
            out.push_back({w->hWnd(), WM_MOUSEMOVE, MouseWParam(e.motion.state, mods),
                           MakeLParam(e.motion.x, e.motion.y)});
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window* w = FromSdlId(e.button.windowID);
            if (!w) return;
            int i;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: i = 0; break;
                case SDL_BUTTON_RIGHT: i = 1; break;
                case SDL_BUTTON_MIDDLE: i = 2; break;
                // Other buttons, such as the side buttons, produce no message.
                default: return;
            }
            static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            static constexpr uint32_t kDbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
            uint32_t msg;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // Every second press of a series is the double click, as on Windows.
                msg = (e.button.clicks >= 2 && e.button.clicks % 2 == 0) ? kDbl[i] : kDown[i];
                w->heldButtons_ |= 1 << i;
                SDL_CaptureMouse(SDL_TRUE);  // keep moves and the release while held
            } else {
                msg = kUp[i];
                w->heldButtons_ &= ~(1 << i);
                // Capture ends only when every tracked button is up.
                if (w->heldButtons_ == 0) SDL_CaptureMouse(SDL_FALSE);
            }
            // The button state is read at translation time, so a press already shows its own
            // button.
            out.push_back({w->hWnd(), msg, MouseWParam(SDL_GetMouseState(nullptr, nullptr), mods),
                           MakeLParam(e.button.x, e.button.y)});
            return;
        }
        case SDL_MOUSEWHEEL: {
            Window* w = FromSdlId(e.wheel.windowID);
            if (!w) return;
            // The wheel message carries screen coordinates.
            int x = 0, y = 0, left = 0, top = 0;
            SDL_GetMouseState(&x, &y);
            if (w->Sdl()) SDL_GetWindowPosition(w->Sdl(), &left, &top);
            x += left;
            y += top;
            // A sideways scroll is no notch of the vertical wheel.
            if (e.wheel.y == 0) return;
            // Each notch counts 120, so y = -2 gives -240, negated again when SDL reports the
            // direction as flipped.
            const int32_t delta = e.wheel.y * 120 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
            // wParam packs the key and button bits with the delta, and lParam the screen position,
            // both through MakeLParam.
            out.push_back({w->hWnd(), WM_MOUSEWHEEL,
                           MakeLParam(MouseWParam(SDL_GetMouseState(nullptr, nullptr), mods), delta),
                           MakeLParam(x, y)});
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Window* w = FromSdlId(e.key.windowID);
            if (!w) return;
            const int32_t vk = VirtualKeyFromSdl(e.key.keysym.sym);
            if (vk == 0) return;
            const Uint16 km = e.key.keysym.mod;
            // lParam starts at 1 and gathers the held modifiers and the repeat flag.
            int32_t l = 1;
            if (km & KMOD_SHIFT) l |= KF_SHIFT_HELD;
            if (km & KMOD_CTRL) l |= KF_CTRL_HELD;
            if (km & KMOD_ALT) l |= KF_ALT_HELD;
            if (e.key.repeat) l |= KF_REPEAT;
            const bool down = e.type == SDL_KEYDOWN;
            out.push_back({w->hWnd(), down ? WM_KEYDOWN : WM_KEYUP, vk, l});
            if (!down) return;
            // Keys that produce a character without a text-input event.
            int32_t ch = 0;
            // Backspace, enter and escape give WM_CHAR with their own code. Ctrl with a letter
            // gives its control character (Ctrl+C gives 3), but not when Alt is held too.
            if (vk == 0x08 || vk == 0x0D || vk == 0x1B) ch = vk;
            else if ((km & KMOD_CTRL) && !(km & KMOD_ALT) && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
            if (ch) out.push_back({w->hWnd(), WM_CHAR, ch, l});
            return;
        }
        case SDL_TEXTINPUT: {
            Window* w = FromSdlId(e.text.windowID);
            if (!w) return;
            // Code points below 0x20 are skipped, since the control characters come from the
            // key-down path.
            for (int32_t cp : CodePoints(e.text.text))
                if (cp >= 0x20) out.push_back({w->hWnd(), WM_CHAR, KeyPressCode(cp), 1});
            return;
        }
        case SDL_WINDOWEVENT: {
            Window* w = FromSdlId(e.window.windowID);
            if (!w) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    // A close request only becomes WM_CLOSE; whether the window goes is decided
                    // when the message is dispatched.
                    out.push_back({w->hWnd(), WM_CLOSE, 0, 0});
                    return;
                case SDL_WINDOWEVENT_MINIMIZED:
                    w->state_ = 1;
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    w->state_ = 2;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    w->state_ = 0;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.push_back({w->hWnd(), WM_PAINT, 0, 0});
                    return;
                default:
                    return;
            }
            const Rect rc = w->GetClientRect();
            // State changes and size changes both end here, with WM_SIZE carrying the current
            // state and client size.
            out.push_back({w->hWnd(), WM_SIZE, w->state_, MakeLParam(rc.Right, rc.Bottom)});
            return;
        }
        case SDL_QUIT:
            // The end of the session: no window is asked, the program ends.
            RequestTermination();
            return;
        default:
            return;
    }
}

int32_t WindowSystem::DispatchMessage(const WindowMessage& m) {
    // Windows of this process are looked up before foreign handles.
    if (Window* w = FromHandle(m.hWnd)) return w->SendMessage(m.msg, m.wParam, m.lParam);
    const auto it = foreign_.find(m.hWnd);
    // Unknown handles and foreign windows without a procedure answer 0.
    if (it == foreign_.end() || !it->second.Proc) return 0;
    const WndProc proc = it->second.Proc;  // the window may go while it runs
    return proc(m.hWnd, m.msg, m.wParam, m.lParam);
}

bool WindowSystem::HoldsMessage(const WindowMessage& m) const {
    const Window* w = FromHandle(m.hWnd);
    // Only windows of this process with a HoldMessage callback can hold a message.
    return w && w->HoldMessage && w->HoldMessage(m.msg, m.wParam, m.lParam);
}

int32_t WindowSystem::AddForeignWindow(ForeignWindow window) {
    // The handle is reserved with no SDL window behind it, so WindowFromHandle gives null for it.
    const int32_t handle = ReserveHandle();
    if (handle == 0) return 0;
    foreign_[handle] = std::move(window);
    WindowMessageBus::Current().Listen(handle);
    return handle;
}

void WindowSystem::RemoveForeignWindow(int32_t hWnd) {
    // Unknown handles are ignored, so the services are released only once.
    if (!foreign_.erase(hWnd)) return;
    CaptionRegistry::Current().Unregister(hWnd);
    WindowMessageBus::Current().StopListening(hWnd);
    UnregisterWindow(hWnd);
}

int32_t WindowSystem::ScreenWidth() const {
    // A positive test size overrides. Without video or display information, the width falls back
    // to 1024, as the height does to 768.
    if (screenW_ > 0) return screenW_;
    SDL_DisplayMode mode;
    if (videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.w;
    return 1024;
}

int32_t WindowSystem::ScreenHeight() const {
    if (screenH_ > 0) return screenH_;
    SDL_DisplayMode mode;
    if (videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.h;
    return 768;
}

void WindowSystem::SetScreenSizeForTests(int32_t width, int32_t height) {
    screenW_ = width;
    screenH_ = height;
}

Rect WindowSystem::WorkArea() const {
    // A test area counts only with positive width and height. SDL's usable bounds are converted
    // from width and height to right and bottom edges; without them, the whole screen is used.
    if (workArea_.Width() > 0 && workArea_.Height() > 0) return workArea_;
    SDL_Rect r;
    if (videoReady_ && SDL_GetDisplayUsableBounds(0, &r) == 0) return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
    return Rect{0, 0, ScreenWidth(), ScreenHeight()};
}

void WindowSystem::SetWorkAreaForTests(const Rect& area) { workArea_ = area; }

PointerSample WindowSystem::SamplePointer() const {
    // When set, the CaptionPointer hook supplies the samples instead of SDL.
    if (CaptionPointer) return CaptionPointer();
    PointerSample p;
    SDL_PumpEvents();
    const Uint32 buttons = SDL_GetGlobalMouseState(&p.X, &p.Y);
    p.Held = (buttons & SDL_BUTTON_LMASK) != 0;
    // The 10 ms pause while held limits CaptionMove's loop to about a hundred samples a second.
    if (p.Held) SDL_Delay(10);
    return p;
}

PointerSample WindowSystem::GetCursorPos() const {
    if (CursorPosition) return CursorPosition();
    PointerSample p;
    SDL_PumpEvents();
    // The same reading as SamplePointer but without the pause, and with CursorPosition as the
    // overriding hook.
    p.Held = (SDL_GetGlobalMouseState(&p.X, &p.Y) & SDL_BUTTON_LMASK) != 0;
    return p;
}

void ReleaseCapture() { SDL_CaptureMouse(SDL_FALSE); }

}  // namespace platform
