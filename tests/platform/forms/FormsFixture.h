// Ordinary-window tests: the toolkit on the display of the test command
// (Xvfb), events built as the X server would deliver them and passed to GTK,
// and pictures of windows drawn off-screen.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormsRuntime.h"

namespace forms_test {

// Lets go every key and mouse button the display holds: a test that clicks
// or types through the X server, or that has the keyboard, starts from none
// down, whatever an earlier test or program left (HeldInput.cpp).
void ReleaseHeldInput();

inline bool StartToolkit() {
    // The plain input method of GTK itself, so input-method tests do not
    // depend on a desktop's IBus or Fcitx.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!forms::Init()) return false;
    ReleaseHeldInput();
    return true;
}

inline forms::FormOptions Size(int32_t width, int32_t height) {
    forms::FormOptions o;
    o.Width = width;
    o.Height = height;
    return o;
}

// Runs the pump until GTK has nothing left to do, giving its frame clock
// (layout and drawing run on short timers) time to come round.
inline void Settle() {
    for (int round = 0; round < 10; ++round) {
        gdk_display_sync(gdk_display_get_default());
        int spins = 0;
        while (g_main_context_pending(nullptr) && spins++ < 1000) platform::MessagePump::Current().DoEvents();
        platform::MessagePump::Current().WaitMsg(5);
    }
}

// Settles until pred holds (30 s at most: focus and other events of the X
// server can come late on a busy machine); false when it never did.
template <typename Pred>
bool SettleUntil(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Settle();
    }
    return true;
}

// Pumps the message queue until pred holds or the seconds pass (60 by
// default: WebKit's first start is slow on a busy machine); whether it held.
template <typename Pred>
bool PumpUntil(Pred pred, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::MessagePump::Current().WaitMsg(10);
        platform::MessagePump::Current().DoEvents();
    }
    return true;
}

// The window's client area drawn off-screen, 0xAARRGGBB rows top-down.
struct Shot {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Px;
    uint32_t At(int x, int y) const { return Px.at(static_cast<size_t>(y) * Width + x); }
};

inline Shot Snapshot(GtkWidget* widget) {
    Shot s;
    s.Width = gtk_widget_get_allocated_width(widget);
    s.Height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.Width, s.Height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) s.Px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] | 0xFF000000u);
    cairo_surface_destroy(surface);
    return s;
}

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// The GDK window that receives a widget's pointer events: its own, or the
// input window it keeps inside its parent's (an event box without a window).
inline GdkWindow* InputWindowOf(GtkWidget* w) {
    GdkWindow* win = gtk_widget_get_window(w);
    if (GTK_IS_TREE_VIEW(w)) return gtk_tree_view_get_bin_window(GTK_TREE_VIEW(w));
    if (gtk_widget_get_has_window(w)) return win;
    for (GList* l = gdk_window_peek_children(win); l; l = l->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
        if (owner == w) return GDK_WINDOW(l->data);
    }
    return win;
}

inline GdkDevice* Pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
inline GdkDevice* Keyboard() { return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())); }

// A pointer event at (x, y) of the widget's input window.
inline void Mouse(GtkWidget* w, GdkEventType type, double x, double y, guint button = 1, guint state = 0) {
    GdkWindow* win = InputWindowOf(w);
    GdkEvent* e = gdk_event_new(type);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    if (type == GDK_MOTION_NOTIFY) {
        e->motion.window = GDK_WINDOW(g_object_ref(win));
        e->motion.x = x, e->motion.y = y, e->motion.x_root = ox + x, e->motion.y_root = oy + y;
        e->motion.state = state;
        e->motion.time = GDK_CURRENT_TIME;
    } else {
        e->button.window = GDK_WINDOW(g_object_ref(win));
        e->button.x = x, e->button.y = y, e->button.x_root = ox + x, e->button.y_root = oy + y;
        e->button.button = button;
        e->button.state = state;
        e->button.time = GDK_CURRENT_TIME;
    }
    gdk_event_set_device(e, Pointer());
    gdk_event_set_source_device(e, Pointer());
    gtk_main_do_event(e);
    gdk_event_free(e);
}

inline void ClickAt(GtkWidget* w, double x, double y) {
    Mouse(w, GDK_BUTTON_PRESS, x, y);
    Mouse(w, GDK_BUTTON_RELEASE, x, y, 1, GDK_BUTTON1_MASK);
}

// A key pressed and released on the window, as the X server sends it.
inline void Key(forms::Form& form, guint keyval, guint state = 0) {
    GdkWindow* win = gtk_widget_get_window(GTK_WIDGET(form.Window()));
    guint16 keycode = 0;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
        n > 0)
        keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        e->key.window = GDK_WINDOW(g_object_ref(win));
        e->key.keyval = keyval;
        e->key.state = state;
        e->key.hardware_keycode = keycode;
        e->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(e, Keyboard());
        gtk_main_do_event(e);
        gdk_event_free(e);
    }
}

inline void Type(forms::Form& form, const char* ascii) {
    for (const char* p = ascii; *p; ++p) Key(form, gdk_unicode_to_keyval(static_cast<guint32>(*p)));
}

// Gives the window the keyboard as a click-to-focus desktop does, wherever
// the display's pointer is: raised and given the X server's input focus (the
// test display runs no window manager, where the keyboard would otherwise
// follow the pointer). Once the window is hidden or gone the focus falls back
// to the root window, so nothing of it is left for the windows of later tests.
inline void Activate(forms::Form& form) {
    GtkWidget* w = GTK_WIDGET(form.Window());
    EXPECT_TRUE(SettleUntil([&] {
        GdkWindow* g = gtk_widget_get_window(w);
        return gtk_widget_get_mapped(w) && g && !(gdk_window_get_state(g) & GDK_WINDOW_STATE_WITHDRAWN);
    })) << "the window was never shown";
    ReleaseHeldInput();
    gdk_window_focus(gtk_widget_get_window(w), GDK_CURRENT_TIME);
    EXPECT_TRUE(SettleUntil([&] { return gtk_window_has_toplevel_focus(form.Window()) != FALSE; }))
        << "the window never got the keyboard";
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)"; }
};

}  // namespace forms_test
