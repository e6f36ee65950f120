#pragma once
// One plain HTTP GET of the news text through WinHTTP, off the window's thread. Exactly one
// request goes out: no redirect, no keep-alive, no retry. The body (whatever the status, at
// most 1 MiB) comes back as a message to the window; after the time-out the answer is empty
// and a late one is dropped.
#include <windows.h>

#include <string>

namespace vandrel::win32ui {

class NewsRequest {
public:
  static constexpr std::size_t MaxBodyBytes = 1 << 20;
  // Posted to the window when the request ends: lParam is a std::string* body to delete.
  static constexpr UINT DoneMessage = WM_APP + 1;

  // Starts the request and a time-out timer with the given id on the window.
  void start(HWND window, const std::string& address, int timeoutMs, UINT_PTR timerId);
  // Takes the posted answer (or, with nullptr, the time-out); returns the body to show once,
  // or false when the request already ended.
  bool finish(HWND window, std::string* body, std::string& shown);

private:
  UINT_PTR timerId_ = 0;
  bool pending_ = false;
};

} // namespace vandrel::win32ui
