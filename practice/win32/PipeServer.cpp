#include "PipeServer.h"

#include <sddl.h>

#include <algorithm>
#include <chrono>

namespace vandrel::practice {

namespace {

constexpr DWORD BufferSize = 64 * 1024;
constexpr auto RoundsFor = std::chrono::milliseconds(8);
// The owner waits on all events at once, and a wait takes at most 63 besides the messages: one
// event for each connection and one for the server.
constexpr std::size_t MaxConnections = 24;

// Full access for the user running this process and nobody else.
class OwnerOnly {
public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    char* sid = nullptr;
    if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      const std::string sddl = std::string("D:P(A;;GA;;;") + sid + ")";
      LocalFree(sid);
      ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                           &descriptor_, nullptr);
    }
    CloseHandle(token);
  }
  ~OwnerOnly() {
    if (descriptor_) LocalFree(descriptor_);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  SECURITY_ATTRIBUTES* attributes() {
    if (!descriptor_) return nullptr;
    attributes_ = {sizeof attributes_, descriptor_, FALSE};
    return &attributes_;
  }

private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

} // namespace

// Reads and writes run at the same time, on one event: whichever ends sets it, and serve()
// looks at both.
struct PipeServer::Connection {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED readIo{}; // also waits for the peer to connect
  OVERLAPPED writeIo{};
  bool connecting = true;
  bool reading = false;
  bool writing = false;
  bool gone = false; // the peer has left: what it sent is still carried out
  int id = 0;        // its channel in the service
  std::vector<char> buffer = std::vector<char>(BufferSize);
  std::string sending; // in the pipe's hands: left alone until that write ends
  std::string out;     // answers behind it

  ~Connection() {
    if (pipe != INVALID_HANDLE_VALUE) {
      // Closed, not disconnected: an answer still in the pipe stays readable for the peer. The
      // buffers must outlive what is cancelled.
      CancelIo(pipe);
      DWORD size = 0;
      if (connecting || reading) GetOverlappedResult(pipe, &readIo, &size, TRUE);
      if (writing) GetOverlappedResult(pipe, &writeIo, &size, TRUE);
      CloseHandle(pipe);
    }
    if (event) CloseHandle(event);
  }
  std::size_t unsent() const { return gone ? 0 : sending.size() + out.size(); }
  // An operation of ours has ended and waits to be looked at.
  bool completed() const {
    return ((connecting || reading) && HasOverlappedIoCompleted(&readIo)) ||
           (writing && HasOverlappedIoCompleted(&writeIo));
  }
};

PipeServer::PipeServer(std::string name, Mode mode, Handler handler, ControlLimits limits)
    : name_(std::move(name)), mode_(mode), handler_(handler), service_(std::move(handler), limits),
      work_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

PipeServer::~PipeServer() {
  connections_.clear();
  if (work_) CloseHandle(work_);
}

bool PipeServer::listen(std::string& error) {
  return addListener(true, &error);
}

bool PipeServer::addListener(bool first, std::string* error) {
  static OwnerOnly security;
  auto connection = std::make_unique<Connection>();
  connection->event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  connection->readIo.hEvent = connection->writeIo.hEvent = connection->event;
  const DWORD type = mode_ == Mode::Messages ? PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE
                                             : PIPE_TYPE_BYTE | PIPE_READMODE_BYTE;
  const DWORD access = (mode_ == Mode::Messages ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_DUPLEX) |
                       FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  connection->pipe =
      CreateNamedPipeA(name_.c_str(), access, type | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                       PIPE_UNLIMITED_INSTANCES, BufferSize, BufferSize, 0, security.attributes());
  if (connection->pipe == INVALID_HANDLE_VALUE || !connection->event || !work_) {
    if (error)
      *error =
          "cannot create the pipe " + name_ + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (ConnectNamedPipe(connection->pipe, &connection->readIo) == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_PIPE_CONNECTED || code == ERROR_NO_DATA) {
      // Already there: marked as ended, so it is served at the next look.
      connection->readIo.Internal = 0;
      SetEvent(connection->event);
    } else if (code != ERROR_IO_PENDING) {
      if (error) *error = "cannot listen on " + name_ + " (error " + std::to_string(code) + ")";
      return false;
    }
  }
  connections_.push_back(std::move(connection));
  return true;
}

void PipeServer::appendEvents(std::vector<HANDLE>& events) const {
  events.push_back(work_);
  for (const auto& connection : connections_)
    events.push_back(connection->event);
}

bool PipeServer::flushed() const {
  return std::all_of(connections_.begin(), connections_.end(),
                     [](const auto& connection) { return connection->unsent() == 0; });
}

PipeServer::Connection* PipeServer::find(int id) const {
  for (const auto& connection : connections_)
    if (connection->id == id) return connection.get();
  return nullptr;
}

std::size_t PipeServer::unsent(int id) const {
  const Connection* connection = find(id);
  return connection ? connection->unsent() : 0;
}

