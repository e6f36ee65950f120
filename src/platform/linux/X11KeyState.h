#pragma once
// "Down now, or pressed since the last question" for a virtual key, whichever window has the
// focus: the current state from XQueryKeymap, presses in between latched from XInput2 raw
// events. Uses a private connection, so the raw events never mix with other event traffic.
#include "platform/Platform.h"
#include "platform/linux/XConnection.h"

#include <bitset>
#include <vector>

namespace vandrel {

class X11KeyState : public KeyState {
public:
  X11KeyState();
  bool asyncKeyDown(std::uint8_t virtualKey) override;

  // Whether presses between questions are seen (the server offers XInput2).
  bool latchesPresses() const { return xinputOpcode_ >= 0; }

private:
  void loadKeyboardMap();
  void readRawEvents();

  XConnection x_;
  int xinputOpcode_ = -1;
  int minKeycode_ = 0;
  // Per keycode, the virtual keys it stands for (every level of its first group).
  std::vector<std::bitset<256>> keysOfKeycode_;
  std::bitset<256> latched_;
};

} // namespace vandrel
