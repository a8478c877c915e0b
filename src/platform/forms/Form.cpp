// Sections: helpers | Signals | Control | Label | Image | TextBox | ListBox | Form
#include "platform/forms/Form.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/CaptionRegistry.h"
#include "platform/MessagePump.h"
#include "platform/TerminationRequest.h"
#include "platform/forms/FormsRuntime.h"

namespace forms {

namespace {

// ---- helpers ----------------------------------------------------------------------
constexpr int kModalWaitMs = 10;

// The picture as a cairo surface, made once per picture.
cairo_surface_t* SurfaceOf(const platform::Picture& p) {
    // Converts once and keeps the result in the picture's Cache, so later draws reuse it. Cairo's
    // ARGB32 wants colour channels premultiplied by alpha, rounded: a pixel 0x80FF0000 has a = 128
    // and red (255 * 128 + 127) / 255 = 128, giving 0x80800000; an opaque pixel keeps its
    // channels.
    if (!p.Cache) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.Width, p.Height);
        // Cairo requires a flush before the pixel data is written directly, and the mark_dirty
        // below after it.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int32_t y = 0; y < p.Height; ++y) {
            // Rows are addressed by cairo's stride, which may be wider than Width * 4, while the
            // source array is packed at Width pixels per row.
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            for (int32_t x = 0; x < p.Width; ++x) {
                const uint32_t c = p.Argb[static_cast<size_t>(y) * p.Width + x];
                const uint32_t a = c >> 24;
                auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
                row[x] = (a << 24) | (pre((c >> 16) & 0xFF) << 16) | (pre((c >> 8) & 0xFF) << 8) | pre(c & 0xFF);
            }
        }
        cairo_surface_mark_dirty(s);
        // The surface is released through cairo_surface_destroy when the last holder of the
        // picture's Cache lets go of it.
        p.Cache = std::shared_ptr<void>(s, [](void* v) { cairo_surface_destroy(static_cast<cairo_surface_t*>(v)); });
    }
    return static_cast<cairo_surface_t*>(p.Cache.get());
}

