#pragma once
// A list or log that follows new lines: it stays at the bottom while the user has not
// scrolled up, and stays where the user put it otherwise.
class QAbstractScrollArea;

namespace vandrel {

class FollowBottom {
public:
  // Asks before the new lines go in.
  explicit FollowBottom(QAbstractScrollArea* area);
  // Scrolls down to the new lines if the area was at the bottom before.
  void follow();

private:
  QAbstractScrollArea* area_;
  bool wasAtBottom_;
};

} // namespace vandrel
