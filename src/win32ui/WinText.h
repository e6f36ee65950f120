#pragma once
// Single-byte text in and out of Win32 controls; the controls show CR LF line breaks.
#include <windows.h>

#include <string>

namespace vandrel::win32ui {

std::string TextOf(HWND control);
// "\n", "\r" or "\r\n" breaks as "\r\n", for a multi-line edit or label.
std::string WithCrLf(const std::string& text);
// Every break as "\n".
std::string WithLineFeeds(const std::string& text);

} // namespace vandrel::win32ui
