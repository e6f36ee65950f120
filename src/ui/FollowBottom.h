#pragma once
// Makes a list or log follow new lines: it stays at the bottom as lines come in, also while
// hidden, until the user scrolls up, and follows again once the user is back at the bottom.
#include <QObject>

class QAbstractScrollArea;

namespace vandrel {

class FollowBottom : public QObject {
public:
  // Owned by the area.
  explicit FollowBottom(QAbstractScrollArea* area);
  bool following() const { return following_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void toBottom();
  QAbstractScrollArea* area_;
  bool following_ = true;
};

} // namespace vandrel