void SetSourceBgr(cairo_t* cr, uint32_t bgr) {
    // Colours are kept as 0xBBGGRR with red in the low byte: 0x336699 gives red 0x99, green 0x66
    // and blue 0x33.
    cairo_set_source_rgb(cr, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
}

// Points to pixels at 96 pixels per 72 points, rounded to nearest: 12 pt gives 16 px, and 10 pt
// gives 13.33, so 13 px.
int FontPixels(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// Same byte order as SetSourceBgr: 0xFF0000 becomes rgb(0,0,255), a blue.
std::string CssColour(uint32_t bgr) {
    return "rgb(" + std::to_string(bgr & 0xFF) + "," + std::to_string((bgr >> 8) & 0xFF) + "," +
           std::to_string((bgr >> 16) & 0xFF) + ")";
}

std::string CssFont(const Font& f) {
    // For a 12 pt bold font named Sans this yields
    // font-family:"Sans";font-size:16px;font-weight:bold;
    return "font-family:\"" + f.Name + "\";font-size:" + std::to_string(FontPixels(f.Size)) +
           "px;font-weight:" + (f.Bold ? "bold" : "normal") + ";";
}

// Installs (or replaces) a widget's own style sheet.
void ApplyCss(GtkWidget* w, void*& provider, const std::string& css) {
    // The provider lives in the caller's slot: the first call creates it and attaches it at
    // application priority, and later calls only reload its text, so each widget keeps one sheet
    // that is replaced rather than stacked.
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(GTK_CSS_PROVIDER(provider), css.c_str(), -1, nullptr);
}

// The pointer of an event in pixels of a widget's box.
void PointIn(GtkWidget* w, double xRoot, double yRoot, float& x, float& y) {
    // Works from root coordinates: subtract the toplevel's screen origin, then the widget's offset
    // inside the toplevel. With the pointer at (500, 300), the window at (400, 200) and the widget
    // at (20, 30) in it, the point is (80, 70). A toplevel without a GdkWindow yet is taken to sit
    // at (0, 0).
    GtkWidget* top = gtk_widget_get_toplevel(w);
    gint ox = 0, oy = 0, wx = 0, wy = 0;
    if (GdkWindow* gw = gtk_widget_get_window(top)) gdk_window_get_origin(gw, &ox, &oy);
    gtk_widget_translate_coordinates(w, top, 0, 0, &wx, &wy);
    x = static_cast<float>(xRoot - ox - wx);
    y = static_cast<float>(yRoot - oy - wy);
}

int16_t VbButton(guint button) {
    // GDK numbers buttons 1 left, 2 middle, 3 right; any other button maps to 0.
    switch (button) {
        case 1: return platform::vbLeftButton;
        case 2: return platform::vbMiddleButton;
        case 3: return platform::vbRightButton;
        default: return 0;
    }
}

int16_t HeldButtons(guint state) {
    // Unlike VbButton this builds a mask, so several held buttons combine: left and right held
    // give vbLeftButton | vbRightButton.
    int16_t b = 0;
    if (state & GDK_BUTTON1_MASK) b |= platform::vbLeftButton;
    if (state & GDK_BUTTON2_MASK) b |= platform::vbMiddleButton;
    if (state & GDK_BUTTON3_MASK) b |= platform::vbRightButton;
    return b;
}

}  // namespace

// ---- Signals ----------------------------------------------------------------------
// The GTK signal handlers: each raises the original-form events under the guard.
struct Signals {
    // Mouse on a control.
    static gboolean Press(GtkWidget* w, GdkEventButton* e, Control* c) {
        // GDK delivers a plain press for each click before the 2BUTTON_PRESS, so a double click
        // raises MouseDown twice and then DblClick; the double press itself raises no MouseDown.
        if (e->type == GDK_2BUTTON_PRESS) {
            if (c->Events.DblClick) RaiseGuarded(c->Events.DblClick);
            // Returning TRUE stops the event here; labels and images swallow it, while text boxes
            // and lists let GTK's own handling and the parents see it.
            return c->swallowMouse_;
        }
        // Triple presses and other event types raise nothing.
        if (e->type != GDK_BUTTON_PRESS) return c->swallowMouse_;
        float x = 0, y = 0;
        PointIn(w, e->x_root, e->y_root, x, y);
        // Only the left button arms Click; Release disarms it.
        if (e->button == 1) c->pressed_ = true;
        if (c->Events.MouseDown)
            RaiseGuarded([&] { c->Events.MouseDown(VbButton(e->button), ShiftFromGdk(e->state), x, y); });
        return c->swallowMouse_;
    }
    static gboolean Release(GtkWidget* w, GdkEventButton* e, Control* c) {
        float x = 0, y = 0;
        PointIn(w, e->x_root, e->y_root, x, y);
        if (c->Events.MouseUp)
            RaiseGuarded([&] { c->Events.MouseUp(VbButton(e->button), ShiftFromGdk(e->state), x, y); });
        // Uses the control's own size in pixels: for a 100 by 20 control, a release at x = 105
        // lands outside and raises no Click, though MouseUp above still fires.
        const bool inside = x >= 0 && y >= 0 && x < c->width_ && y < c->height_;
        if (e->button == 1 && c->pressed_) {
            c->pressed_ = false;
            // List boxes turn clickOnRelease_ off because their Click comes from SelectionChanged.
            if (inside && c->clickOnRelease_ && c->Events.Click) RaiseGuarded(c->Events.Click);
        }
        return c->swallowMouse_;
    }
    static gboolean Motion(GtkWidget* w, GdkEventMotion* e, Control* c) {
        float x = 0, y = 0;
        PointIn(w, e->x_root, e->y_root, x, y);
        if (c->Events.MouseMove)
            RaiseGuarded([&] { c->Events.MouseMove(HeldButtons(e->state), ShiftFromGdk(e->state), x, y); });
        return c->swallowMouse_;
    }

    // Focus: LostFocus of the old control comes before GotFocus of the new
    // one; the window losing the desktop's focus raises neither.
    static gboolean FocusIn(GtkWidget*, GdkEventFocus*, Control* c) {
        if (c->form_.destroying_) return FALSE;
        // focused_ keeps GotFocus from repeating when GTK sends focus-in again to a control that
        // never raised LostFocus.
        if (!c->focused_) {
            c->focused_ = true;
            if (c->Events.GotFocus) RaiseGuarded(c->Events.GotFocus);
        }
        return FALSE;
    }
    static gboolean FocusOut(GtkWidget*, GdkEventFocus*, Control* c) {
        // Tearing the window down moves the focus away; the handlers, and
        // what they refer to, may be gone by then.
        if (c->form_.destroying_) return FALSE;
        // When the whole window loses the desktop's focus the control stays focused_, so returning
        // to the window raises no GotFocus either.
        if (!gtk_window_has_toplevel_focus(c->form_.Window())) return FALSE;
        if (c->focused_) {
            c->focused_ = false;
            if (c->Events.LostFocus) RaiseGuarded(c->Events.LostFocus);
        }
        return FALSE;
    }

    // Keys on a control.
    static gboolean KeyDown(GtkWidget*, GdkEventKey* e, Control* c) {
        // Keys that VirtualKeyFromGdk maps to 0 raise no KeyDown.
        int16_t code = static_cast<int16_t>(VirtualKeyFromGdk(e->keyval));
        if (code != 0 && c->Events.KeyDown) {
            RaiseGuarded([&] { c->Events.KeyDown(code, ShiftFromGdk(e->state)); });
            // The lambda captures code by reference, so this test can only pass if the handler
            // zeroed it through a reference parameter; the key is then consumed and GTK does no
            // more with it.
            if (code == 0) return TRUE;
        }
        // Characters without text: Enter, Esc, Backspace, Ctrl+letter.
        int32_t ascii = KeyAsciiFromGdk(e->keyval, e->state);
        // Printable characters are left to InsertText, which sees them as text after the input
        // method; only codes 1 to 31 are raised here.
        if (ascii > 0 && ascii < 32 && c->Events.KeyPress) {
            RaiseGuarded([&] { c->Events.KeyPress(ascii); });
            if (ascii == 0) return TRUE;
        }
        // FALSE lets GTK's default key handling carry on.
        return FALSE;
    }
    static gboolean KeyUp(GtkWidget*, GdkEventKey* e, Control* c) {
        int16_t code = static_cast<int16_t>(VirtualKeyFromGdk(e->keyval));
        if (code != 0 && c->Events.KeyUp) {
            RaiseGuarded([&] { c->Events.KeyUp(code, ShiftFromGdk(e->state)); });
            if (code == 0) return TRUE;
        }
        return FALSE;
    }

    // Text typed, pasted or committed by an input method: KeyPress per character.
    static void InsertText(GtkEditable* editable, const gchar* text, gint length, gint* position, TextBox* t) {
        // Skipped for SetText's programmatic text, for the re-insertion below and when nobody
        // listens; GTK then inserts the text unchanged.
        if (t->settingText_ || t->filtering_ || !t->Events.KeyPress) return;
        const glong count = g_utf8_strlen(text, length);
        std::string kept;
        const gchar* p = text;
        for (glong i = 0; i < count; ++i, p = g_utf8_next_char(p)) {
            int32_t ch = static_cast<int32_t>(g_utf8_get_char(p));
            RaiseGuarded([&] { t->Events.KeyPress(ch); });
            // A handler that zeroes ch drops that character; one that changes it inserts the new
            // character instead, encoded back to UTF-8.
            if (ch <= 0) continue;
            char buf[8];
            kept.append(buf, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(ch), buf)));
        }
        // When nothing was dropped or changed, the original insertion is left to proceed; a
        // negative length means the text ends at its NUL.
        if (kept == std::string(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length))) return;
        // Otherwise the original insertion is stopped and only the kept characters go in: typing
        // "ab" with b zeroed inserts "a", and zeroing both inserts nothing.
        g_signal_stop_emission_by_name(editable, "insert-text");
        if (kept.empty()) return;
        // filtering_ makes the nested insert-text emission return at once instead of raising
        // KeyPress a second time for the same characters.
        t->filtering_ = true;
        gtk_editable_insert_text(editable, kept.c_str(), static_cast<gint>(kept.size()), position);
        t->filtering_ = false;
    }
    static void Changed(GtkEditable*, TextBox* t) {
        if (t->Events.Change) RaiseGuarded(t->Events.Change);
    }

    static void SelectionChanged(GtkTreeSelection*, ListBox* l) {
        const int32_t index = l->ListIndex();
        // Click is held back while the list is cleared or a focus grab moves the selection, when
        // nothing is selected, and when the selected row is the one last clicked; Clear and
        // SetListIndex(-1) reset clickedIndex_ so any row raises Click again.
        if (l->clearing_ || l->focusing_ || index < 0 || index == l->clickedIndex_) return;
        l->clickedIndex_ = index;
        if (l->Events.Click) RaiseGuarded(l->Events.Click);
    }
    // Taking the focus selects the cursor row in GTK; a list box keeps its selection.
    static void ListGrabFocus(GtkWidget*, ListBox* l) {
        // Runs before GTK's own grab-focus handling and records the selection it may change;
        // ListGrabbedFocus, connected after, puts it back.
        l->focusing_ = true;
        l->focusIndex_ = l->ListIndex();
    }
    static void ListGrabbedFocus(GtkWidget*, ListBox* l) {
        // If the grab changed the selection, it is restored with clearing_ set so the restoration
        // raises no Click; with nothing selected before (-1), GTK's new selection is removed.
        if (l->ListIndex() != l->focusIndex_) {
            l->clearing_ = true;
            if (l->focusIndex_ < 0) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(l->view_)));
            else l->SetListIndex(l->focusIndex_);
            l->clearing_ = false;
        }
        l->focusing_ = false;
    }

    static gboolean DrawLabel(GtkWidget*, cairo_t* cr, Label* l) {
        // A transparent label paints no background and leaves what is beneath it.
        if (!l->transparent_) {
            SetSourceBgr(cr, l->backColor_);
            cairo_paint(cr);
        }
        // TRUE ends the drawing of this widget here.
        if (l->caption_.empty()) return TRUE;
        cairo_save(cr);
        // Clipped to the control's size so long text cannot paint beyond it.
        cairo_rectangle(cr, 0, 0, l->width_, l->height_);
        cairo_clip(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* fd = pango_font_description_new();
        pango_font_description_set_family(fd, l->font_.Name.c_str());
        // An absolute size in pixels, the same FontPixels value the style sheets use, so labels
        // and text boxes match in size.
        pango_font_description_set_absolute_size(fd, FontPixels(l->font_.Size) * PANGO_SCALE);
        pango_font_description_set_weight(fd, l->font_.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, fd);
        pango_font_description_free(fd);
        // The layout is as wide as the label and breaks lines at any character, not only at
        // spaces.
        pango_layout_set_width(layout, l->width_ * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
        // alignment_ 2 centres, 1 right-aligns, and any other value aligns left.
        pango_layout_set_alignment(layout, l->alignment_ == 2   ? PANGO_ALIGN_CENTER
                                           : l->alignment_ == 1 ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, l->caption_.c_str(), -1);
        SetSourceBgr(cr, l->foreColor_);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_restore(cr);
        return TRUE;
    }

    static gboolean DrawImage(GtkWidget*, cairo_t* cr, Image* i) {
        // No picture, or an empty one, draws nothing.
        if (!i->picture_ || i->picture_->Width <= 0 || i->picture_->Height <= 0) return TRUE;
        // Drawn at the origin and unscaled; SetPicture sizes the control to the picture.
        cairo_set_source_surface(cr, SurfaceOf(*i->picture_), 0, 0);
        cairo_paint(cr);
        return TRUE;
    }

    // The window.
    static gboolean DrawBackground(GtkWidget*, cairo_t* cr, Form* f) {
        // The background picture is drawn unscaled at the layout's origin; without one nothing is
        // painted here.
        if (f->picture_ && f->picture_->Width > 0 && f->picture_->Height > 0) {
            cairo_set_source_surface(cr, SurfaceOf(*f->picture_), 0, 0);
            cairo_paint(cr);
        }
        return FALSE;  // the controls draw next
    }
    // Mouse events of the background only (not those a control passed on).
    static bool OnBackground(Form* f, GdkEvent* e) {
        // gtk_get_event_widget gives the widget the event was first sent to, so events coming up
        // from a control that did not swallow them are skipped.
        GtkWidget* w = gtk_get_event_widget(e);
        return w == f->box_ || w == f->fixed_ || w == GTK_WIDGET(f->window_);
    }
    static gboolean FormPress(GtkWidget*, GdkEventButton* e, Form* f) {
        // FALSE for events that started on a control, so they pass on untouched.
        if (!OnBackground(f, reinterpret_cast<GdkEvent*>(e))) return FALSE;
        if (e->type == GDK_2BUTTON_PRESS) {
            if (f->Events.DblClick) RaiseGuarded(f->Events.DblClick);
            return TRUE;
        }
        if (e->type != GDK_BUTTON_PRESS) return TRUE;
        float x = 0, y = 0;
        // Coordinates are measured in the layout that holds the controls.
        PointIn(f->fixed_, e->x_root, e->y_root, x, y);
        if (e->button == 1) f->pressed_ = true;
        if (f->Events.MouseDown)
            RaiseGuarded([&] { f->Events.MouseDown(VbButton(e->button), ShiftFromGdk(e->state), x, y); });
        return TRUE;
    }
    static gboolean FormRelease(GtkWidget*, GdkEventButton* e, Form* f) {
        if (!OnBackground(f, reinterpret_cast<GdkEvent*>(e))) return FALSE;
        float x = 0, y = 0;
        PointIn(f->fixed_, e->x_root, e->y_root, x, y);
        if (f->Events.MouseUp)
            RaiseGuarded([&] { f->Events.MouseUp(VbButton(e->button), ShiftFromGdk(e->state), x, y); });
        if (e->button == 1 && f->pressed_) {
            f->pressed_ = false;
            // Unlike a control's Click, there is no test that the release falls inside the form.
            if (f->Events.Click) RaiseGuarded(f->Events.Click);
        }
        return TRUE;
    }
    static gboolean FormMotion(GtkWidget*, GdkEventMotion* e, Form* f) {
        if (!OnBackground(f, reinterpret_cast<GdkEvent*>(e))) return FALSE;
        float x = 0, y = 0;
        PointIn(f->fixed_, e->x_root, e->y_root, x, y);
        if (f->Events.MouseMove)
            RaiseGuarded([&] { f->Events.MouseMove(HeldButtons(e->state), ShiftFromGdk(e->state), x, y); });
        return TRUE;
    }
    // Keys reach the form first when it previews them or no control has the
    // focus; Tab moves the focus along the Tab order.
    static gboolean FormKeyDown(GtkWidget*, GdkEventKey* e, Form* f) {
        Control* active = f->ActiveControl();
        // The form sees the keys when KeyPreview is set or no control of the form has the focus;
        // ActiveControl scans all controls on each key.
        const bool formKeys = f->KeyPreview || active == nullptr;
        const int16_t shift = ShiftFromGdk(e->state);
        int16_t code = static_cast<int16_t>(VirtualKeyFromGdk(e->keyval));
        if (formKeys && code != 0 && f->Events.KeyDown) {
            RaiseGuarded([&] { f->Events.KeyDown(code, shift); });
            // As in a control's KeyDown, a handler that zeroed code through the reference capture
            // consumes the key.
            if (code == 0) return TRUE;
        }
        // Shift+Tab arrives as ISO_Left_Tab. Tab with Ctrl or Alt is left to the handlers; plain
        // Tab and Shift+Tab move the focus, and TRUE keeps GTK from also moving it by its own
        // order.
        if ((e->keyval == GDK_KEY_Tab || e->keyval == GDK_KEY_ISO_Left_Tab) &&
            !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
            f->TabFocus((e->state & GDK_SHIFT_MASK) != 0);
            return TRUE;
        }
        if (formKeys && f->Events.KeyPress) {
            int32_t ascii = KeyAsciiFromGdk(e->keyval, e->state);
            // A text box's characters come through its input path.
            const bool text = dynamic_cast<TextBox*>(active) != nullptr;
            // With a text box focused, only control characters (1 to 31) are raised here, so a
            // printable key does not raise the form's KeyPress a second time.
            if (ascii > 0 && !(text && ascii >= 32)) {
                RaiseGuarded([&] { f->Events.KeyPress(ascii); });
                if (ascii == 0) return TRUE;
            }
        }
        // FALSE lets GTK's window handling pass the key on to the focused control.
        return FALSE;
    }
    static gboolean FormKeyUp(GtkWidget*, GdkEventKey* e, Form* f) {
        const bool formKeys = f->KeyPreview || f->ActiveControl() == nullptr;
        int16_t code = static_cast<int16_t>(VirtualKeyFromGdk(e->keyval));
        if (formKeys && code != 0 && f->Events.KeyUp) {
            RaiseGuarded([&] { f->Events.KeyUp(code, ShiftFromGdk(e->state)); });
            if (code == 0) return TRUE;
        }
        return FALSE;
    }
    static gboolean Delete(GtkWidget*, GdkEvent*, Form* f) {
        // TRUE keeps GTK from destroying the window; RequestClose hides it unless Unload cancels.
        f->RequestClose();
        return TRUE;
    }
    static gboolean WindowState(GtkWidget*, GdkEventWindowState* e, Form* f) {
        // minimized_ follows the iconified flag on every state change.
        f->minimized_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        return FALSE;
    }
    static gboolean Mapped(GtkWidget*, GdkEvent*, Form* f) {
        // The queued actions run only on the first map, and not while the form is being destroyed.
        if (f->onScreen_ || f->destroying_) return FALSE;
        // onScreen_ is set before the actions run, so an action that calls WhenFirstOnScreen has
        // its new action run at once instead of queued.
        f->onScreen_ = true;
        // The actions run from a local list, and the member list is left empty.
        auto actions = std::move(f->firstOnScreen_);
        f->firstOnScreen_.clear();
        for (auto& action : actions) RaiseGuarded(action);
        return FALSE;
    }
    static gboolean Configure(GtkWidget*, GdkEventConfigure* e, Form* f) {
        // Only a visible window updates left_ and top_, so Show moves the window back to the last
        // position it had on screen.
        if (f->visible_) {
            f->left_ = e->x;
            f->top_ = e->y;
        }
        return FALSE;
    }
};

// ---- Control ----------------------------------------------------------------------
Control::Control(Form& form, GtkWidget* widget, bool focusable)
    : form_(form), widget_(widget), focusable_(focusable) {}

Control::~Control() = default;

void Control::Move(int32_t left, int32_t top) { Move(left, top, width_, height_); }

void Control::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    // A widget without a parent has not yet been put into the layout; the first Move puts it
    // there, and later ones move it.
    const bool placed = gtk_widget_get_parent(widget_) != nullptr;
    left_ = left;
    top_ = top;
    // Negative sizes become 0.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (placed) gtk_layout_move(GTK_LAYOUT(form_.fixed_), widget_, left_, top_);
    else gtk_layout_put(GTK_LAYOUT(form_.fixed_), widget_, left_, top_);
    gtk_widget_set_size_request(widget_, width_, height_);
    Resized();
}

