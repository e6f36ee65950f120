#pragma once
// A one-page HTTP server on this machine's loopback for the news request: it counts the
// requests it gets and answers each with the body, or drops the connection unanswered.
#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>

namespace vandrel::test {

class NewsServer {
public:
  // answer false: every connection is closed as soon as its request is in.
  NewsServer(std::string body, bool answer);
  ~NewsServer();
  NewsServer(const NewsServer&) = delete;
  NewsServer& operator=(const NewsServer&) = delete;

  std::string address() const;
  int requests() const { return requests_; }

private:
  void serve();
  std::string body_;
  bool answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace vandrel::test
