#pragma once
#include "platform/Platform.h"

namespace vandrel {

// Window messages go to the client with SendMessageA, so each call returns once the client
// window has handled the message.
class Win32Input final : public Input {
public:
  void sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                   std::uint32_t lParam) override;
};

class Win32KeyState final : public KeyState {
public:
  bool asyncKeyDown(std::uint8_t virtualKey) override;
};

} // namespace vandrel
