#pragma once
// The Info page's activity panel: the list of what the bot did, one state line per feature,
// the hunt's counters and "Alarm on warnings". Reads the Bot's activity records.
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QTimer;

namespace vandrel {

class Bot;

class ActivityPanel : public QWidget {
  Q_OBJECT
public:
  static constexpr int RefreshMs = 250;

  ActivityPanel(Bot& bot, QWidget* parent);
  // Brings the list, the state lines and the counters up to date (the panel's timer does this).
  void refresh();

  QListWidget* list() const { return list_; }

private:
  void appendNewRecords();
  void showStates();

  Bot& bot_;
  QListWidget* list_;
  std::vector<QLabel*> states_;
  QLabel* counters_;
  QTimer* timer_;
  std::uint64_t shownSerial_ = 0;
};

} // namespace vandrel