void PipeServer::serve() {
  // Reset first: whatever ends from here on signals again, so nothing is missed.
  ResetEvent(work_);
  for (const auto& connection : connections_)
    ResetEvent(connection->event);
  // Rounds for a few milliseconds, then the owner's other work (the window, the world's clock)
  // has its turn however much is sent.
  const auto stopAt = std::chrono::steady_clock::now() + RoundsFor;
  do {
    // advance() may add a listener: walk by index over the connections there were.
    const std::size_t count = connections_.size();
    for (std::size_t k = 0; k < count; ++k)
      advance(*connections_[k]);
    if (mode_ == Mode::Lines) serveRound();
  } while (mode_ == Mode::Lines && std::chrono::steady_clock::now() < stopAt &&
           service_.ready([this](int id) { return unsent(id); }));

  std::erase_if(connections_, [this](const auto& connection) {
    const bool finished = connection->gone && !connection->reading && !connection->writing &&
                          !connection->connecting &&
                          (connection->id == 0 || !service_.hasWork(connection->id));
    if (finished && connection->id != 0) service_.close(connection->id);
    return finished;
  });
  const bool listening = std::any_of(connections_.begin(), connections_.end(),
                                     [](const auto& c) { return c->connecting; });
  if (!listening && connections_.size() < MaxConnections) addListener(false, nullptr);

  // What is left waits for the next call, which the server's event asks for.
  const bool more = std::any_of(connections_.begin(), connections_.end(),
                                [](const auto& c) { return c->completed(); });
  if (more || (mode_ == Mode::Lines && service_.ready([this](int id) { return unsent(id); })))
    SetEvent(work_);
}

void PipeServer::advance(Connection& connection) {
  DWORD size = 0;
  if (connection.connecting) {
    if (!HasOverlappedIoCompleted(&connection.readIo)) return;
    connection.connecting = false;
    if (!GetOverlappedResult(connection.pipe, &connection.readIo, &size, FALSE)) {
      const DWORD code = GetLastError();
      if (code != ERROR_PIPE_CONNECTED && code != ERROR_NO_DATA) {
        connection.gone = true;
        return;
      }
    }
    connected(connection);
    return;
  }
  if (connection.reading && HasOverlappedIoCompleted(&connection.readIo)) {
    connection.reading = false;
    const bool done = GetOverlappedResult(connection.pipe, &connection.readIo, &size, FALSE) != 0;
    const DWORD code = done ? ERROR_SUCCESS : GetLastError();
    if (done || code == ERROR_MORE_DATA) {
      // A message longer than the buffer is no frame of ours: its rest is dropped.
      if (mode_ == Mode::Messages && code == ERROR_MORE_DATA) size = 0;
      received(connection, size);
    } else {
      connection.gone = true; // the other side has gone
    }
  }
  if (connection.writing && HasOverlappedIoCompleted(&connection.writeIo)) {
    connection.writing = false;
    if (GetOverlappedResult(connection.pipe, &connection.writeIo, &size, FALSE)) {
      connection.sending.erase(0, size);
      startWrite(connection);
    } else {
      connection.gone = true;
    }
  }
  if (connection.gone) {
    connection.sending.clear();
    connection.out.clear();
  } else if (!connection.reading) {
    startRead(connection); // again, after a read or once the service has room
  }
}

void PipeServer::connected(Connection& connection) {
  if (connections_.size() < MaxConnections) addListener(false, nullptr);
  if (mode_ == Mode::Lines) connection.id = service_.open();
  startRead(connection);
}

void PipeServer::startRead(Connection& connection) {
  // A peer that floods us waits in the pipe until its requests have been served.
  if (connection.reading || connection.gone ||
      (mode_ == Mode::Lines && !service_.wantsInput(connection.id)))
    return;
  connection.reading = true;
  if (ReadFile(connection.pipe, connection.buffer.data(), BufferSize, nullptr,
               &connection.readIo) == 0 &&
      GetLastError() != ERROR_IO_PENDING && GetLastError() != ERROR_MORE_DATA) {
    connection.reading = false;
    connection.gone = true;
  }
}

void PipeServer::startWrite(Connection& connection) {
  if (connection.writing || connection.gone) return;
  if (connection.sending.empty()) connection.sending.swap(connection.out);
  if (connection.sending.empty()) return;
  connection.writing = true;
  if (WriteFile(connection.pipe, connection.sending.data(),
                static_cast<DWORD>(connection.sending.size()), nullptr, &connection.writeIo) == 0 &&
      GetLastError() != ERROR_IO_PENDING) {
    connection.writing = false;
    connection.gone = true;
    connection.sending.clear();
    connection.out.clear();
  }
}

void PipeServer::received(Connection& connection, DWORD size) {
  if (mode_ == Mode::Messages) {
    if (size > 0) handler_(std::string(connection.buffer.data(), size));
    return;
  }
  service_.receive(connection.id, std::string_view(connection.buffer.data(), size));
}

void PipeServer::serveRound() {
  service_.serveRound([this](int id) { return unsent(id); },
                      [this](int id, const std::string& answer) {
                        Connection* connection = find(id);
                        if (!connection || connection->gone) return;
                        connection->out += answer;
                        startWrite(*connection);
                      });
  // The round made room: paused connections read on.
  for (const auto& connection : connections_)
    if (!connection->connecting) startRead(*connection);
}

} // namespace vandrel::practice
