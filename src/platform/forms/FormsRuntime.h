// The ordinary windows' toolkit (GTK 3) brought up once per process.
//
// Init opens the display, makes the families "宋体" and "黑体" known to
// fontconfig as the installed free faces, and joins GLib's main context to
// the message pump: its descriptors are polled with the pump's own, and its
// sources are dispatched from the pump, so the thread keeps one event loop.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace forms {

// True when the toolkit is up (false without a display). Safe to call again.
bool Init();
bool Ready();

// Receives a failure that escaped an event handler: GTK calls the handlers
// from C, so the layer catches it at that boundary (the hall logs it).
extern std::function<void(const std::exception&)> OnHandlerError;
// Runs one event handler under that guard.
void RaiseGuarded(const std::function<void()>& handler);

// Windows virtual-key code of a GDK key value; 0 for keys without one.
int32_t VirtualKeyFromGdk(unsigned keyval);
// vbShiftMask / vbCtrlMask / vbAltMask of a GDK modifier state.
int16_t ShiftFromGdk(unsigned state);
// The character a key press stands for in a KeyPress event: 8, 13, 27,
// 1..26 for Ctrl+letter, else the key's code point; 0 for none.
int32_t KeyAsciiFromGdk(unsigned keyval, unsigned state);

}  // namespace forms
