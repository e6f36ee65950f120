#pragma once
// A named-pipe server for one thread: every connection's I/O is overlapped, the owner waits on
// appendEvents() and calls serve() when one is signalled. Only this user's processes on this
// machine may connect. In line mode the pipe only moves bytes: framing, limits and the order in
// which connections are served belong to ControlService, as on every other transport.
#include "world/ControlChannel.h"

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

  PipeServer(std::string name, Mode mode, Handler handler, ControlLimits limits = {});
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Fails when the name is taken (by an earlier process or anyone else).
  bool listen(std::string& error);
  const std::string& name() const { return name_; }

  void appendEvents(std::vector<HANDLE>& events) const;
  // Carries on every connection's I/O and serves one round of waiting requests; while more are
  // waiting, one of the events stays signalled.
  void serve();
  // No answer is still on its way out.
  bool flushed() const;

private:
  struct Connection;
  bool addListener(bool first, std::string* error);
  void advance(Connection& connection);
  void connected(Connection& connection);
  void startRead(Connection& connection);
  void startWrite(Connection& connection);
  void received(Connection& connection, DWORD size);
  void serveRound();
  Connection* find(int id) const;
  std::size_t unsent(int id) const;

  std::string name_;
  Mode mode_;
  Handler handler_;
  ControlService service_;
  HANDLE work_ = nullptr; // set while requests wait for a round
  std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace vandrel::practice
