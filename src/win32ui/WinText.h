#pragma once
// Single-byte text in and out of Win32 controls (the controls show CR LF line breaks), and
// the program's own window classes.
#include <windows.h>

#include <string>

namespace vandrel::win32ui {

std::string TextOf(HWND control);
// "\n", "\r" or "\r\n" breaks as "\r\n", for a multi-line edit or label.
std::string WithCrLf(const std::string& text);
// Every break as "\n".
std::string WithLineFeeds(const std::string& text);

// Registers a window class of this program with the arrow cursor.
void RegisterWindowClass(const char* name, WNDPROC procedure, HBRUSH background);

} // namespace vandrel::win32ui
