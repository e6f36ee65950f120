#include "ui/FollowBottom.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace vandrel {

FollowBottom::FollowBottom(QAbstractScrollArea* area) : QObject(area), area_(area) {
  QScrollBar* bar = area->verticalScrollBar();
  // New lines change the range, not the value.
  connect(bar, &QScrollBar::rangeChanged, this, [this] { toBottom(); });
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    if (!resetting_) following_ = value >= bar->maximum();
  });
  area->installEventFilter(this);
  auto* view = qobject_cast<QAbstractItemView*>(area);
  if (!view || !view->model()) return;
  connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this, view, bar] {
    if (resetting_) return; // one of a burst: the place before the first one counts
    resetting_ = true;
    valueBeforeReset_ = bar->value();
    // The new rows are laid out later; only then does the old place exist again.
    QTimer::singleShot(0, this, [this, view, bar] {
      view->doItemsLayout();
      resetting_ = false;
      if (following_)
        toBottom();
      else
        bar->setValue(valueBeforeReset_);
    });
  });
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
