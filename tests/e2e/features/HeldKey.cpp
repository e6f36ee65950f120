/*
 * Acts on the X server over connections of its own, so the window under test meets key strokes as
 * if they came from a keyboard. The constructor presses and the destructor releases; each flushes,
 * since Xlib would otherwise hold the request in its buffer.
 */
#include "HeldKey.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace vandrel::test {

void GiveInputFocus(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("no X display");
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
}

HeldKey::HeldKey(const std::string& keysymName) : display_(XOpenDisplay(nullptr)) {
  auto* display = static_cast<Display*>(display_);
  if (!display) throw std::runtime_error("no X display for XTest");
  code_ = XKeysymToKeycode(display, XStringToKeysym(keysymName.c_str()));
  XTestFakeKeyEvent(display, code_, True, 0);
  XFlush(display);
}

HeldKey::~HeldKey() {
  auto* display = static_cast<Display*>(display_);
  XTestFakeKeyEvent(display, code_, False, 0);
  XFlush(display);
  XCloseDisplay(display);
}

} // namespace vandrel::test