void Control::SetVisible(bool visible) {
    visible_ = visible;
    gtk_widget_set_visible(widget_, visible);
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    gtk_widget_set_sensitive(widget_, enabled);
}

// Declared here and defined after ListBox, whose members it reads.
GtkWidget* FocusTarget(const Control& c);

void Control::SetFocus() {
    // Labels and images are built non-focusable and ignore SetFocus.
    if (!focusable_) return;
    gtk_widget_grab_focus(FocusTarget(*this));
}

// Asks GTK about the widget that really takes the focus, which for a list box is its tree view.
bool Control::HasFocus() const { return focusable_ && gtk_widget_is_focus(FocusTarget(*this)); }

void Control::HookMouse(GtkWidget* target, bool swallow) {
    swallowMouse_ = swallow;
    // Drawing areas get no button or motion events unless asked for.
    gtk_widget_add_events(target, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(target, "button-press-event", G_CALLBACK(Signals::Press), this);
    g_signal_connect(target, "button-release-event", G_CALLBACK(Signals::Release), this);
    g_signal_connect(target, "motion-notify-event", G_CALLBACK(Signals::Motion), this);
}

void Control::HookFocus(GtkWidget* target) {
    g_signal_connect(target, "focus-in-event", G_CALLBACK(Signals::FocusIn), this);
    g_signal_connect(target, "focus-out-event", G_CALLBACK(Signals::FocusOut), this);
    g_signal_connect(target, "key-press-event", G_CALLBACK(Signals::KeyDown), this);
    g_signal_connect(target, "key-release-event", G_CALLBACK(Signals::KeyUp), this);
}

// ---- Label ------------------------------------------------------------------------
Label::Label(Form& form, int32_t left, int32_t top, int32_t width, int32_t height)
    : Control(form, gtk_drawing_area_new(), false) {
    g_signal_connect(widget_, "draw", G_CALLBACK(Signals::DrawLabel), this);
    // A label swallows its mouse events, so they stop at the label.
    HookMouse(widget_, true);
    Move(left, top, width, height);
    gtk_widget_show(widget_);
}

void Label::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    gtk_widget_queue_draw(widget_);
}

