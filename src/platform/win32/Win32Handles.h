#pragma once
// Window handles travel as 32-bit values; Windows keeps only the low 32 bits of an HWND
// significant, and a 64-bit HWND is the sign extension of them.
#include "platform/Types.h"

#include <windows.h>

#include <cstdint>

namespace vandrel::win32 {

inline HWND toHwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

inline WindowHandle fromHwnd(HWND window) {
  return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace vandrel::win32
