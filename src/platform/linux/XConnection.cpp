/*
 * Opens the display named by DISPLAY and wraps Xlib calls so that a protocol error on it raises a
 * counter instead of reaching the previously installed handler. The constructor opens, retries
 * while a server answers, then registers the display in a process-wide list that the error handler
 * searches under a mutex. Xlib reports errors late, so a caller takes errorCount, makes its
 * requests and asks failedSince, which waits for the server before comparing. Property reads copy
 * Xlib's buffer and free it, so callers own the result.
 */
#include "platform/linux/XConnection.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vandrel {
namespace {

constexpr int OpenAttempts = 8;

// Xlib has one error handler per process. Ours counts the errors of our own connections and
// hands every other connection's errors to the handler that was there before.
struct ErrorRegistry {
  // The handler runs on whichever thread reads from the connection, so the fields below are
  // touched only under this lock.
  std::mutex mutex;
  std::vector<std::pair<Display*, std::uint64_t>> counts;
  XErrorHandler previous = nullptr;
  bool installed = false;
};

ErrorRegistry& registry() {
  static ErrorRegistry instance;
  return instance;
}

int recordError(Display* display, XErrorEvent* event) {
  ErrorRegistry& errors = registry();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(errors.mutex);
    for (auto& [known, count] : errors.counts) {
      if (known == display) {
        ++count;
        return 0;
      }
    }
    // Copied out so that the call below runs without the lock: a foreign handler may take long or
    // end the program.
    previous = errors.previous;
  }
  return previous != nullptr ? previous(display, event) : 0;
}

void registerDisplay(Display* display) {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  errors.counts.emplace_back(display, 0);
  if (!errors.installed) {
    // Done once and left in place: a second call would return recordError itself as the previous
    // handler, and a foreign error would then recurse without end.
    errors.previous = XSetErrorHandler(recordError);
    errors.installed = true;
  }
}

void unregisterDisplay(Display* display) {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  std::erase_if(errors.counts, [display](const auto& entry) { return entry.first == display; });
}

// Never blocks for long: a local server whose queue is full answers EAGAIN, which is a server
// that is there and busy; a TCP answer is awaited a moment at most.
bool accepts(int family, const sockaddr* address, socklen_t length) {
  constexpr int TcpAnswerMs = 200;
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool listening = connect(fd, address, length) == 0 || (family == AF_UNIX && errno == EAGAIN);
  if (!listening && family != AF_UNIX && errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // poll wakes for a failed connect as well as a finished one, so SO_ERROR decides: 0 means
    // connected, a refusal leaves its error code there.
    listening = poll(&wait, 1, TcpAnswerMs) == 1 &&
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(fd);
  return listening;
}

bool localSocketAccepts(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0; // an abstract name starts with a 0 byte
  // Keeps one byte spare for the terminator of a file path, so the copy below stays inside
  // sun_path.
  if (path.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is measured by length and takes no terminator, a file path counts its own.
  // For "/tmp/.X11-unix/X0" (17 characters) both come to 20: 2 + 1 + 17 and 2 + 17 + 1.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  return accepts(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpAccepts(const std::string& host, int port) {
  // Numeric addresses only: looking a name up could wait on the network.
  const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, numeric.c_str(), &v4.sin_addr) == 1)
    return accepts(AF_INET, reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET6, numeric.c_str(), &v6.sin6_addr) == 1)
    return accepts(AF_INET6, reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
  return false;
}

} // namespace