void Label::SetForeColor(uint32_t bgr) {
    foreColor_ = bgr & 0xFFFFFF;
    gtk_widget_queue_draw(widget_);
}

void Label::SetBackColor(uint32_t bgr) {
    backColor_ = bgr & 0xFFFFFF;
    gtk_widget_queue_draw(widget_);
}

void Label::SetTransparent(bool transparent) {
    transparent_ = transparent;
    gtk_widget_queue_draw(widget_);
}

void Label::SetAlignment(int16_t alignment) {
    alignment_ = alignment;
    gtk_widget_queue_draw(widget_);
}

void Label::SetFont(const Font& font) {
    font_ = font;
    gtk_widget_queue_draw(widget_);
}

// ---- Image ------------------------------------------------------------------------
Image::Image(Form& form, int32_t left, int32_t top) : Control(form, gtk_drawing_area_new(), false) {
    g_signal_connect(widget_, "draw", G_CALLBACK(Signals::DrawImage), this);
    HookMouse(widget_, true);
    // Sized 0 by 0 until SetPicture gives it the picture's size.
    Move(left, top, 0, 0);
    gtk_widget_show(widget_);
}

void Image::SetPicture(platform::PicturePtr picture) {
    picture_ = std::move(picture);
    // A null picture keeps the current size.
    if (picture_) Move(left_, top_, picture_->Width, picture_->Height);
    gtk_widget_queue_draw(widget_);
}

