// The Win32 window's task timers, in this process: real Win32 timers on a hidden window.
#include "win32ui/TaskTimerDriver.h"
#include "bot/TaskTimer.h"
#include "win32ui/Boxes.h"

#include <gtest/gtest.h>

namespace vandrel::win32ui {
namespace {

// Lets messages through for a while, as a handler that waits in a box or calls
// processPendingEvents does.
void PumpFor(DWORD ms) {
  // Drains the thread's queue, sleeps 1 ms and repeats until the time is up. A handler dispatched
  // from here may call it again, which is how the first test provokes a nested tick.
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    Sleep(1);
  }
}

struct TimerWindow {
  // The window procedure has no other way to reach the driver. Each test clears this pointer
  // before its driver goes out of scope, because the window is declared earlier and so outlives
  // the driver.
  static inline TaskTimerDriver* driver = nullptr;
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && driver && driver->tick(wParam)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  TimerWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VandrelTimerTest";
    // A later TimerWindow finds the class already registered; the failed call is ignored and the
    // existing class serves.
    RegisterClassA(&windowClass);
    handle = CreateWindowExA(0, "VandrelTimerTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  }
  ~TimerWindow() { DestroyWindow(handle); }
  HWND handle;
};

TEST(Win32TaskTimers, AHandlerThatLetsMessagesThroughIsNotEnteredAgainUnlessItGuardsItself) {
  for (const bool guardsItself : {false, true}) {
    SCOPED_TRACE(guardsItself ? "guards itself" : "guarded by the driver");
    TimerWindow window;
    HWND owner = window.handle;
    Win32ErrorBoxes errors(owner, [] { return std::string("test"); });
    TaskTimerDriver driver(window.handle, errors);
    TimerWindow::driver = &driver;
    TaskTimer state(10);
    int entered = 0, deepest = 0, depth = 0;
    driver.add(
        state,
        [&] {
          ++entered;
          deepest = std::max(deepest, ++depth);
          // Only the first entry pumps messages. A nested entry returns at once, so the depth
          // cannot pass 2.
          if (entered == 1) PumpFor(300); // some thirty periods go by in here
          --depth;
        },
        guardsItself);
    PumpFor(400);
    TimerWindow::driver = nullptr;
    // With the driver guarding, ticks during the 300 ms are refused and the depth stays 1. With a
    // self-guarding handler the driver lets the second entry in, giving 2.
    EXPECT_EQ(deepest, guardsItself ? 2 : 1);
    EXPECT_GT(entered, 1) << "the timer kept ticking after the long tick";
  }
}

TEST(Win32TaskTimers, FollowTheirSwitchAndInterval) {
  TimerWindow window;
  HWND owner = window.handle;
  Win32ErrorBoxes errors(owner, [] { return std::string("test"); });
  TaskTimerDriver driver(window.handle, errors);
  TimerWindow::driver = &driver;
  TaskTimer state(20);
  int ticks = 0;
  driver.add(
      state, [&] { ++ticks; }, false);
  PumpFor(300);
  // About 15 periods of 20 ms fit into 300 ms; asking for 3 leaves room for a slow machine.
  EXPECT_GE(ticks, 3);
  state.setEnabled(false);
  PumpFor(50); // a tick already queued is dropped too
  const int stopped = ticks;
  PumpFor(200);
  EXPECT_EQ(ticks, stopped);
  state.setInterval(1000);
  state.setEnabled(true);
  PumpFor(300);
  EXPECT_EQ(ticks, stopped) << "a 1000 ms timer ticked within 300 ms";
  TimerWindow::driver = nullptr;
}

} // namespace
} // namespace vandrel::win32ui
