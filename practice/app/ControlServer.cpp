#include "ControlServer.h"

#include <QFile>
#include <QLocalSocket>

namespace vandrel::practice {

namespace {
constexpr qint64 MaxLineBytes = 4 * 1024 * 1024;
}

ControlServer::ControlServer(ControlCommands& commands, QObject* parent)
    : QObject(parent), commands_(commands) {
  connect(&server_, &QLocalServer::newConnection, this, &ControlServer::accept);
}

bool ControlServer::listen(const QString& path, QString& error) {
  QFile::remove(path); // left over by an earlier process with our pid
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(path)) {
    error = server_.errorString();
    return false;
  }
  return true;
}

void ControlServer::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->canReadLine()) {
        QByteArray line = socket->readLine(MaxLineBytes);
        if (!line.endsWith('\n')) break;
        line.chop(1);
        const std::string answer = commands_.handleLine(line.toStdString());
        // The change reaches the client's memory before the answer, so a reader that got the
        // answer sees the new cells.
        emit handled();
        socket->write(answer.data(), static_cast<qint64>(answer.size()));
        socket->flush();
      }
      if (socket->bytesAvailable() > MaxLineBytes) {
        const std::string answer = DumpLine({{"ok", false}, {"error", "line too long"}});
        socket->write(answer.data(), static_cast<qint64>(answer.size()));
        socket->flush();
        socket->disconnectFromServer();
      }
    });
  }
}

} // namespace vandrel::practice