// ---- TextBox ----------------------------------------------------------------------
TextBox::TextBox(Form& form, int32_t left, int32_t top, int32_t width, int32_t height)
    : Control(form, gtk_entry_new(), true) {
    // Zero width in characters keeps GtkEntry from asking for more than the requested width.
    gtk_entry_set_width_chars(GTK_ENTRY(widget_), 0);
    // Not swallowed, so GtkEntry still handles presses for the caret and selection.
    HookMouse(widget_, false);
    HookFocus(widget_);
    g_signal_connect(widget_, "insert-text", G_CALLBACK(Signals::InsertText), this);
    g_signal_connect(widget_, "changed", G_CALLBACK(Signals::Changed), this);
    ApplyStyle();
    Move(left, top, width, height);
    gtk_widget_show(widget_);
}

std::string TextBox::Text() const { return gtk_entry_get_text(GTK_ENTRY(widget_)); }

void TextBox::SetText(const std::string& text) {
    // settingText_ keeps InsertText from raising KeyPress for text set by code; the changed
    // signal, and so Change, is not blocked.
    settingText_ = true;
    gtk_entry_set_text(GTK_ENTRY(widget_), text.c_str());
    settingText_ = false;
}

int32_t TextBox::SelStart() const { return gtk_editable_get_position(GTK_EDITABLE(widget_)); }

