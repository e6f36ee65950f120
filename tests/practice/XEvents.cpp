/*
 * Talks to the X server over short-lived connections: it reads a window's size, or posts synthetic
 * button and key events to it. Each call opens its own display and closes it on return, so no
 * state passes between calls. A display that can't be opened gives an empty result or false.
 */
#include "XEvents.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vandrel::practice::testing {

namespace {
struct Connection {
  Display* display = XOpenDisplay(nullptr);
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};
} // namespace

std::optional<std::pair<int, int>> WindowSize(std::uint32_t window) {
  Connection x;
  if (!x.display) return std::nullopt;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display, window, &attributes)) return std::nullopt;
  return std::make_pair(attributes.width, attributes.height);
}

bool SendRightClick(std::uint32_t window, int px, int py) {
  Connection x;
  if (!x.display) return false;
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = x.display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(x.display);
    event.xbutton.x = px;
    event.xbutton.y = py;
    event.xbutton.button = Button3;
    // X reports the button state from just before the event, so the press carries 0 and the
    // release Button3Mask.
    event.xbutton.state = type == ButtonRelease ? Button3Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(x.display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
  }
  // Flushes the queued press and release and waits until the server has processed them, before the
  // connection closes.
  XSync(x.display, False);
  return true;
}

bool SendArrowDown(std::uint32_t window) {
  Connection x;
  if (!x.display) return false;
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.display = x.display;
  key.xkey.window = window;
  key.xkey.root = DefaultRootWindow(x.display);
  key.xkey.keycode = XKeysymToKeycode(x.display, XK_Down);
  key.xkey.same_screen = True;
  XSendEvent(x.display, window, True, KeyPressMask, &key);
  key.xkey.type = KeyRelease;
  XSendEvent(x.display, window, True, KeyReleaseMask, &key);
  XSync(x.display, False);
  return true;
}

} // namespace vandrel::practice::testing
