#include "ui/FollowBottom.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace vandrel {

FollowBottom::FollowBottom(QAbstractScrollArea* area) : QObject(area), area_(area) {
  QScrollBar* bar = area->verticalScrollBar();
  // New lines change the range, not the value.
  connect(bar, &QScrollBar::rangeChanged, this, [this] { toBottom(); });
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { following_ = value >= bar->maximum(); });
  area->installEventFilter(this);
}

bool FollowBottom::eventFilter(QObject*, QEvent* event) {
  // A text memo shown again goes back to its old top line without a word: after its layout,
  // the bottom again.
  if (event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { toBottom(); });
  return false;
}

void FollowBottom::toBottom() {
  if (following_) area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
}

} // namespace vandrel