void TextBox::SetSelStart(int32_t position) {
    const int32_t length = static_cast<int32_t>(gtk_entry_get_text_length(GTK_ENTRY(widget_)));
    // Clamped to the text: with 5 characters, 9 gives 5 and -2 gives 0.
    gtk_editable_set_position(GTK_EDITABLE(widget_), std::clamp(position, 0, length));
}

void TextBox::SetMaxLength(int32_t maxLength) {
    // Negative lengths become 0, which GTK takes as no limit.
    maxLength_ = std::max(0, maxLength);
    gtk_entry_set_max_length(GTK_ENTRY(widget_), maxLength_);
}

void TextBox::SetPasswordChar(const std::string& ch) {
    passwordChar_ = ch;
    GtkEntry* e = GTK_ENTRY(widget_);
    // An empty password character shows the text again.
    if (ch.empty()) {
        gtk_entry_set_visibility(e, TRUE);
        return;
    }
    // Only the first UTF-8 character of ch is used as the mask.
    gtk_entry_set_invisible_char(e, g_utf8_get_char_validated(ch.c_str(), static_cast<gssize>(ch.size())));
    gtk_entry_set_visibility(e, FALSE);
}

void TextBox::SetFont(const Font& font) {
    font_ = font;
    ApplyStyle();
}

void TextBox::SetForeColor(uint32_t bgr) {
    foreColor_ = bgr & 0xFFFFFF;
    ApplyStyle();
}

void TextBox::SetBackColor(uint32_t bgr) {
    backColor_ = bgr & 0xFFFFFF;
    ApplyStyle();
}

void TextBox::SetBorderStyle(int16_t style) { gtk_entry_set_has_frame(GTK_ENTRY(widget_), style != 0); }

void TextBox::SetInputMethodEnabled(bool enabled) {
    inputMethod_ = enabled;
    // GTK's own context without composition stands in for "no input method".
    g_object_set(widget_, "im-module", enabled ? nullptr : "gtk-im-context-none", nullptr);
    gtk_entry_set_input_purpose(GTK_ENTRY(widget_), enabled ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_PASSWORD);
}

void TextBox::ApplyStyle() {
    // The sheet strips the theme's minimum sizes, rounding and shadow so the entry fits the size
    // Move asks for, then adds the font and colours; each call replaces the whole sheet.
    ApplyCss(widget_, css_,
             "entry{min-height:0;min-width:0;padding:0 2px;border-radius:0;box-shadow:none;" + CssFont(font_) +
                 "color:" + CssColour(foreColor_) + ";background:" + CssColour(backColor_) + ";}");
}

// ---- ListBox ----------------------------------------------------------------------
ListBox::ListBox(Form& form, int32_t left, int32_t top, int32_t width, int32_t height)
    : Control(form, gtk_scrolled_window_new(nullptr, nullptr), true) {
    // Column 0 holds the shown text, column 1 the ItemData integer.
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
    store_ = store;
    view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view_), -1, "", gtk_cell_renderer_text_new(), "text",
                                                0, nullptr);
    // No horizontal scroll bar; a vertical one appears only when rows overflow.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget_), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(widget_), view_);
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
    gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
    g_signal_connect(sel, "changed", G_CALLBACK(Signals::SelectionChanged), this);
    g_signal_connect(view_, "grab-focus", G_CALLBACK(Signals::ListGrabFocus), this);
    // connect_after runs after GTK's own grab-focus handling, the order the ListGrabFocus and
    // ListGrabbedFocus pair relies on.
    g_signal_connect_after(view_, "grab-focus", G_CALLBACK(Signals::ListGrabbedFocus), this);
    // The mouse is hooked on the tree view, which receives the events, not on the scrolled window
    // around it.
    HookMouse(view_, false);
    clickOnRelease_ = false;  // a list's Click follows its selection
    HookFocus(view_);
    Move(left, top, width, height);
    gtk_widget_show(view_);
    gtk_widget_show(widget_);
}

bool ListBox::Iter(int32_t index, void* iter) const {
    // Fills the caller's GtkTreeIter, passed as void*; returns false for negative indexes and for
    // indexes at or past the end.
    return index >= 0 &&
           gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), static_cast<GtkTreeIter*>(iter), nullptr, index);
}

void ListBox::Clear() {
    // clearing_ keeps the removal of the selected row from raising Click.
    clearing_ = true;
    gtk_list_store_clear(GTK_LIST_STORE(store_));
    clearing_ = false;
    // After a clear, selecting any row raises Click again, even the row that was last clicked.
    clickedIndex_ = -1;
}

void ListBox::AddItem(const std::string& text) {
    GtkTreeIter it;
    gtk_list_store_append(GTK_LIST_STORE(store_), &it);
    // New items start with ItemData 0.
    gtk_list_store_set(GTK_LIST_STORE(store_), &it, 0, text.c_str(), 1, 0, -1);
}

int32_t ListBox::ListCount() const { return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store_), nullptr); }

std::string ListBox::List(int32_t index) const {
    GtkTreeIter it;
    // An out-of-range index reads as an empty string, whereas ItemData and SetItemData throw.
    if (!Iter(index, &it)) return "";
    gchar* text = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store_), &it, 0, &text, -1);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

int32_t ListBox::ItemData(int32_t index) const {
    GtkTreeIter it;
    if (!Iter(index, &it)) throw std::out_of_range("Invalid property array index");
    gint v = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(store_), &it, 1, &v, -1);
    return v;
}

void ListBox::SetItemData(int32_t index, int32_t value) {
    GtkTreeIter it;
    if (!Iter(index, &it)) throw std::out_of_range("Invalid property array index");
    gtk_list_store_set(GTK_LIST_STORE(store_), &it, 1, value, -1);
}

