// Counts the requests a window sends the window manager to show it full
// screen (the test display runs no window manager, so the window itself
// never changes).
#pragma once

#include <gtk/gtk.h>

namespace forms_test {

class FullScreenWatch {
public:
    explicit FullScreenWatch(GtkWindow* window);
    ~FullScreenWatch();
    FullScreenWatch(const FullScreenWatch&) = delete;
    FullScreenWatch& operator=(const FullScreenWatch&) = delete;

    int Requests() const { return requests_; }

private:
    static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self);

    GtkWindow* window_;
    int requests_ = 0;
};

}  // namespace forms_test
