#include "ui/NewsFetcher.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace vandrel {

namespace {

// Decodes a chunked body; what is complete is kept when it ends early.
QByteArray Unchunk(const QByteArray& data) {
  QByteArray body;
  qsizetype at = 0;
  while (at < data.size()) {
    const qsizetype lineEnd = data.indexOf("\r\n", at);
    if (lineEnd < 0) break;
    bool ok = false;
    const QByteArray sizeText = data.mid(at, lineEnd - at).split(';').value(0).trimmed();
    const qsizetype size = sizeText.toLongLong(&ok, 16);
    if (!ok || size <= 0) break;
    const qsizetype start = lineEnd + 2;
    body += data.mid(start, size);
    at = start + size + 2;
  }
  return body;
}

} // namespace

NewsFetcher::NewsFetcher(QObject* parent) : QObject(parent), timeout_(new QTimer(this)) {
  timeout_->setSingleShot(true);
  connect(timeout_, &QTimer::timeout, this, &NewsFetcher::done);
}

void NewsFetcher::get(const QUrl& url, int timeoutMs) {
  url_ = url;
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    QTimer::singleShot(0, this, &NewsFetcher::done);
    return;
  }
  timeout_->start(timeoutMs);
  const bool secure = scheme == "https";
  if (secure && !QSslSocket::supportsSsl()) {
    QTimer::singleShot(0, this, &NewsFetcher::done);
    return;
  }
  auto* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
  socket_ = socket;
  connect(socket, &QTcpSocket::readyRead, this, [this] {
    response_ += socket_->readAll();
    if (response_.size() > MaxResponseBytes) done();
  });
  connect(socket, &QTcpSocket::disconnected, this, &NewsFetcher::done);
  connect(socket, &QTcpSocket::errorOccurred, this, &NewsFetcher::done);
  const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));
  if (secure) {
    auto* ssl = static_cast<QSslSocket*>(socket);
    connect(ssl, &QSslSocket::encrypted, this, &NewsFetcher::sendRequest);
    ssl->connectToHostEncrypted(url.host(), port);
  } else {
    connect(socket, &QTcpSocket::connected, this, &NewsFetcher::sendRequest);
    socket->connectToHost(url.host(), port);
  }
}

void NewsFetcher::sendRequest() {
  QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
  if (url_.port() != -1) host += ':' + QByteArray::number(url_.port());
  QByteArray path = url_.path(QUrl::FullyEncoded).toLatin1();
  if (path.isEmpty()) path = "/";
  if (url_.hasQuery()) path += '?' + url_.query(QUrl::FullyEncoded).toLatin1();
  socket_->write("GET " + path + " HTTP/1.1\r\nHost: " + host +
                 "\r\nUser-Agent: Vandrel/2\r\nAccept: text/plain, */*\r\n"
                 "Connection: close\r\n\r\n");
}

void NewsFetcher::done() {
  if (finished_) return;
  finished_ = true;
  timeout_->stop();
  if (socket_) {
    response_ += socket_->readAll();
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
  }
  emit finished(ResponseBody(response_.left(MaxResponseBytes)));
}

QByteArray NewsFetcher::ResponseBody(const QByteArray& response) {
  if (!response.startsWith("HTTP/1.")) return {};
  qsizetype headerEnd = response.indexOf("\r\n\r\n");
  qsizetype bodyStart = headerEnd + 4;
  if (headerEnd < 0) {
    headerEnd = response.indexOf("\n\n");
    if (headerEnd < 0) return {};
    bodyStart = headerEnd + 2;
  }
  const QList<QByteArray> headers = response.left(headerEnd).split('\n');
  QByteArray body = response.mid(bodyStart);
  for (const QByteArray& line : headers) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed().toLower();
    if (name == "transfer-encoding" && value.contains("chunked")) return Unchunk(body);
    if (name == "content-length") {
      bool ok = false;
      const qsizetype length = value.toLongLong(&ok);
      if (ok && length >= 0 && length < body.size()) body.truncate(length);
    }
  }
  return body;
}

} // namespace vandrel
