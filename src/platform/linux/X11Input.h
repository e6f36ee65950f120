#pragma once
// Key and right-button window messages played to an X window as synthetic events.
#include "platform/Platform.h"
#include "platform/linux/XConnection.h"

#include <bitset>

namespace vandrel {

class X11Input : public Input {
public:
  explicit X11Input(XConnection& connection);
  // Key down/up (0x0100/0x0101, virtual key in wParam) and right button down/up
  // (0x0204/0x0205, lParam = y * 65536 + x); other messages are ignored. Returns once the
  // server has delivered the event.
  void sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                   std::uint32_t lParam) override;

private:
  void sendKey(Window window, bool down, std::uint8_t virtualKey);
  void sendRightButton(Window window, bool down, std::uint32_t lParam);
  unsigned int modifierState() const;

  XConnection& x_;
  std::bitset<256> held_; // keys sent down and not yet up, for the modifier state
  bool rightButtonHeld_ = false;
};

} // namespace vandrel
