// libpacket.so: SendPacket delivers the frame to the socket of the given pid, and nothing
// happens (quickly) when no practice client runs with that pid.
#include "world/PracticePaths.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Plays the receiving side inside the test process: the fixture binds a datagram socket at the
// path derived from its own pid, so SendPacket called with that pid must reach it. The bind has to
// come before the send, and the return value tells delivery (1) from nothing sent (0).
extern "C" int SendPacket(std::uint32_t pid, const std::uint8_t* frame, std::uint32_t a3,
                          std::uint32_t a4);

namespace vandrel::practice {
namespace {

class PacketLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto folder = PrivateSocketFolder(true);
    ASSERT_TRUE(folder);
    path = PacketSocketPath(*folder, static_cast<std::uint32_t>(getpid()));
    // A socket file left under a reused pid would make bind fail with EADDRINUSE.
    unlink(path.c_str());
    // Non-blocking, so a lost frame makes recv return -1 instead of hanging the test.
    receiver = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }
  void TearDown() override {
    close(receiver);
    unlink(path.c_str());
  }

  std::string path;
  int receiver = -1;
};

TEST_F(PacketLibraryTest, DeliversExactlyTheFrame) {
  std::uint8_t frame[256] = {0x06, 0x00, 0x96, 0x01, 0x02, 0x00, 'h', 'i', 0xEE, 0xEE};
  EXPECT_EQ(SendPacket(static_cast<std::uint32_t>(getpid()), frame, 1, 0), 1);
  // Larger than the whole frame array, so surplus bytes would show in the size instead of being
  // cut off.
  std::uint8_t got[512];
  const ssize_t size = recv(receiver, got, sizeof(got), 0);
  // The little-endian length 06 00 counts 6 bytes after itself, so 2 + 6 = 8; the 0xEE bytes must
  // stay behind.
  ASSERT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(got, frame, 8), 0);
}

TEST_F(PacketLibraryTest, AnUnknownPidOrNoFrameIsANoOp) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint8_t frame[] = {0x01, 0x00, 0x14};
  // Above the highest pid Linux hands out, so no process can own it.
  EXPECT_EQ(SendPacket(0x7FFFFFF0u, frame, 1, 0), 0);
  EXPECT_EQ(SendPacket(static_cast<std::uint32_t>(getpid()), nullptr, 1, 0), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

} // namespace
} // namespace vandrel::practice
