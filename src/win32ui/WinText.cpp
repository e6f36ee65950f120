/*
 * Reads a control's text, converts line breaks and registers window classes. Both conversions
 * share Rebreak and differ in the break they pass.
 */
#include "win32ui/WinText.h"

namespace vandrel::win32ui {

std::string TextOf(HWND control) {
  const auto length = static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  // One byte more than the text, for the null that WM_GETTEXT writes; the resize to the copied
  // count drops it again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied = static_cast<int>(SendMessageA(
      control, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

namespace {
// A "\r\n" pair counts as one break. With lineBreak "\r\n", "a\r\nb\nc" becomes "a\r\nb\r\nc", so
// converting twice changes nothing more.
std::string Rebreak(const std::string& text, const char* lineBreak) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += lineBreak;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
} // namespace

std::string WithCrLf(const std::string& text) {
  return Rebreak(text, "\r\n");
}

std::string WithLineFeeds(const std::string& text) {
  return Rebreak(text, "\n");
}

void RegisterWindowClass(const char* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  RegisterClassA(&windowClass);
}

} // namespace vandrel::win32ui
