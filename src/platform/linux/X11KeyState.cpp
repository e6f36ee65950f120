/*
 * Answers whether a key or mouse button is down or was pressed since it was last asked about. The
 * constructor selects raw presses and builds a table from keycodes to virtual keys. Each question
 * asks the server for the current state, then drains the queued events into latched_ and clears
 * the latch of the key in question. Events are read only during such a question, so presses wait
 * in the queue until then.
 */
#include "platform/linux/X11KeyState.h"

#include "platform/linux/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

namespace vandrel {

X11KeyState::X11KeyState() {
  if (!x_.connected()) return;
  Display* display = x_.display();
  int event = 0;
  int error = 0;
  int opcode = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display, &major, &minor) == Success) {
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
      XISetMask(bits, XI_RawKeyPress);
      XISetMask(bits, XI_RawButtonPress);
      XISelectEvents(display, x_.root(), &mask, 1);
      // Set only once the events are selected. While it is -1 no event passes the test in
      // readRawEvents, and answers rest on the current state alone.
      xinputOpcode_ = opcode;
    }
  }
  loadKeyboardMap();
  // Has the server process the selection before the constructor returns, so that presses from then
  // on are reported.
  XSync(display, False);
}

// Entry 0 belongs to the lowest keycode: with a minimum of 8, keycode 38 is entry 30. The table is
// emptied first, so no key of an old map survives a reload or a failed request.
void X11KeyState::loadKeyboardMap() {
  Display* display = x_.display();
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  int perKeycode = 0;
  const int count = maxKeycode - minKeycode + 1;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), count, &perKeycode);
  minKeycode_ = minKeycode;
  keysOfKeycode_.assign(static_cast<std::size_t>(count), {});
  if (map == nullptr) return;
  for (int code = 0; code < count; ++code) {
    // The first group's levels (plain, shifted, and the keypad's Num Lock level).
    for (int level = 0; level < perKeycode && level < 4; ++level) {
      // A key collects the codes of its levels: one with KP_Home and KP_7 stands for both 0x24 and
      // 0x67.
      const KeySym keysym = map[code * perKeycode + level];
      if (keysym == NoSymbol) continue;
      for (const std::uint8_t key : virtualKeysForKeysym(static_cast<std::uint32_t>(keysym)))
        keysOfKeycode_[static_cast<std::size_t>(code)].set(key);
    }
  }
  XFree(map);
}

void X11KeyState::readRawEvents() {
  Display* display = x_.display();
  while (XEventsQueued(display, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // The server sends this to clients without being asked. The table is rebuilt at once, so
    // presses later in the queue are looked up in the new map.
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      loadKeyboardMap();
      continue;
    }
    if (event.type != GenericEvent || event.xcookie.extension != xinputOpcode_) continue;
    if (!XGetEventData(display, &event.xcookie)) continue;
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    if (event.xcookie.evtype == XI_RawKeyPress) {
      const auto index = static_cast<std::size_t>(raw->detail - minKeycode_);
      // A keycode below the minimum would wrap round to a huge index; such presses are dropped.
      if (raw->detail >= minKeycode_ && index < keysOfKeycode_.size())
        latched_ |= keysOfKeycode_[index];
    } else if (event.xcookie.evtype == XI_RawButtonPress) {
      if (const std::uint8_t key = virtualKeyForPointerButton(raw->detail)) latched_.set(key);
    }
    XFreeEventData(display, &event.xcookie);
  }
}

bool X11KeyState::asyncKeyDown(std::uint8_t virtualKey) {
  if (!x_.connected()) return false;
  Display* display = x_.display();
  bool down = false;
  if (const int button = pointerButtonForVirtualKey(virtualKey)) {
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, x_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // The pointer mask has bits for buttons 1 to 5 only, so buttons 8 and 9 (codes 0x05 and 0x06)
    // are seen through the latch alone. Code 0x02 is button 3 and tests Button1Mask << 2, which is
    // Button3Mask.
    down = button <= 5 && (mask & (Button1Mask << (button - 1))) != 0;
  } else {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (std::size_t i = 0; i < keysOfKeycode_.size() && !down; ++i) {
      const std::size_t keycode = i + static_cast<std::size_t>(minKeycode_);
      // The key map is a bit per keycode: keycode 38 is byte 4, bit 6.
      if (keycode < 256 && (keys[keycode / 8] >> (keycode % 8)) & 1)
        down = keysOfKeycode_[i].test(virtualKey);
    }
  }
  // The query's reply came after every event the server sent before it, so every press up to
  // this moment is in the queue now.
  readRawEvents();
  const bool pressedSince = latched_.test(virtualKey);
  // Only this code's latch is cleared. A left Shift press latches 0x10 and 0xA0, and asking about
  // one leaves the other set.
  latched_.reset(virtualKey);
  return down || pressedSince;
}

} // namespace vandrel
