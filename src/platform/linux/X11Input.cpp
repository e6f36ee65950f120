/*
 * Turns key and right-button messages into synthetic X events addressed to one window. sendMessage
 * picks the kind, then sendKey or sendRightButton fills in the event, sends it and waits for the
 * server. Both take the modifier state before they record the new press or release. That state
 * covers only what was sent through this object, not what the user holds on the real keyboard.
 */
#include "platform/linux/X11Input.h"

#include "platform/linux/VirtualKeys.h"

#include <X11/Xutil.h>

namespace vandrel {
namespace {

struct ModifierKey {
  std::uint8_t virtualKey;
  unsigned int mask;
};
// Generic, left and right codes share one mask, and Alt is taken to be on Mod1.
constexpr ModifierKey ModifierKeys[] = {
    {0x10, ShiftMask},   {0xA0, ShiftMask},   {0xA1, ShiftMask},
    {0x11, ControlMask}, {0xA2, ControlMask}, {0xA3, ControlMask},
    {0x12, Mod1Mask},    {0xA4, Mod1Mask},    {0xA5, Mod1Mask},
};

} // namespace

X11Input::X11Input(XConnection& connection) : x_(connection) {}

// Masks are combined with OR, so holding both 0x10 and 0xA0 gives ShiftMask once, and it stays
// until both are released.
unsigned int X11Input::modifierState() const {
  unsigned int state = 0;
  for (const ModifierKey& modifier : ModifierKeys)
    if (held_.test(modifier.virtualKey)) state |= modifier.mask;
  if (rightButtonHeld_) state |= Button3Mask;
  return state;
}

void X11Input::sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                           std::uint32_t lParam) {
  if (!x_.connected() || window == 0) return;
  switch (message) {
  case WindowMessage::KeyDown:
  case WindowMessage::KeyUp:
    sendKey(window, message == WindowMessage::KeyDown, static_cast<std::uint8_t>(wParam & 0xFF));
    break;
  case WindowMessage::RightButtonDown:
  case WindowMessage::RightButtonUp:
    sendRightButton(window, message == WindowMessage::RightButtonDown, lParam);
    break;
  default:
    break;
  }
}

void X11Input::sendKey(Window window, bool down, std::uint8_t virtualKey) {
  Display* display = x_.display();
  // As on a real keyboard, the state of an event is the one before it: Control's own press
  // does not carry ControlMask, its release does.
  const unsigned int state = modifierState();
  // Recorded before the keycode lookup, so a modifier without a key on this map still counts in
  // the state of later events.
  held_.set(virtualKey, down);

  const std::uint32_t keysym = keysymForVirtualKey(virtualKey);
  // The event carries a keycode, not a symbol; the receiver combines it with the state. 0x41 is
  // looked up as lower-case a, and ShiftMask in the state makes it a capital.
  const KeyCode keycode = keysym != 0 ? XKeysymToKeycode(display, keysym) : 0;
  if (keycode == 0) return; // no key on this keyboard map carries it

  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.type = down ? KeyPress : KeyRelease;
  key.display = display;
  key.window = window;
  key.root = x_.root();
  key.subwindow = None;
  key.time = CurrentTime;
  key.x = key.y = key.x_root = key.y_root = 1;
  key.state = state;
  key.keycode = keycode;
  key.same_screen = True;
  // With propagation on, an event that no client selected on this window goes up to an ancestor
  // where one did.
  XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
  XSync(display, False);
}

void X11Input::sendRightButton(Window window, bool down, std::uint32_t lParam) {
  Display* display = x_.display();
  // The point travels as two 16-bit halves; negative coordinates come back as such.
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  // An lParam of 0x0014000A gives x = 10 and y = 20; an upper half of 0xFFFF gives y = -1 rather
  // than 65535.
  const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  if (XTranslateCoordinates(display, window, x_.root(), x, y, &rootX, &rootY, &child) == 0)
    return; // the window is gone

  // Read before the flag changes, so the press goes out without Button3Mask and the release with
  // it.
  const unsigned int state = modifierState();
  rightButtonHeld_ = down;
  XEvent event{};
  XButtonEvent& button = event.xbutton;
  button.type = down ? ButtonPress : ButtonRelease;
  button.display = display;
  button.window = window;
  button.root = x_.root();
  button.subwindow = None;
  button.time = CurrentTime;
  button.x = x;
  button.y = y;
  button.x_root = rootX;
  button.y_root = rootY;
  button.state = state;
  button.button = Button3;
  button.same_screen = True;
  XSendEvent(display, window, True, down ? ButtonPressMask : ButtonReleaseMask, &event);
  XSync(display, False);
}

} // namespace vandrel
