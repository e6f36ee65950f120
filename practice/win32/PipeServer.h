#pragma once
// A named-pipe server for one thread: every connection's I/O is overlapped, the owner waits on
// events() and calls serve() when one is signalled. Only this user's processes on this machine
// may connect.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::practice {

class PipeServer {
public:
  enum class Mode {
    Messages, // each message is handed over as it is; nothing is answered
    Lines,    // one request per line, each answered with the text the handler returns
  };
  using Handler = std::function<std::string(const std::string&)>;

  PipeServer(std::string name, Mode mode, Handler handler);
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Fails when the name is taken (by an earlier process or anyone else).
  bool listen(std::string& error);
  const std::string& name() const { return name_; }

  void appendEvents(std::vector<HANDLE>& events) const;
  void serve();
  // No answer is still on its way out.
  bool flushed() const;

private:
  struct Connection;
  bool addListener(bool first, std::string* error);
  void advance(Connection& connection);
  void startRead(Connection& connection);
  void received(Connection& connection, DWORD size);

  std::string name_;
  Mode mode_;
  Handler handler_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace vandrel::practice
