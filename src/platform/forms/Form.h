// Ordinary windows on GTK 3 with the controls and events of the original
// forms: a window with a background picture and icon, labels, image
// controls, text boxes (GtkEntry, with input methods and the clipboard) and
// list boxes, at absolute pixel positions (GtkLayout).
//
// Events come in the original form: MouseDown/MouseMove/MouseUp with button
// and shift masks and client pixels, Click, DblClick, KeyDown/KeyUp with
// Windows virtual-key codes, KeyPress with the character code (13 for Enter,
// 27 for Esc, 8 for Backspace, 1..26 for Ctrl+letter), Change, GotFocus and
// LostFocus. A handler that sets a key code to 0 swallows the key.
//
// Colours are the system's 0x00BBGGRR values. Call forms::Init() first.
//
// Sections: events | Control | Label | Image | TextBox | ListBox | Form
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/WindowSystem.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace forms {

// ---- events ---------------------------------------------------------------------
struct ControlEvents {
    std::function<void()> Click, DblClick, Change, GotFocus, LostFocus;
    std::function<void(int16_t button, int16_t shift, float x, float y)> MouseDown, MouseMove, MouseUp;
    std::function<void(int16_t& keyCode, int16_t shift)> KeyDown, KeyUp;
    std::function<void(int32_t& keyAscii)> KeyPress;
};

struct Font {
    std::string Name = "宋体";
    double Size = 9;  // points; 12 points are 16 pixels
    bool Bold = false;
};

class Form;

// ---- Control ---------------------------------------------------------------------
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    GtkWidget* Widget() const { return widget_; }
    Form& Parent() const { return form_; }

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void Move(int32_t left, int32_t top);
    void Move(int32_t left, int32_t top, int32_t width, int32_t height);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Focus and the Tab order (TabIndex ascending over controls with TabStop).
    bool CanFocus() const { return focusable_; }
    void SetFocus();
    bool HasFocus() const;
    int16_t TabIndex = 0;
    bool TabStop = true;

    std::string Tag;
    ControlEvents Events;

protected:
    friend struct Signals;
    Control(Form& form, GtkWidget* widget, bool focusable);
    // Raises the mouse events of the widget; Click on a release over the
    // control after a left press on it. swallow: the events end here.
    void HookMouse(GtkWidget* target, bool swallow);
    void HookFocus(GtkWidget* target);
    virtual void Resized() {}

    Form& form_;
    GtkWidget* widget_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true, focusable_;
    bool pressed_ = false;
    bool swallowMouse_ = false;
    bool clickOnRelease_ = true;
    bool focused_ = false;
};

// ---- Label ------------------------------------------------------------------------
// Text drawn in its box: broken by character to the width, lines past the
// box's bottom cut off. Transparent labels let the window's picture show.
class Label : public Control {
public:
    Label(Form& form, int32_t left, int32_t top, int32_t width, int32_t height);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t bgr);
    void SetBackColor(uint32_t bgr);
    void SetTransparent(bool transparent);
    // 0 left, 1 right, 2 centre.
    void SetAlignment(int16_t alignment);
    void SetFont(const Font& font);
    const Font& GetFont() const { return font_; }

private:
    friend struct Signals;
    std::string caption_;
    uint32_t foreColor_ = 0, backColor_ = 0xFFFFFF;
    bool transparent_ = false;
    int16_t alignment_ = 0;
    Font font_;
};

// ---- Image ------------------------------------------------------------------------
// A picture control sized by its picture.
class Image : public Control, public platform::PictureHolder {
public:
    Image(Form& form, int32_t left, int32_t top);

    void SetPicture(platform::PicturePtr picture) override;
    platform::PicturePtr GetPicture() const override { return picture_; }

private:
    friend struct Signals;
    platform::PicturePtr picture_;
};

// ---- TextBox ----------------------------------------------------------------------
// A one-line edit box. Change follows every change of the text, also one made
// by SetText. KeyPress comes for Enter, Esc, Backspace and Ctrl+letter, and
// for every character typed or committed by an input method; setting it to 0
// drops that character.
class TextBox : public Control {
public:
    TextBox(Form& form, int32_t left, int32_t top, int32_t width, int32_t height);

    std::string Text() const;
    void SetText(const std::string& text);
    // The caret's position in characters; a position past the end is the end.
    int32_t SelStart() const;
    void SetSelStart(int32_t position);
    // Characters at most; 0 = no limit.
    int32_t MaxLength() const { return maxLength_; }
    void SetMaxLength(int32_t maxLength);
    // The character shown for each one typed; "" shows the text.
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const std::string& ch);
    void SetFont(const Font& font);
    void SetForeColor(uint32_t bgr);
    void SetBackColor(uint32_t bgr);
    // 0 none, 1 a frame.
    void SetBorderStyle(int16_t style);
    // false: typing goes past the input method (keys give their characters).
    void SetInputMethodEnabled(bool enabled);
    bool InputMethodEnabled() const { return inputMethod_; }

