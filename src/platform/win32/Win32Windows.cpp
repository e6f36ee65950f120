/*
 * Lists, queries and changes windows through Win32 calls, converting handles at the boundary so
 * that callers handle only 32-bit values. Nothing is cached: each call asks the system anew, and a
 * failed query gives process id 0 or a value-initialized rectangle.
 */
#include "platform/win32/Win32Windows.h"

#include "platform/win32/Win32Handles.h"

#include <windows.h>

namespace vandrel {

using win32::fromHwnd;
using win32::toHwnd;

std::vector<TopLevelWindow> Win32Windows::topLevelWindows() {
  // Far more than a desktop holds; stops a walk that windows closing under it keep alive.
  constexpr int MaxWindows = 65536;
  std::vector<TopLevelWindow> result;
  HWND desktop = GetDesktopWindow();
  HWND window = nullptr;
  // Each window found is the starting point of the next search, and null starts at the first
  // child. The limit is tested first, so a full list ends the walk without another search.
  while (static_cast<int>(result.size()) < MaxWindows &&
         (window = FindWindowExA(desktop, window, nullptr, nullptr)) != nullptr) {
    char title[256] = {};
    // Titles are cut at 255 characters to leave room for the terminator; a window without a title
    // is still listed, with empty text.
    const int length = GetWindowTextA(window, title, static_cast<int>(sizeof title));
    result.push_back({fromHwnd(window), std::string(title, length > 0 ? length : 0)});
  }
  return result;
}

ProcessId Win32Windows::processOf(WindowHandle window) {
  DWORD pid = 0;
  if (GetWindowThreadProcessId(toHwnd(window), &pid) == 0) {
    return 0;
  }
  return pid;
}

void Win32Windows::setTitle(WindowHandle window, const std::string& title) {
  SetWindowTextA(toHwnd(window), title.c_str());
}

WindowRect Win32Windows::outerRect(WindowHandle window) {
  RECT rect{};
  if (!GetWindowRect(toHwnd(window), &rect)) {
    return {};
  }
  return {rect.left, rect.top, rect.right, rect.bottom};
}

void Win32Windows::flash(WindowHandle window) {
  FlashWindow(toHwnd(window), TRUE);
}

} // namespace vandrel
