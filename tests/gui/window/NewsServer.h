/*
 * Takes connections on a free loopback port, gathers what they send into one buffer and, once that
 * buffer holds a blank line, sends the fixed answer and closes. Signals drive it all, so an event
 * loop must run before the counters move.
 */
#pragma once
// A one-page web server on 127.0.0.1 that counts the requests it gets. With an empty answer
// it closes each connection without replying.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

namespace vandrel::test {

class NewsServer : public QObject {
public:
  explicit NewsServer(QByteArray answer) : answer_(std::move(answer)) {
    // Port 0 lets the system pick a free port, which address() then reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request += socket->readAll();
          // The headers may come in several pieces; the blank line marks their end.
          if (!request.contains("\r\n\r\n")) return;
          ++requests;
          if (!answer_.isEmpty()) socket->write(answer_);
          // Bytes still waiting to be written go out before the socket closes.
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString address() const {
    return QStringLiteral("http://127.0.0.1:%1/tibianic-info.txt").arg(server_.serverPort());
  }
  static QByteArray Reply(const char* status, const QByteArray& body) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

  int connections = 0;
  int requests = 0;
  QByteArray request;

private:
  QTcpServer server_;
  QByteArray answer_;
};

} // namespace vandrel::test
