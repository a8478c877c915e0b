// Kept apart from the tests: the X headers' macros clash with GoogleTest's names.
#include "RealPointer.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace forms_test {

void RealPointer(int x, int y, int press) {
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    if (press != 0) XTestFakeButtonEvent(dpy, 1, press > 0, CurrentTime);
    XSync(dpy, False);
}

}  // namespace forms_test
