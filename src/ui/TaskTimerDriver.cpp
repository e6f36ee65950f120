#include "ui/TaskTimerDriver.h"

#include "ui/ErrorBoxes.h"

#include <QTimer>

namespace vandrel {

TaskTimerDriver::TaskTimerDriver(TaskTimer& state, const QString& name,
                                 std::function<void()> handler, ErrorBoxes& errors, QObject* parent,
                                 Reentry reentry)
    : QObject(parent), state_(state), handler_(std::move(handler)), errors_(errors),
      timer_(new QTimer(this)), reentry_(reentry) {
  setObjectName(name);
  timer_->setObjectName(name);
  // A coarse timer may fire up to 5% early or late; the features count on their periods.
  timer_->setTimerType(Qt::PreciseTimer);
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
  if (running_ && reentry_ == Reentry::Skip) return;
  const bool outer = !running_;
  running_ = true;
  errors_.guard(handler_);
  if (outer) running_ = false;
}

} // namespace vandrel
