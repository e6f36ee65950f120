#include "PipeServer.h"

#include "world/ControlCommands.h"

#include <sddl.h>

#include <algorithm>

namespace vandrel::practice {

namespace {

constexpr DWORD BufferSize = 64 * 1024;
constexpr std::size_t MaxLineBytes = 4 * 1024 * 1024;
// The owner waits on all events at once, and a wait takes at most 63 besides the messages.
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

struct PipeServer::Connection {
  enum class State { Connecting, Reading, Writing, Closing };
  HANDLE pipe = INVALID_HANDLE_VALUE;
  OVERLAPPED io{};
  State state = State::Connecting;
  std::vector<char> buffer = std::vector<char>(BufferSize);
  std::string pending; // bytes of a line not yet complete
  std::string out;     // answers not yet written
  bool closeAfterWrite = false;

  ~Connection() {
    if (pipe != INVALID_HANDLE_VALUE) {
      // Closed, not disconnected: an answer still in the pipe stays readable for the peer.
      CancelIo(pipe);
      CloseHandle(pipe);
    }
    if (io.hEvent) CloseHandle(io.hEvent);
  }
  bool signalled() const { return WaitForSingleObject(io.hEvent, 0) == WAIT_OBJECT_0; }
};

PipeServer::PipeServer(std::string name, Mode mode, Handler handler)
    : name_(std::move(name)), mode_(mode), handler_(std::move(handler)) {}

PipeServer::~PipeServer() = default;

bool PipeServer::listen(std::string& error) {
  return addListener(true, &error);
}

bool PipeServer::addListener(bool first, std::string* error) {
  static OwnerOnly security;
  auto connection = std::make_unique<Connection>();
  connection->io.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const DWORD type = mode_ == Mode::Messages ? PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE
                                             : PIPE_TYPE_BYTE | PIPE_READMODE_BYTE;
  const DWORD access = (mode_ == Mode::Messages ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_DUPLEX) |
                       FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  connection->pipe =
      CreateNamedPipeA(name_.c_str(), access, type | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                       PIPE_UNLIMITED_INSTANCES, BufferSize, BufferSize, 0, security.attributes());
  if (connection->pipe == INVALID_HANDLE_VALUE || !connection->io.hEvent) {
    if (error)
      *error =
          "cannot create the pipe " + name_ + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (ConnectNamedPipe(connection->pipe, &connection->io) == 0) {
    const DWORD code = GetLastError();
    if (code == ERROR_PIPE_CONNECTED || code == ERROR_NO_DATA) {
      SetEvent(connection->io.hEvent); // already there: served at the next look
    } else if (code != ERROR_IO_PENDING) {
      if (error) *error = "cannot listen on " + name_ + " (error " + std::to_string(code) + ")";
      return false;
    }
  }
  connections_.push_back(std::move(connection));
  return true;
}

void PipeServer::appendEvents(std::vector<HANDLE>& events) const {
  for (const auto& connection : connections_)
    events.push_back(connection->io.hEvent);
}

bool PipeServer::flushed() const {
  return std::none_of(connections_.begin(), connections_.end(), [](const auto& connection) {
    return connection->state == Connection::State::Writing;
  });
}

void PipeServer::serve() {
  // advance() may add a listener: walk by index over the connections there were.
  const std::size_t count = connections_.size();
  for (std::size_t k = 0; k < count; ++k)
    if (connections_[k]->signalled()) advance(*connections_[k]);
  std::erase_if(connections_, [](const auto& connection) {
    return connection->state == Connection::State::Closing;
  });
  const bool listening = std::any_of(connections_.begin(), connections_.end(), [](const auto& c) {
    return c->state == Connection::State::Connecting;
  });
  if (!listening) addListener(false, nullptr);
}

void PipeServer::advance(Connection& connection) {
  DWORD size = 0;
  const bool done = GetOverlappedResult(connection.pipe, &connection.io, &size, FALSE) != 0;
  const DWORD code = done ? ERROR_SUCCESS : GetLastError();
  switch (connection.state) {
  case Connection::State::Connecting:
    if (!done && code != ERROR_PIPE_CONNECTED && code != ERROR_NO_DATA) {
      connection.state = Connection::State::Closing;
      return;
    }
    if (connections_.size() < MaxConnections) addListener(false, nullptr);
    startRead(connection);
    return;
  case Connection::State::Reading:
    if (done || code == ERROR_MORE_DATA) {
      // A message longer than the buffer is no frame of ours: its rest is dropped.
      if (mode_ == Mode::Messages && code == ERROR_MORE_DATA) size = 0;
      received(connection, size);
      return;
    }
    connection.state = Connection::State::Closing; // the other side has gone
    return;
  case Connection::State::Writing:
    if (!done) {
      connection.state = Connection::State::Closing;
      return;
    }
    connection.out.erase(0, size);
    if (!connection.out.empty()) {
      WriteFile(connection.pipe, connection.out.data(), static_cast<DWORD>(connection.out.size()),
                nullptr, &connection.io);
      return;
    }
    if (connection.closeAfterWrite)
      connection.state = Connection::State::Closing;
    else
      startRead(connection);
    return;
  case Connection::State::Closing:
    return;
  }
}

void PipeServer::startRead(Connection& connection) {
  connection.state = Connection::State::Reading;
  if (ReadFile(connection.pipe, connection.buffer.data(), BufferSize, nullptr, &connection.io) ==
          0 &&
      GetLastError() != ERROR_IO_PENDING && GetLastError() != ERROR_MORE_DATA)
    connection.state = Connection::State::Closing;
}

void PipeServer::received(Connection& connection, DWORD size) {
  if (mode_ == Mode::Messages) {
    if (size > 0) handler_(std::string(connection.buffer.data(), size));
  } else {
    connection.pending.append(connection.buffer.data(), size);
    std::size_t start = 0;
    for (std::size_t end; (end = connection.pending.find('\n', start)) != std::string::npos;
         start = end + 1)
      connection.out += handler_(connection.pending.substr(start, end - start));
    connection.pending.erase(0, start);
    if (connection.pending.size() > MaxLineBytes) {
      // The answer goes out, then the connection ends.
      connection.out += DumpLine({{"ok", false}, {"error", "line too long"}});
      connection.pending.clear();
      connection.closeAfterWrite = true;
    }
  }
  if (connection.out.empty()) {
    startRead(connection);
    return;
  }
  connection.state = Connection::State::Writing;
  if (WriteFile(connection.pipe, connection.out.data(), static_cast<DWORD>(connection.out.size()),
                nullptr, &connection.io) == 0 &&
      GetLastError() != ERROR_IO_PENDING)
    connection.state = Connection::State::Closing;
}

} // namespace vandrel::practice
