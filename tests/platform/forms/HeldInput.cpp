// Kept apart from the tests: the X headers' macros clash with GoogleTest's names.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace forms_test {

// Sends a release for each key and pointer button the X server reports as held down, and does
// nothing unless the default display is an X11 one.
void ReleaseHeldInput() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    // Each bit of the 32-byte keymap is one keycode; X keycodes start at 8. For example, code 38
    // is byte 4, bit 6.
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8))) XTestFakeKeyEvent(dpy, static_cast<unsigned>(code), False, CurrentTime);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Button masks are consecutive bits, so button 3 tests Button1Mask shifted by 2.
    if (XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask))
        for (unsigned button = 1; button <= 5; ++button)
            if (mask & (Button1Mask << (button - 1))) XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    // Waits until the server has processed the fake releases before returning.
    XSync(dpy, False);
}

}  // namespace forms_test
