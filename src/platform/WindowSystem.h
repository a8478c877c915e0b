// Window system over SDL2.
//
// Windows are SDL windows known by a positive 31-bit handle (WindowHandles).
// SDL events are translated into window messages with the Windows numbering
// (WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR, ...) and dispatched through each
// window's procedure chain; the default procedure at the end of the chain
// raises the form events (MouseDown/Move/Up, Click, DblClick, KeyDown/Up,
// KeyPress, Resize, Unload) in client coordinates with button and shift masks.
//
// Sections: message numbers | key codes | Window | WindowSystem
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// ---- message numbers ---------------------------------------------------------
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// wParam of WM_NCLBUTTONDOWN: a press on the caption, which moves the window.
constexpr int32_t HTCAPTION = 2;

constexpr int32_t SC_MINIMIZE = 0xF020;
constexpr int32_t SC_MAXIMIZE = 0xF030;
constexpr int32_t SC_CLOSE = 0xF060;
constexpr int32_t SC_RESTORE = 0xF120;

constexpr int32_t SIZE_RESTORED = 0;
constexpr int32_t SIZE_MINIMIZED = 1;
constexpr int32_t SIZE_MAXIMIZED = 2;

constexpr int32_t WA_ACTIVE = 1;

// wParam bits of mouse messages (MK_*), plus one of ours for Alt.
constexpr int32_t MK_LBUTTON = 0x0001;
constexpr int32_t MK_RBUTTON = 0x0002;
constexpr int32_t MK_SHIFT = 0x0004;
constexpr int32_t MK_CONTROL = 0x0008;
constexpr int32_t MK_MBUTTON = 0x0010;
constexpr int32_t MK_ALT_HELD = 0x2000;

// lParam bits of key messages: Windows keeps Alt in bit 29 and the previous
// key state in bit 30; bits 25 and 26 (reserved there) carry Shift and Ctrl.
constexpr int32_t KF_SHIFT_HELD = 1 << 25;
constexpr int32_t KF_CTRL_HELD = 1 << 26;
constexpr int32_t KF_ALT_HELD = 1 << 29;
constexpr int32_t KF_REPEAT = 1 << 30;

// Form event masks.
constexpr int16_t vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

