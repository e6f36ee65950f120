/*
 * Takes datagrams from a Unix-domain socket and hands each to the World as one frame. After bind()
 * succeeds, the event loop calls drain() when data waits; it empties the queue and then signals
 * once for the whole batch.
 */
#include "PacketReceiver.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vandrel::practice {

PacketReceiver::PacketReceiver(World& world, QObject* parent) : QObject(parent), world_(world) {}

PacketReceiver::~PacketReceiver() {
  // The notifier goes first, so that it never watches a closed descriptor.
  notifier_.reset();
  if (socket_ >= 0) close(socket_);
  if (!path_.empty()) unlink(path_.c_str());
}

bool PacketReceiver::bind(const std::string& path, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Room is needed for the closing null: with Linux's 108 bytes the longest path is 107.
  if (path.size() >= sizeof(address.sun_path)) {
    error = "socket path too long";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  unlink(path.c_str()); // left over by an earlier process with our pid
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    error = std::strerror(errno);
    return false;
  }
  chmod(path.c_str(), 0600);
  // Set only once bound, so the destructor removes no file after a failed bind.
  path_ = path;
  int buffer = 1 << 20;
  setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
  notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &PacketReceiver::drain);
  return true;
}

void PacketReceiver::drain() {
  std::uint8_t frame[512];
  bool any = false;
  for (;;) {
    const ssize_t size = recv(socket_, frame, sizeof(frame), 0);
    // The socket is non-blocking, so an empty queue ends the loop here.
    if (size < 0) break;
    world_.receiveFrame(std::span<const std::uint8_t>(frame, static_cast<std::size_t>(size)));
    any = true;
  }
  if (any) emit received();
}

} // namespace vandrel::practice
