#pragma once
// Serves the control interface on a local socket. Only moves bytes: framing, limits and the
// order in which connections are served belong to ControlService.
#include "world/ControlChannel.h"
#include "world/ControlCommands.h"

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QPointer>

class QLocalSocket;

namespace vandrel::practice {

class ControlServer : public QObject {
  Q_OBJECT
public:
  explicit ControlServer(ControlCommands& commands, QObject* parent = nullptr);
  bool listen(const QString& path, QString& error);

signals:
  void handled(); // after every request that may have changed the world

private:
  struct Connection {
    QPointer<QLocalSocket> socket;
    bool closing = false; // the peer has gone: what it sent is still carried out
  };
  void accept();
  void readFrom(int id);
  void schedule();
  void serve();
  std::size_t unsent(int id) const;

  ControlCommands& commands_;
  QLocalServer server_;
  ControlService service_;
  QHash<int, Connection> connections_;
  bool scheduled_ = false;
};

} // namespace vandrel::practice