bool XConnection::serverListens(const std::string& displayName) {
  // [protocol/][host]:number[.screen]
  const std::size_t colon = displayName.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = displayName.substr(0, colon);
  std::string protocol;
  if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
    protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
  }
  const std::string rest = displayName.substr(colon + 1);
  // With digits alone the search returns npos, which min turns into the full length. At most six
  // digits keeps stoi within int.
  const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  if (digits == 0 || digits > 6) return false;
  const int number = std::stoi(rest.substr(0, digits));
  if (host.empty() || host == "unix" || protocol == "unix") {
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    if (localSocketAccepts(socketPath, true) || localSocketAccepts(socketPath, false)) return true;
    if (host == "unix" || protocol == "unix") return false;
    host = "localhost"; // Xlib falls back to TCP on this machine
  }
  constexpr int FirstPort = 6000;
  // The limit, display 59535, keeps the port within 16 bits; htons would otherwise get a truncated
  // number.
  return number <= 65535 - FirstPort && tcpAccepts(host, FirstPort + number);
}

XConnection::XConnection() : XConnection([](const char* name) { return XOpenDisplay(name); }) {}

XConnection::XConnection(const Opener& open) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == 0) return;
  // A busy X server may turn a connection away for a moment (EAGAIN, reset): a few quick
  // retries, but only while a server is there to ask.
  for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
    // Waits 10, 20 and so on up to 70 ms, 280 ms in all when every attempt is used.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    display_ = open(name);
    if (display_ != nullptr || !serverListens(name)) break;
  }
  if (display_ == nullptr) return;
  registerDisplay(display_);
  root_ = DefaultRootWindow(display_);
}

XConnection::~XConnection() {
  if (display_ == nullptr) return;
  // Closing still sends buffered requests and reads their errors, so the display stays registered
  // until that is over.
  XCloseDisplay(display_);
  unregisterDisplay(display_);
}

Atom XConnection::atom(const char* name) {
  // False creates the atom when the server does not know it yet, so 0 means there is no
  // connection.
  return display_ != nullptr ? XInternAtom(display_, name, False) : 0;
}

std::uint64_t XConnection::errorCount() const {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  for (const auto& [known, count] : errors.counts)
    if (known == display_) return count;
  return 0;
}

bool XConnection::failedSince(std::uint64_t before) {
  if (display_ == nullptr) return true;
  // Waits until the server has handled all requests sent so far; their errors pass through
  // recordError before the count is read.
  XSync(display_, False);
  return errorCount() != before;
}

std::optional<XConnection::Property> XConnection::property(Window window, Atom name, Atom type) {
  if (display_ == nullptr || window == 0) return std::nullopt;
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // 1024 longs cover every property we read (titles are cut at 255 bytes anyway).
  const int status = XGetWindowProperty(display_, window, name, 0, 1024, False, type, &actualType,
                                        &actualFormat, &items, &remaining, &data);
  // A missing property is a success with type 0; a vanished window is a failed status, and its
  // error is counted as well.
  if (status != Success || actualType == 0) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  Property result;
  result.type = actualType;
  result.format = actualFormat;
  result.items = items;
  if (data != nullptr) {
    // Xlib hands over format 32 items as longs, so with 8-byte longs four items fill 32 bytes, not
    // 16.
    const std::size_t itemSize = actualFormat == 32   ? sizeof(long)
                                 : actualFormat == 16 ? sizeof(short)
                                                      : 1;
    result.bytes.assign(data, data + items * itemSize);
    XFree(data);
  }
  // On a type mismatch Xlib reports the real type but delivers no items, so this is treated like a
  // missing property.
  if (type != AnyPropertyType && actualType != type) return std::nullopt;
  return result;
}

std::optional<std::uint32_t> XConnection::cardinal(Window window, Atom name) {
  const auto value = property(window, name, XA_CARDINAL);
  // Format 32 and one item guarantee a whole long for the memcpy below.
  if (!value || value->format != 32 || value->items < 1) return std::nullopt;
  long first = 0;
  std::memcpy(&first, value->bytes.data(), sizeof(first));
  return static_cast<std::uint32_t>(first);
}

bool XConnection::hasProperty(Window window, Atom name) {
  // A property that exists but is empty counts as present.
  return property(window, name, AnyPropertyType).has_value();
}

} // namespace vandrel
