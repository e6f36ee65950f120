#include "ControlServer.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>

namespace vandrel::practice {

namespace {
constexpr qint64 ReadChunk = 64 * 1024; // also what Qt may buffer for a socket we do not read
}

ControlServer::ControlServer(ControlCommands& commands, QObject* parent)
    : QObject(parent), commands_(commands), service_([this](const std::string& line) {
        const std::string answer = commands_.handleLine(line);
        // The change reaches the client's memory before the answer, so a reader that got the
        // answer sees the new cells.
        if (!commands_.lastOnlyRead()) emit handled();
        return answer;
      }) {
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
    const int id = service_.open();
    socket->setParent(this);
    socket->setReadBufferSize(ReadChunk);
    connections_.insert(id, {socket, false});
    // A request that just came in is served at once (one round); further rounds wait for
    // the next turn of the event loop.
    connect(socket, &QLocalSocket::readyRead, this, [this, id] {
      readFrom(id);
      serve();
    });
    connect(socket, &QLocalSocket::bytesWritten, this, &ControlServer::schedule);
    connect(socket, &QLocalSocket::disconnected, this, [this, id] {
      const auto found = connections_.find(id);
      if (found == connections_.end()) return;
      found->closing = true;
      schedule();
    });
    readFrom(id);
    schedule();
  }
}

void ControlServer::readFrom(int id) {
  const Connection& connection = connections_.value(id);
  if (!connection.socket) return;
  while (service_.wantsInput(id) && connection.socket->bytesAvailable() > 0) {
    const QByteArray chunk = connection.socket->read(ReadChunk);
    if (chunk.isEmpty()) break;
    service_.receive(id,
                     std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
  }
}

// At most one scheduled round per turn of the event loop, so packets, the world's clock and new
// connections keep their share while a connection sends much.
void ControlServer::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    serve();
  });
}

std::size_t ControlServer::unsent(int id) const {
  const Connection& connection = connections_.value(id);
  if (!connection.socket || connection.closing) return 0;
  return static_cast<std::size_t>(connection.socket->bytesToWrite());
}

void ControlServer::serve() {
  const auto unsentBytes = [this](int id) { return unsent(id); };
  service_.serveRound(unsentBytes, [this](int id, const std::string& answer) {
    const Connection& connection = connections_.value(id);
    if (!connection.socket || connection.closing) return;
    connection.socket->write(answer.data(), static_cast<qint64>(answer.size()));
    connection.socket->flush(); // out before an exit the request may have asked for
  });
  for (auto it = connections_.begin(); it != connections_.end();) {
    readFrom(it.key());
    const bool finished = it->closing && !service_.hasWork(it.key()) &&
                          (!it->socket || it->socket->bytesAvailable() == 0);
    if (!finished) {
      ++it;
      continue;
    }
    service_.close(it.key());
    if (it->socket) it->socket->deleteLater();
    it = connections_.erase(it);
  }
  if (service_.ready(unsentBytes)) schedule();
}

} // namespace vandrel::practice
