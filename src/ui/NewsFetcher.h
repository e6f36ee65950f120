#pragma once
// One plain HTTP GET of a text document, without blocking the window. Exactly one request goes
// out: no retry, no redirect, whatever happens to the connection. Handles http and https.
#include <QByteArray>
#include <QObject>
#include <QUrl>

class QTcpSocket;
class QTimer;

namespace vandrel {

class NewsFetcher : public QObject {
  Q_OBJECT
public:
  static constexpr int MaxResponseBytes = 1 << 20;

  explicit NewsFetcher(QObject* parent = nullptr);
  // Starts the request; finished() follows once, with the body whatever the status, or with
  // nothing when no answer came in time.
  void get(const QUrl& url, int timeoutMs);

  // The body of a raw HTTP/1.x response; empty when it is not one.
  static QByteArray ResponseBody(const QByteArray& response);

signals:
  void finished(const QByteArray& body);

private:
  void sendRequest();
  void done();

  QUrl url_;
  QTcpSocket* socket_ = nullptr;
  QTimer* timeout_ = nullptr;
  QByteArray response_;
  bool finished_ = false;
};

} // namespace vandrel