int32_t ListBox::ListIndex() const {
    GtkTreeIter it;
    GtkTreeModel* model = nullptr;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view_)), &model, &it)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    // The list is flat, so the path's first index is the row.
    const int32_t index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

void ListBox::SetListIndex(int32_t index) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
    // -1 deselects and resets clickedIndex_; any other out-of-range index throws.
    if (index == -1) {
        gtk_tree_selection_unselect_all(sel);
        clickedIndex_ = -1;
        return;
    }
    GtkTreeIter it;
    if (!Iter(index, &it)) throw std::out_of_range("Invalid property value");
    // Selecting raises SelectionChanged, which raises Click when the row differs from the last one
    // clicked.
    gtk_tree_selection_select_iter(sel, &it);
}

void ListBox::SetFont(const Font& font) {
    ApplyCss(view_, css_, "treeview{" + CssFont(font) + "}");
}

GtkWidget* FocusTarget(const Control& c) {
    // A list box's widget is the scrolled window; the focus belongs to its tree view child.
    if (auto* list = dynamic_cast<const ListBox*>(&c)) return gtk_bin_get_child(GTK_BIN(list->Widget()));
    return c.Widget();
}

// ---- Form -------------------------------------------------------------------------
Form::Form(const FormOptions& o) : width_(o.Width), height_(o.Height) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_decorated(window_, !o.Borderless);
    gtk_window_set_skip_taskbar_hint(window_, !o.ShowInTaskbar);
    // Forms keep a fixed size.
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_title(window_, o.Caption.c_str());
    box_ = gtk_event_box_new();
    // The event box has no window of its own, so it sees the events of everything inside it
    // without covering the drawing.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box_), FALSE);
    // A layout, not a GtkFixed: controls past the window's edge are cut off
    // instead of growing the window.
    fixed_ = gtk_layout_new(nullptr, nullptr);
    // Both the layout's scrollable area and its size request match the form, so the window opens
    // at the form's size.
    gtk_layout_set_size(GTK_LAYOUT(fixed_), static_cast<guint>(width_), static_cast<guint>(height_));
    gtk_widget_set_size_request(fixed_, width_, height_);
    gtk_container_add(GTK_CONTAINER(box_), fixed_);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    gtk_widget_show(fixed_);
    gtk_widget_show(box_);
    HookEvents();
    // Stores the centred position in left_ and top_, which Show applies.
    CenterOnScreen();
}

Form::~Form() {
    // Set first, so the focus-out and map handlers return at once while the window is torn down.
    destroying_ = true;
    // Only a form that created a handle through hWnd() has one to remove.
    if (hWnd_) platform::WindowSystem::Get().RemoveForeignWindow(hWnd_);
    // The window is destroyed while every Control still exists, so handlers GTK runs during the
    // teardown still find their Control objects.
    gtk_widget_destroy(GTK_WIDGET(window_));
    controls_.clear();
}

void Form::HookEvents() {
    g_signal_connect(fixed_, "draw", G_CALLBACK(Signals::DrawBackground), this);
    gtk_widget_add_events(fixed_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_widget_add_events(box_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(box_, "button-press-event", G_CALLBACK(Signals::FormPress), this);
    g_signal_connect(box_, "button-release-event", G_CALLBACK(Signals::FormRelease), this);
    g_signal_connect(box_, "motion-notify-event", G_CALLBACK(Signals::FormMotion), this);
    GtkWidget* w = GTK_WIDGET(window_);
    g_signal_connect(w, "key-press-event", G_CALLBACK(Signals::FormKeyDown), this);
    g_signal_connect(w, "key-release-event", G_CALLBACK(Signals::FormKeyUp), this);
    g_signal_connect(w, "delete-event", G_CALLBACK(Signals::Delete), this);
    g_signal_connect(w, "configure-event", G_CALLBACK(Signals::Configure), this);
    g_signal_connect(w, "map-event", G_CALLBACK(Signals::Mapped), this);
    g_signal_connect(w, "window-state-event", G_CALLBACK(Signals::WindowState), this);
}

Label& Form::AddLabel(int32_t l, int32_t t, int32_t w, int32_t h) { return Add<Label>(l, t, w, h); }
Image& Form::AddImage(int32_t l, int32_t t) { return Add<Image>(l, t); }
TextBox& Form::AddTextBox(int32_t l, int32_t t, int32_t w, int32_t h) { return Add<TextBox>(l, t, w, h); }
ListBox& Form::AddListBox(int32_t l, int32_t t, int32_t w, int32_t h) { return Add<ListBox>(l, t, w, h); }

void Form::SetPicture(platform::PicturePtr picture) {
    picture_ = std::move(picture);
    gtk_widget_queue_draw(fixed_);
}

void Form::SetIcon(platform::PicturePtr icon) {
    icon_ = std::move(icon);
    // A null or empty icon removes the window's icon.
    if (!icon_ || icon_->Width <= 0 || icon_->Height <= 0) {
        gtk_window_set_icon(window_, nullptr);
        return;
    }
    // 8-bit RGBA with alpha; rows are addressed by the pixbuf's rowstride.
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon_->Width, icon_->Height);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int32_t y = 0; y < icon_->Height; ++y)
        for (int32_t x = 0; x < icon_->Width; ++x) {
            const uint32_t c = icon_->Pixel(x, y);
            guchar* p = px + static_cast<ptrdiff_t>(y) * stride + x * 4;
            // The ARGB pixel is split into R, G, B and A bytes without premultiplying: 0x80FF8000
            // gives 255, 128, 0, 128.
            p[0] = (c >> 16) & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = c & 0xFF;
            p[3] = c >> 24;
        }
    gtk_window_set_icon(window_, pb);
    // The window takes its own reference to the pixbuf, so this one is dropped.
    g_object_unref(pb);
}

