// Kept apart from the tests: the X headers' macros clash with GoogleTest's names.
#include "FullScreenWatch.h"

#include <gdk/gdkx.h>

namespace forms_test {

// A client asks for full screen with a _NET_WM_STATE message to the root
// window, which reaches every client that listens for the root's
// substructure changes.
FullScreenWatch::FullScreenWatch(GtkWindow* window) : window_(window) {
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_SUBSTRUCTURE_MASK));
    gdk_window_add_filter(nullptr, Filter, this);
}

FullScreenWatch::~FullScreenWatch() { gdk_window_remove_filter(nullptr, Filter, this); }

GdkFilterReturn FullScreenWatch::Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* w = static_cast<FullScreenWatch*>(self);
    const XEvent* e = static_cast<XEvent*>(xevent);
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(w->window_));
    constexpr long kAdd = 1;
    if (e->type == ClientMessage && own && e->xclient.window == GDK_WINDOW_XID(own) &&
        e->xclient.message_type == gdk_x11_get_xatom_by_name("_NET_WM_STATE") && e->xclient.data.l[0] == kAdd &&
        static_cast<Atom>(e->xclient.data.l[1]) == gdk_x11_get_xatom_by_name("_NET_WM_STATE_FULLSCREEN"))
        ++w->requests_;
    return GDK_FILTER_CONTINUE;
}

}  // namespace forms_test
