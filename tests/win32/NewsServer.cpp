/*
 * Serves one fixed body over loopback from a background thread, one connection at a time. The
 * constructor has the socket listening before it starts the thread, so a client may connect as
 * soon as the object exists. The destructor raises the stop flag, closes the listener to release
 * the thread, and joins it before Winsock is shut down.
 */
#include "NewsServer.h"

#include <ws2tcpip.h>

namespace vandrel::test {

NewsServer::NewsServer(std::string body, bool answer) : body_(std::move(body)), answer_(answer) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reports for address().
  at.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
  int size = sizeof at;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
  port_ = ntohs(at.sin_port);
  listen(listener_, 8);
  thread_ = std::thread([this] { serve(); });
}

NewsServer::~NewsServer() {
  stopping_ = true;
  closesocket(listener_); // ends the accept
  thread_.join();
  WSACleanup();
}

std::string NewsServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/tibianic-info.txt";
}

void NewsServer::serve() {
  while (!stopping_) {
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::string request;
    char buffer[1024];
    // A request may arrive in pieces, so reading goes on to the blank line that ends its headers,
    // or until the peer closes or fails.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    if (request.rfind("GET ", 0) == 0) ++requests_;
    if (answer_) {
      const std::string response =
          "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
          std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
      send(client, response.data(), static_cast<int>(response.size()), 0);
      shutdown(client, SD_SEND);
    }
    closesocket(client);
  }
}

} // namespace vandrel::test
