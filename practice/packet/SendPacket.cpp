// libpacket.so: hands a framed game message to the practice client that runs with the given pid.
#include "world/PracticePaths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A frame never exceeds the 256-byte buffer the bot builds it in.
constexpr std::size_t MaxFrameSize = 256;
} // namespace

extern "C" __attribute__((visibility("default"))) int SendPacket(std::uint32_t pid,
                                                                 const std::uint8_t* frame,
                                                                 std::uint32_t /*a3*/,
                                                                 std::uint32_t /*a4*/) {
  if (frame == nullptr || pid == 0) return 0;
  const auto folder = vandrel::practice::PrivateSocketFolder(false);
  if (!folder) return 0;
  const std::string path = vandrel::practice::PacketSocketPath(*folder, pid);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return 0;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const std::size_t length =
      static_cast<std::size_t>(frame[0]) | (static_cast<std::size_t>(frame[1]) << 8);
  const std::size_t size = std::min(length + 2, MaxFrameSize);

  const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return 0;
  // A busy client may keep us waiting a moment, never longer.
  timeval patience{0, 250000};
  setsockopt(socketFd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
  const ssize_t sent = sendto(socketFd, frame, size, MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  close(socketFd);
  return sent == static_cast<ssize_t>(size) ? 1 : 0;
}
