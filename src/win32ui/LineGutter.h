#pragma once
// A line-number gutter beside a multi-line edit: it follows the edit's scrolling.
#include <windows.h>

namespace vandrel::win32ui {

inline constexpr int GutterWidth = 40;

// The gutter takes the left GutterWidth pixels of the edit's place; the edit is moved right.
void AttachLineGutter(HWND edit, HFONT font);

} // namespace vandrel::win32ui
