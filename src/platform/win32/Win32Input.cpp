#include "platform/win32/Win32Input.h"

#include "platform/win32/Win32Handles.h"

#include <windows.h>

namespace vandrel {

void Win32Input::sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                             std::uint32_t lParam) {
  // lParam is zero-extended: the receiver reads x and y from its low 32 bits.
  SendMessageA(win32::toHwnd(window), message, static_cast<WPARAM>(wParam),
               static_cast<LPARAM>(lParam));
}

bool Win32KeyState::asyncKeyDown(std::uint8_t virtualKey) {
  // Bit 15: down now; bit 0: pressed since the previous question.
  return GetAsyncKeyState(virtualKey) != 0;
}

} // namespace vandrel
