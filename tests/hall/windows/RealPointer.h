// The display's own pointer, moved and pressed through the X server (XTest).
#pragma once

namespace forms_test {

// Moves the pointer to screen pixel (x, y); press > 0 then presses the left
// button there, press < 0 releases it. Waits until the server has done it.
void RealPointer(int x, int y, int press = 0);

}  // namespace forms_test
