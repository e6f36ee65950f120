#pragma once
// Serves the control interface on a local socket: one JSON request per line.
#include "world/ControlCommands.h"

#include <QLocalServer>
#include <QObject>

namespace vandrel::practice {

class ControlServer : public QObject {
  Q_OBJECT
public:
  explicit ControlServer(ControlCommands& commands, QObject* parent = nullptr);
  bool listen(const QString& path, QString& error);

signals:
  void handled(); // after every request, so the window can repaint

private:
  void accept();

  ControlCommands& commands_;
  QLocalServer server_;
};

} // namespace vandrel::practice
