#pragma once
// The thirteen task timers as Win32 timers of the main window. Each follows its TaskTimer
// state (enabled, interval) and runs its handler inside the error guard.
#include "bot/TaskTimer.h"

#include <windows.h>

#include <functional>
#include <vector>

namespace vandrel::win32ui {

class Win32ErrorBoxes;

class TaskTimerDriver {
public:
  TaskTimerDriver(HWND window, Win32ErrorBoxes& errors) : window_(window), errors_(errors) {}
  ~TaskTimerDriver();
  TaskTimerDriver(const TaskTimerDriver&) = delete;
  TaskTimerDriver& operator=(const TaskTimerDriver&) = delete;

  // guardsReentry: the handler keeps itself from re-entering and is given every tick.
  void add(TaskTimer& state, std::function<void()> handler, bool guardsReentry);
  // WM_TIMER: true when the id is one of these timers.
  bool tick(UINT_PTR id);

private:
  struct Entry {
    TaskTimer* state;
    std::function<void()> handler;
    bool guardsReentry;
    // A tick that comes while the same handler still runs (it waits in a box or lets
    // messages through) is skipped, so no handler is ever entered twice.
    bool running = false;
  };
  static constexpr UINT_PTR FirstId = 100;
  void follow(std::size_t index);

  HWND window_;
  Win32ErrorBoxes& errors_;
  std::vector<Entry> entries_;
};

} // namespace vandrel::win32ui
