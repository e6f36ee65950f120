#pragma once
// The standard error box: every handler runs inside guard(), so an error that leaves a
// feature is shown to the user and the program goes on. Boxes do not block the handler (the
// timers keep ticking) and never stack: a message already on screen is not shown again.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QWidget;

namespace vandrel {

class ErrorBoxes : public QObject {
  Q_OBJECT
public:
  explicit ErrorBoxes(QWidget* owner);

  void guard(const std::function<void()>& handler) noexcept;
  void show(const QString& message);
  // Messages whose box is on screen now.
  QStringList openMessages() const { return QStringList(open_.begin(), open_.end()); }

signals:
  void shown(const QString& message);

private:
  QWidget* owner_;
  QSet<QString> open_;
};

} // namespace vandrel