private:
    friend struct Signals;
    void ApplyStyle();
    int32_t maxLength_ = 0;
    std::string passwordChar_;
    Font font_;
    uint32_t foreColor_ = 0, backColor_ = 0xFFFFFF;
    bool settingText_ = false;
    bool filtering_ = false;
    bool inputMethod_ = true;
    void* css_ = nullptr;
};

// ---- ListBox ----------------------------------------------------------------------
// A list of texts with a number per item. Setting ListIndex selects the item
// and raises Click, as a click on it does; -1 selects none.
class ListBox : public Control {
public:
    ListBox(Form& form, int32_t left, int32_t top, int32_t width, int32_t height);

    void Clear();
    void AddItem(const std::string& text);
    int32_t ListCount() const;
    std::string List(int32_t index) const;
    int32_t ItemData(int32_t index) const;
    void SetItemData(int32_t index, int32_t value);
    int32_t ListIndex() const;
    void SetListIndex(int32_t index);
    void SetFont(const Font& font);

private:
    friend struct Signals;
    bool Iter(int32_t index, void* iter) const;
    GtkWidget* view_ = nullptr;
    void* store_ = nullptr;
    bool clearing_ = false;
    bool focusing_ = false;  // GTK selects a row on focus; the list does not
    int32_t focusIndex_ = -1;
    int32_t clickedIndex_ = -1;
    void* css_ = nullptr;
};

// ---- Form -------------------------------------------------------------------------
struct FormOptions {
    int32_t Width = 320, Height = 240;
    bool Borderless = true;
    bool ShowInTaskbar = false;
    std::string Caption;
};

class Form : public platform::PictureHolder {
public:
    explicit Form(const FormOptions& options);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    GtkWindow* Window() const { return window_; }

    Label& AddLabel(int32_t left, int32_t top, int32_t width, int32_t height);
    Image& AddImage(int32_t left, int32_t top);
    TextBox& AddTextBox(int32_t left, int32_t top, int32_t width, int32_t height);
    ListBox& AddListBox(int32_t left, int32_t top, int32_t width, int32_t height);
    // Adds a control of another kind (T(Form&, args...)), last in the Tab order.
    template <typename T, typename... Args>
    T& Add(Args... args) {
        auto control = std::make_unique<T>(*this, args...);
        T& ref = *control;
        ref.TabIndex = static_cast<int16_t>(controls_.size());
        controls_.push_back(std::move(control));
        return ref;
    }

    // The background picture, drawn at (0, 0).
    void SetPicture(platform::PicturePtr picture) override;
    platform::PicturePtr GetPicture() const override { return picture_; }
    void SetIcon(platform::PicturePtr icon);
    const platform::PicturePtr& Icon() const { return icon_; }
    // A caption other than "" is registered, so other programs find the
    // window by it (CaptionRegistry).
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }

    // The window's handle in the numbering of the window system, made on
    // first use: WM_CLOSE posted to it asks the window to close (Unload),
    // WM_ACTIVATE and SC_RESTORE bring it to the front, SC_MINIMIZE minimises.
    int32_t hWnd();
    // Asks the window to close, as the desktop's close does: raises Unload
    // and hides the window unless the handler cancels.
    void RequestClose();

    bool Visible() const { return visible_; }
    void Show();
    void Hide();
    // Brings a shown window to the front, restored, with the desktop's focus.
    void SetForeground();
    bool Minimized() const { return minimized_; }
    // Shows the window modally, owned by owner (may be null): the owner takes
    // no input, the message pump keeps running, and the call returns when
    // the window is hidden or a termination is requested. A show from a
    // handler meanwhile ends with the same dismissal as this one.
    void ShowModal(Form* owner);
    // The window stays above its owner (null: none).
    void SetOwner(Form* owner);
    // Runs action once, when the window has first come onto the screen (at
    // once when it has already): work the window need not wait for.
    void WhenFirstOnScreen(std::function<void()> action);

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void Move(int32_t left, int32_t top);
    void CenterOnScreen();
    // Moves the window with the pointer while the pressed button is held, as
    // a caption drag does; only from a mouse-press handler.
    void DragByCaption();

    Control* ActiveControl() const;
    // Focus to the next (or previous) control of the Tab order.
    void TabFocus(bool backwards);

    // Form events before the focused control's when set; also without it
    // when no control has the focus.
    bool KeyPreview = false;
    std::string Tag;
    platform::FormEvents Events;

private:
    friend class Control;
    friend struct Signals;
    void HookEvents();

    GtkWindow* window_ = nullptr;
    GtkWidget* box_ = nullptr;    // event box for the background's mouse events
    GtkWidget* fixed_ = nullptr;  // the controls' container
    std::vector<std::unique_ptr<Control>> controls_;
    int32_t WindowProc(uint32_t msg, int32_t wParam, int32_t lParam);

    platform::PicturePtr picture_, icon_;
    std::string caption_;
    int32_t hWnd_ = 0;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
    bool minimized_ = false;
    bool pressed_ = false;
    bool destroying_ = false;  // the window is being torn down: no more events
    bool onScreen_ = false;    // the window has been mapped once
    std::vector<std::function<void()>> firstOnScreen_;
};

}  // namespace forms