inline int32_t MakeLParam(int32_t lo, int32_t hi) {
    return static_cast<int32_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) |
                                static_cast<uint32_t>(lo & 0xFFFF));
}
inline int16_t LoWord(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int16_t HiWord(int32_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }

// ---- key codes ---------------------------------------------------------------
// Windows virtual-key code of an SDL key code; 0 for keys without one.
int32_t VirtualKeyFromSdl(int32_t sdlKey);

struct WindowMessage {
    int32_t hWnd = 0;
    uint32_t msg = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
};

using WndProc = std::function<int32_t(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam)>;

// Passes a message to a procedure kept from SetWindowProc (0 for an empty one).
int32_t CallWindowProc(const WndProc& proc, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);

// ---- Window ------------------------------------------------------------------
struct Rect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

// The form events the default procedure raises. X and Y are client pixels.
struct FormEvents {
    std::function<void(int16_t button, int16_t shift, float x, float y)> MouseDown, MouseMove, MouseUp;
    std::function<void()> Click, DblClick;
    std::function<void(int16_t& keyCode, int16_t shift)> KeyDown, KeyUp;
    // The typed character's code-page-936 code (a double-byte character as one
    // 16-bit value, lead byte high, negative); 8, 13, 27 and 1..26 (Ctrl+letter) too.
    std::function<void(int32_t& keyAscii)> KeyPress;
    std::function<void()> Resize;
    std::function<void()> Paint;
    // A close request; setting cancel to non-zero keeps the window.
    std::function<void(int16_t& cancel)> Unload;
};

// A rounded window outline, recorded only: SDL windows have no region.
struct RoundRegion {
    int32_t Right = 0, Bottom = 0, EllipseWidth = 0, EllipseHeight = 0;
    int32_t TimesSet = 0;
};

struct WindowOptions {
    std::string Caption;
    int32_t Width = 640, Height = 480;
    bool Borderless = false;
    bool Resizable = false;
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int32_t hWnd() const { return hWnd_; }
    SDL_Window* Sdl() const { return sdl_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // 0 normal, 1 minimised, 2 maximised.
    int16_t WindowState() const { return state_; }
    void SetWindowState(int16_t state);

    // Outer position and size in pixels, applied in one step (raises Resize).
    void Move(int32_t left, int32_t top, int32_t width, int32_t height);
    Rect GetWindowRect() const;
    // Smallest and largest outer size the window may take, also when the
    // player drags its edges or maximises it (the frame is subtracted for the
    // client area).
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
    // Client rectangle: (0, 0, client width, client height).
    Rect GetClientRect() const;

    void Refresh();                      // paints now
    void SetForeground();                // raises and focuses the window
    void SetRoundRegion(int32_t right, int32_t bottom, int32_t ellipseW, int32_t ellipseH);
    const RoundRegion& Region() const { return region_; }
    // The window's icon (kept, and handed to SDL for the title bar and taskbar).
    void SetIcon(PicturePtr icon);
    const PicturePtr& Icon() const { return icon_; }
    // The pointer's shape over the window: 0 the default arrow, 6 sizing
    // north-east to south-west, 7 north to south, 8 north-west to south-east,
    // 9 west to east (the system's own cursors). Other codes show the arrow.
    int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(int16_t code);

    // Replaces the outermost procedure and returns the one it replaced (the
    // default procedure the first time), for the new one to pass messages on to.
    WndProc SetWindowProc(WndProc proc);
    // Sends a message through the procedure chain now.
    int32_t SendMessage(uint32_t msg, int32_t wParam, int32_t lParam);

    // Asks the window to close: raises Unload; destroys it unless cancelled.
    // Returns true when the window is gone.
    bool Unload();
    bool Destroyed() const { return sdl_ == nullptr; }

    FormEvents Events;
    // Asked before a frame loop's look at the queue dispatches one of this
    // window's messages (MessagePump): true leaves it, and all behind it, for
    // a later look. It may act on the window first.
    std::function<bool(uint32_t msg, int32_t wParam, int32_t lParam)> HoldMessage;

private:
    friend class WindowSystem;
    Window() = default;
    int32_t DefWindowProc(uint32_t msg, int32_t wParam, int32_t lParam);
    void Destroy();
    void RaiseResize();
    void CaptionMove();

    int32_t hWnd_ = 0;
    SDL_Window* sdl_ = nullptr;
    std::string caption_;
    bool visible_ = false;
    bool enabled_ = true;
    int16_t state_ = 0;
    RoundRegion region_;
    PicturePtr icon_;
    int16_t mousePointer_ = 0;
    WndProc proc_;
    bool pressedInside_[3] = {false, false, false};
    int heldButtons_ = 0;
};

// Lets the pointer go that a press captured.
void ReleaseCapture();

// Brings a window of any process to the front: ours directly, another
// process's through a posted WM_ACTIVATE.
bool SetForegroundWindow(int32_t hWnd);

// ---- WindowSystem ------------------------------------------------------------
// The pointer in screen pixels and whether the left button is still held.
struct PointerSample {
    int32_t X = 0, Y = 0;
    bool Held = false;
};

class WindowSystem {
public:
    static WindowSystem& Get();

    // Creates a hidden window. Starts SDL video on first use.
    Window* CreateWindow(const WindowOptions& options);
    Window* FromHandle(int32_t hWnd) const;
    Window* FromSdlId(uint32_t windowId) const;
    std::vector<Window*> Windows() const;

    // Takes every pending SDL event and appends its window messages.
    void PollEvents(std::vector<WindowMessage>& out);
    // Window messages of one SDL event (exposed for tests).
    void TranslateEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    // Sends a message to its window's procedure chain; 0 when the window is gone.
    int32_t DispatchMessage(const WindowMessage& m);
    // Whether the message's window holds it back for now (Window::HoldMessage).
    bool HoldsMessage(const WindowMessage& m) const;

    // Screen size in pixels; tests may set their own.
    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    void SetScreenSizeForTests(int32_t width, int32_t height);
    // The screen less the desktop's panels, in pixels; tests may set their own
    // (an empty rectangle restores the display's).
    Rect WorkArea() const;
    void SetWorkAreaForTests(const Rect& area);

    // The pointer as a caption move follows it; empty reads the real pointer.
    // Tests install a script of samples.
    std::function<PointerSample()> CaptionPointer;
    PointerSample SamplePointer() const;
    // The pointer's screen position now; tests install their own.
    std::function<PointerSample()> CursorPosition;
    PointerSample GetCursorPos() const;

    bool VideoReady() const { return videoReady_; }
    // Starts SDL video now (CreateWindow does on first use).
    bool StartVideo() { return EnsureVideo(); }

    // A window drawn by another toolkit (the ordinary windows) takes a handle
    // of the same numbering: messages sent or posted to it reach Proc.
    struct ForeignWindow {
        WndProc Proc;
    };
    // The new handle (0 when none is left); the window listens on the bus.
    int32_t AddForeignWindow(ForeignWindow window);
    void RemoveForeignWindow(int32_t hWnd);

private:
    friend class Window;
    WindowSystem() = default;
    bool EnsureVideo();
    void Forget(Window* w);

    std::map<int32_t, std::unique_ptr<Window>> windows_;
    std::vector<std::unique_ptr<Window>> graveyard_;
    std::map<int32_t, ForeignWindow> foreign_;
    bool videoReady_ = false;
    int32_t screenW_ = 0, screenH_ = 0;
    Rect workArea_;
};

}  // namespace platform
