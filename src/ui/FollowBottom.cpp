#include "ui/FollowBottom.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace vandrel {

FollowBottom::FollowBottom(QAbstractScrollArea* area)
    : area_(area),
      wasAtBottom_(area->verticalScrollBar()->value() >= area->verticalScrollBar()->maximum()) {}

void FollowBottom::follow() {
  if (!wasAtBottom_) return;
  // An item view lays its new rows out late; scrollToBottom lays them out first.
  if (auto* view = qobject_cast<QAbstractItemView*>(area_))
    view->scrollToBottom();
  else
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
}

} // namespace vandrel
