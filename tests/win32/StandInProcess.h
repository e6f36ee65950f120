#pragma once
// Starts the stand-in client next to the test program, waits for its window, and reads the
// messages it recorded.
#include "platform/Types.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vandrel::test {

class StandInProcess {
public:
  // Title is the window's title; it must be unique on the desktop.
  explicit StandInProcess(std::string title);
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  // Empty when the stand-in runs and shows its window; otherwise what went wrong.
  const std::string& startProblem() const { return problem_; }

  ProcessId pid() const { return process_.dwProcessId; }
  HWND window() const { return window_; }
  WindowHandle handle() const;
  const std::string& title() const { return title_; }

  // The messages received so far, one "MMMM WWWWWWWW LLLLLLLL" line each.
  std::vector<std::string> messages() const;
  // The messages from the first-th on (0-based).
  std::vector<std::string> messagesSince(std::size_t first) const;

  // Ends the process at once and waits until it is gone.
  void kill();

private:
  std::string title_;
  std::string logPath_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  std::string problem_;
};

// A unique title containing "Tibianic" for this test run.
std::string UniqueClientTitle(const char* tag);

} // namespace vandrel::test
