/*
 * Filters the list viewport's tooltip events and shows the place parsed from the line under the
 * mouse.
 */
#include "ui/RoutePlaceTips.h"

#include "cavebot/WaypointList.h"
#include "ui/QtText.h"

#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

namespace vandrel {

RoutePlaceTips::RoutePlaceTips(QListView* view) : QObject(view), view_(view) {
  // Mouse and tooltip events reach a scroll area's viewport, not the view itself, and their
  // positions already suit indexAt.
  view->viewport()->installEventFilter(this);
}

bool RoutePlaceTips::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = view_->indexAt(help->pos());
  const auto place =
      index.isValid()
          ? WaypointList::PositionEntryPlace(FromQt(index.data(Qt::DisplayRole).toString()))
          : std::nullopt;
  if (place)
    QToolTip::showText(help->globalPos(), ToQt(PlaceText(*place)), view_->viewport(),
                       view_->visualRect(index));
  else
    QToolTip::hideText();
  // Handled either way, so the view shows no tooltip of its own.
  return true;
}

} // namespace vandrel
