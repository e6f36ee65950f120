#pragma once
// Runs one task timer: a QTimer that follows the Bot's TaskTimer state (enabled, interval)
// and calls the feature's handler inside the error guard.
#include "bot/TaskTimer.h"

#include <QObject>
#include <functional>

class QTimer;

namespace vandrel {

class ErrorBoxes;

class TaskTimerDriver : public QObject {
  Q_OBJECT
public:
  // What a tick does that comes while the same handler still runs (it waits in a box or lets
  // events through): skipped, or handed to a handler that guards itself.
  enum class Reentry { Skip, HandlerGuards };

  TaskTimerDriver(TaskTimer& state, const QString& name, std::function<void()> handler,
                  ErrorBoxes& errors, QObject* parent, Reentry reentry = Reentry::Skip);
  ~TaskTimerDriver() override;

  QTimer* timer() const { return timer_; }
  // Runs the handler once, as a tick does.
  void tick();

private:
  void follow();
  TaskTimer& state_;
  std::function<void()> handler_;
  ErrorBoxes& errors_;
  QTimer* timer_;
  Reentry reentry_;
  bool running_ = false;
};

} // namespace vandrel
