#include "win32ui/TaskTimerDriver.h"

#include "win32ui/Boxes.h"

namespace vandrel::win32ui {

TaskTimerDriver::~TaskTimerDriver() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].state->changed = nullptr;
    KillTimer(window_, FirstId + i);
  }
}

void TaskTimerDriver::add(TaskTimer& state, std::function<void()> handler, bool guardsReentry) {
  entries_.push_back({&state, std::move(handler), guardsReentry});
  const std::size_t index = entries_.size() - 1;
  state.changed = [this, index] { follow(index); };
  follow(index);
}

void TaskTimerDriver::follow(std::size_t index) {
  const TaskTimer& state = *entries_[index].state;
  // SetTimer on a running id restarts its period, as a newly set interval does.
  if (state.enabled())
    SetTimer(window_, FirstId + index,
             static_cast<UINT>(state.interval() > 0 ? state.interval() : 1), nullptr);
  else
    KillTimer(window_, FirstId + index);
}

bool TaskTimerDriver::tick(UINT_PTR id) {
  if (id < FirstId || id >= FirstId + entries_.size()) return false;
  Entry& entry = entries_[id - FirstId];
  // A WM_TIMER already queued when the timer was switched off is not a tick.
  if (!entry.state->enabled() || (entry.running && !entry.guardsReentry)) return true;
  const bool outer = !entry.running;
  entry.running = true;
  errors_.guard(entry.handler);
  if (outer) entry.running = false;
  return true;
}

} // namespace vandrel::win32ui
