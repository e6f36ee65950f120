#include "ui/TaskTimerDriver.h"

#include "ui/ErrorBoxes.h"

#include <QTimer>

namespace vandrel {

TaskTimerDriver::TaskTimerDriver(TaskTimer& state, const QString& name,
                                 std::function<void()> handler, ErrorBoxes& errors, QObject* parent)
    : QObject(parent), state_(state), handler_(std::move(handler)), errors_(errors),
      timer_(new QTimer(this)) {
  setObjectName(name);
  timer_->setObjectName(name);
  connect(timer_, &QTimer::timeout, this, &TaskTimerDriver::tick);
  state_.changed = [this] { follow(); };
  follow();
}

TaskTimerDriver::~TaskTimerDriver() {
  state_.changed = nullptr;
}

void TaskTimerDriver::follow() {
  timer_->setInterval(state_.interval());
  // Starting again restarts the period, as a newly set interval does.
  if (state_.enabled())
    timer_->start();
  else
    timer_->stop();
}

void TaskTimerDriver::tick() {
  if (running_) return;
  running_ = true;
  errors_.guard(handler_);
  running_ = false;
}

} // namespace vandrel
