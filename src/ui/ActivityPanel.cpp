/*
 * Polls the bot's activity and shows it as a list, state labels and counters. A timer calls
 * refresh, which appends the records after the last shown serial, rewrites the state labels whose
 * text changed and sets the counters again. The labels are made once, in the constructor, and
 * later matched to the lines of FeatureStateLines by index alone, so that function must keep
 * giving the features in the same order while the panel lives.
 */
#include "ui/ActivityPanel.h"

#include "core/Bot.h"
#include "core/FeatureStates.h"
#include "ui/FollowBottom.h"
#include "ui/PageKit.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// Warnings must stand out from the page's black on white.
const QColor WarningText(190, 0, 0);
const QColor WarningBackground(255, 228, 228);
const QColor OffText(128, 128, 128);

// The empty style for the other modes is needed: it takes away the colours an earlier Stuck or Off
// left on the label.
QString StateStyle(FeatureMode mode) {
  if (mode == FeatureMode::Stuck)
    return QStringLiteral("QLabel { color: %1; background: %2; }")
        .arg(WarningText.name(), WarningBackground.name());
  if (mode == FeatureMode::Off) return QStringLiteral("QLabel { color: %1; }").arg(OffText.name());
  return QString();
}

} // namespace

ActivityPanel::ActivityPanel(Bot& bot, QWidget* parent) : QWidget(parent), bot_(bot) {
  setObjectName(QStringLiteral("ActivityPanel"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ActivityList"));
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  new FollowBottom(list_);

  auto* side = new QVBoxLayout;
  side->setSpacing(0);
  const std::vector<StateLine> lines = FeatureStateLines(bot_);
  for (const StateLine& line : lines) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("State") + QString::fromLatin1(FeatureName(line.feature)));
    // Long reasons are cut at the panel's edge; the tooltip has them whole.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    states_.push_back(label);
    side->addWidget(label);
  }
  counters_ = new QLabel(this);
  counters_->setObjectName(QStringLiteral("HuntCounters"));
  counters_->setWordWrap(true);
  // The ignored width keeps a long counters text from widening the panel; it wraps instead.
  counters_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  side->addSpacing(4);
  side->addWidget(counters_);
  side->addStretch(1);
  side->addWidget(MakeCheckBox(this, "AlarmOnWarnings", QStringLiteral("Alarm on warnings"),
                               bot_.activity.AlarmOnWarnings));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_, 5);
  layout->addLayout(side, 4);

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start(RefreshMs);
  // Fills the panel at once, rather than leaving it empty until the first timeout.
  refresh();
}

void ActivityPanel::refresh() {
  appendNewRecords();
  showStates();
  counters_->setText(ToQt(CountersText(bot_.activity.counters(), bot_.activity.nowMs())));
}

void ActivityPanel::appendNewRecords() {
  if (bot_.activity.lastSerial() == shownSerial_) return;
  for (const ActivityRecord& record : bot_.activity.since(shownSerial_)) {
    auto* item = new QListWidgetItem(ToQt(record.timeText + "  " + Describe(record)));
    if (record.isWarning()) {
      item->setForeground(WarningText);
      item->setBackground(WarningBackground);
    }
    list_->addItem(item);
    // Moves on with each record shown, so that the next tick asks only for later ones and no row
    // comes twice.
    shownSerial_ = record.serial;
  }
  // The oldest rows go from the top; with a limit of 3 and five rows, two are dropped. takeItem
  // gives up the list's ownership, hence the delete.
  while (list_->count() > static_cast<int>(Activity::Kept))
    delete list_->takeItem(0);
}

void ActivityPanel::showStates() {
  const std::vector<StateLine> lines = FeatureStateLines(bot_);
  for (std::size_t i = 0; i < lines.size() && i < states_.size(); ++i) {
    const QString text = ToQt(lines[i].text);
    if (states_[i]->text() == text) continue;
    states_[i]->setText(text);
    states_[i]->setToolTip(text);
    states_[i]->setStyleSheet(StateStyle(lines[i].mode));
  }
}

} // namespace vandrel
