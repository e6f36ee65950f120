#pragma once
// The state of one task timer. The window runs a real timer from it; tests drive the ticks.
#include <functional>

namespace vandrel {

class TaskTimer {
public:
  explicit TaskTimer(int intervalMs) : interval_(intervalMs) {}
  bool enabled() const { return enabled_; }
  int interval() const { return interval_; }
  void setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (changed) changed();
  }
  // Setting an interval restarts the period from now, even when the value is the same.
  void setInterval(int ms) {
    interval_ = ms;
    if (changed) changed();
  }
  std::function<void()> changed;

private:
  bool enabled_ = true;
  int interval_;
};

struct TaskTimers {
  TaskTimer informator{1000};
  TaskTimer walker{1000};
  TaskTimer Atacker{1000};
  TaskTimer TLooter{1000};
  TaskTimer follower{400};
  TaskTimer Scripter{1000};
  TaskTimer Timer3{200};
  TaskTimer whitel{1000};
  TaskTimer restacker{1000};
  TaskTimer GMalarm{9000};
  TaskTimer Timer1{300000};
  TaskTimer Timer2{100000};
  TaskTimer newsletter{1000};
};

} // namespace vandrel
