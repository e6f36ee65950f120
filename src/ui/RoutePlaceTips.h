#pragma once
// A route list's tooltips: a position line shows its place in numbers ("32006, 32004, 7");
// the line itself stays as stored.
#include <QObject>

class QListView;

namespace vandrel {

class RoutePlaceTips : public QObject {
public:
  // Owned by the view.
  explicit RoutePlaceTips(QListView* view);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QListView* view_;
};

} // namespace vandrel