void Form::SetCaption(const std::string& caption) {
    caption_ = caption;
    gtk_window_set_title(window_, caption.c_str());
    // An empty caption does not create a handle; once a handle exists, every caption, empty or
    // not, is registered with it.
    if (!caption.empty() || hWnd_) {
        if (const int32_t handle = hWnd()) platform::CaptionRegistry::Current().Register(handle, caption);
    }
}

int32_t Form::hWnd() {
    // Created on first use as a foreign window whose procedure passes each message to WindowProc;
    // later calls return the same handle.
    if (hWnd_ == 0) {
        platform::WindowSystem::ForeignWindow w;
        w.Proc = [this](int32_t, uint32_t msg, int32_t wParam, int32_t lParam) {
            return WindowProc(msg, wParam, lParam);
        };
        hWnd_ = platform::WindowSystem::Get().AddForeignWindow(std::move(w));
    }
    return hWnd_;
}

int32_t Form::WindowProc(uint32_t msg, int32_t wParam, int32_t) {
    switch (msg) {
        case platform::WM_CLOSE: RequestClose(); break;
        case platform::WM_ACTIVATE:
            if (wParam == platform::WA_ACTIVE) SetForeground();
            break;
        case platform::WM_SYSCOMMAND:
            // The low four bits of a system command's wParam are masked off, as in Win32.
            switch (wParam & 0xFFF0) {
                case platform::SC_RESTORE: SetForeground(); break;
                case platform::SC_MINIMIZE: gtk_window_iconify(window_); break;
                case platform::SC_CLOSE: RequestClose(); break;
                default: break;
            }
            break;
        default: break;
    }
    // Every message returns 0.
    return 0;
}

void Form::RequestClose() {
    int16_t cancel = 0;
    // Unload gets cancel by reference through the capture; a nonzero value keeps the form shown.
    if (Events.Unload) RaiseGuarded([&] { Events.Unload(cancel); });
    if (cancel == 0) Hide();
}

void Form::SetForeground() {
    // A hidden form is not brought forward.
    if (!visible_) return;
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
}

void Form::Show() {
    // Showing a visible form only raises it.
    if (visible_) {
        gtk_window_present(window_);
        return;
    }
    visible_ = true;
    // The first control of the Tab order takes the focus, not GTK's choice.
    if (ActiveControl() == nullptr) TabFocus(false);
    // Focuses the first control of the Tab order when none has the focus, then places the window
    // at its stored position before showing it.
    gtk_window_move(window_, left_, top_);
    gtk_widget_show(GTK_WIDGET(window_));
}

void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    pressed_ = false;
    gtk_widget_hide(GTK_WIDGET(window_));
    // Hiding ends modality, so a later plain Show is not modal.
    gtk_window_set_modal(window_, FALSE);
}

void Form::WhenFirstOnScreen(std::function<void()> action) {
    if (onScreen_) {
        // Once the form has been on screen, the action runs at once instead of waiting.
        RaiseGuarded(action);
        return;
    }
    firstOnScreen_.push_back(std::move(action));
}

// A null owner clears the transient parent.
void Form::SetOwner(Form* owner) { gtk_window_set_transient_for(window_, owner ? owner->window_ : nullptr); }

void Form::ShowModal(Form* owner) {
    SetOwner(owner);
    gtk_window_set_modal(window_, TRUE);
    Show();
    platform::MessagePump& pump = platform::MessagePump::Current();
    // A termination request ends the modal show too: the program is ending.
    while (visible_ && !platform::TerminationRequested()) {
        // Each turn waits up to 10 ms and then dispatches what came; the loop ends when the form
        // is hidden, for example by RequestClose, or when termination is requested.
        pump.WaitMsg(kModalWaitMs);
        pump.DoEvents();
    }
}

void Form::Move(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
    gtk_window_move(window_, left_, top_);
}

void Form::CenterOnScreen() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    // With a 1920 by 1080 monitor at (0, 0) and a 400 by 300 form, the form goes to (760, 390); a
    // form larger than the monitor gets a negative offset.
    Move(r.x + (r.width - width_) / 2, r.y + (r.height - height_) / 2);
}

void Form::DragByCaption() {
    GdkEvent* e = gtk_get_current_event();
    if (!e) return;
    // Only a button press can start the drag; any other current event does nothing.
    if (e->type == GDK_BUTTON_PRESS)
        gtk_window_begin_move_drag(window_, static_cast<gint>(e->button.button), static_cast<gint>(e->button.x_root),
                                   static_cast<gint>(e->button.y_root), e->button.time);
    // gtk_get_current_event returns a copy that the caller frees.
    gdk_event_free(e);
}

Control* Form::ActiveControl() const {
    // The first control in creation order that has the focus; nullptr when none does.
    for (const auto& c : controls_)
        if (c->HasFocus()) return c.get();
    return nullptr;
}

void Form::TabFocus(bool backwards) {
    std::vector<Control*> order;
    for (const auto& c : controls_)
        if (c->TabStop && c->CanFocus() && c->Visible() && c->Enabled()) order.push_back(c.get());
    if (order.empty()) return;
    // stable_sort keeps creation order between controls with equal TabIndex.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex < b->TabIndex; });
    Control* active = ActiveControl();
    auto it = std::find(order.begin(), order.end(), active);
    size_t next = 0;
    if (it != order.end()) {
        const size_t at = static_cast<size_t>(it - order.begin());
        // Wraps around: with three controls, forward from the last goes to the first, and backward
        // from the first goes to the last.
        next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    } else if (backwards) {
        // With no focused control in the order, forward starts at the first control and backward
        // at the last.
        next = order.size() - 1;
    }
    order[next]->SetFocus();
}

}  // namespace forms
