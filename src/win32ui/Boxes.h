#pragma once
// The boxes of the Win32 window: the question box and the message box the features ask for
// (modal: the caller waits, the timers keep ticking in the box's message loop), and the
// standard error box (modeless, never two on screen for the same message).
#include "bot/UserDialogs.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace vandrel::win32ui {

// Control ids inside the boxes, for the test driver as for the box procedures.
inline constexpr int BoxPromptId = 100;
inline constexpr int BoxAnswerId = 101;
inline constexpr int BoxMessageId = 102;

class Win32Dialogs : public UserDialogs {
public:
  // title(): the application's title at the moment, the boxes' caption.
  Win32Dialogs(HWND& owner, std::function<std::string()> title)
      : owner_(owner), title_(std::move(title)) {}
  std::string questionBox(const std::string& caption, const std::string& prompt,
                          const std::string& answer) override;
  void messageBox(const std::string& text) override;

private:
  HWND& owner_;
  std::function<std::string()> title_;
};

class Win32ErrorBoxes {
public:
  Win32ErrorBoxes(HWND& owner, std::function<std::string()> title)
      : owner_(owner), title_(std::move(title)) {}
  // Runs the handler; an error that leaves it is shown in a box and the program goes on.
  void guard(const std::function<void()>& handler) noexcept;
  void show(const std::string& message);
  // For the message loop: keyboard handling of the open boxes.
  bool dispatchDialogMessage(MSG& message);

private:
  static INT_PTR CALLBACK Procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  HWND& owner_;
  std::function<std::string()> title_;
  std::map<std::string, HWND> open_;
};

} // namespace vandrel::win32ui
