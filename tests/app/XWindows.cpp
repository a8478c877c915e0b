// Kept apart from the tests: the X headers' macros clash with GoogleTest's names.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace app_test {

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr Open() { return DisplayPtr(XOpenDisplay(nullptr), XCloseDisplay); }

// A property's bytes (8-bit items) or its first 32-bit item.
std::optional<std::string> Property(Display* d, Window w, Atom name, Atom type, long* first = nullptr) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for at most 1024 32-bit units of the property, and only in the requested type. A failed
    // request or no returned data gives nullopt.
    if (XGetWindowProperty(d, w, name, 0, 1024, False, type, &actual, &format, &items, &after, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<std::string> out;
    // A property of another type, or one with no items, gives an empty optional. Xlib hands
    // format-32 data back as an array of long, which is why the first item is read through a long
    // pointer.
    if (actual == type && items > 0) {
        if (format == 32 && first) *first = reinterpret_cast<long*>(data)[0];
        // Data that is not 8-bit yields an empty string rather than nullopt, so a 32-bit property
        // still counts as present.
        out = format == 8 ? std::string(reinterpret_cast<char*>(data), items) : std::string();
    }
    XFree(data);
    return out;
}

}  // namespace

std::optional<XWindow> WindowOfProcess(pid_t pid) {
    DisplayPtr d = Open();
    if (!d) return std::nullopt;
    Display* dpy = d.get();
    const Atom wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom wmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // Only direct children of the root window are checked, not their descendants.
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return std::nullopt;
    std::optional<XWindow> found;
    for (unsigned int i = 0; i < n && !found; ++i) {
        long owner = 0;
        XWindowAttributes a{};
        // Windows are skipped when they have no CARDINAL _NET_WM_PID or belong to another process.
        if (!Property(dpy, children[i], wmPid, XA_CARDINAL, &owner) || owner != pid) continue;
        // Windows that are unmapped or not viewable are skipped, so the first match wins only
        // among visible ones.
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        // A window with no UTF-8 _NET_WM_NAME gets an empty caption.
        found = XWindow{children[i], Property(dpy, children[i], wmName, utf8).value_or("")};
    }
    if (children) XFree(children);
    return found;
}

bool AskWindowToClose(unsigned long id) {
    DisplayPtr d = Open();
    if (!d) return false;
    Display* dpy = d.get();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // The WM_PROTOCOLS client message carries the protocol atom in data.l[0] and a timestamp in
    // data.l[1].
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // XSync makes the request reach the server before the result is returned and the display is
    // closed.
    const bool sent = XSendEvent(dpy, id, False, NoEventMask, &e) != 0;
    XSync(dpy, False);
    return sent;
}

}  // namespace app_test
