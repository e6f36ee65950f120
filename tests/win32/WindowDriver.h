#pragma once
// Drives another program's windows from outside, as a user would: finds its windows and
// controls, clicks and types with real window messages, and reads texts back.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vandrel::test {

// Polls the condition every 20 ms until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// A program started in a working folder, ended (if still running) when this goes.
class ProgramProcess {
public:
  ProgramProcess(const std::string& program, const std::string& workingFolder);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD pid() const { return process_.dwProcessId; }
  // The first visible top-level window of this class that the process owns, or null.
  HWND findWindow(const char* windowClass) const;
  // Visible top-level windows of the process with this class ("#32770": boxes).
  std::vector<HWND> windows(const char* windowClass) const;
  // Waits for the process to end; its exit code, or nothing when it still runs.
  bool waitForExit(DWORD timeoutMs, DWORD& exitCode);

private:
  PROCESS_INFORMATION process_{};
};

std::string Text(HWND window);
void SetEditText(HWND edit, const std::string& text);
// A left click in the middle of the window (button down, button up).
void Click(HWND window);
void ClickAt(HWND window, int x, int y);
// Types the text into the focused control of the window's thread, as WM_CHAR messages.
void Type(HWND window, const std::string& text);
std::vector<std::string> ListLines(HWND list);
// Clicks row `row` of a list box (scrolled to the top).
void ClickListRow(HWND list, int row);
// The child window with this control id anywhere below the parent, or null.
HWND FindControl(HWND parent, int id);
// The child windows directly below the parent.
std::vector<HWND> DirectChildren(HWND parent);
// The text of every static control of a box, joined by new lines.
std::string BoxText(HWND box);
// Posts a click on the box's button with this id.
void PressBoxButton(HWND box, int id);

// The window's pixels as seen on the screen, RGB rows top to bottom.
std::vector<std::uint8_t> ScreenPixels(HWND window, int& width, int& height);

} // namespace vandrel::test
