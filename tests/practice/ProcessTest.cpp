// The practice client as a process: how it ends, and what its control socket takes from peers
// that misbehave.
#include "PracticeClient.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;
using vandrel::test::PracticeClient;
using namespace std::chrono_literals;

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// A second connection of our own to the control socket, driven byte by byte.
class RawConnection {
public:
  explicit RawConnection(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
      throw std::runtime_error("cannot connect to " + path);
  }
  ~RawConnection() { close(fd_); }
  void write(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t sent = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) throw std::runtime_error("send failed");
      at += static_cast<std::size_t>(sent);
    }
  }
  // The next answer line, or nothing after `timeout`.
  std::optional<json> readAnswer(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto end = pending_.find('\n');
      if (end != std::string::npos) {
        json answer = json::parse(pending_.substr(0, end));
        pending_.erase(0, end + 1);
        return answer;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd wait{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
        return std::nullopt;
      char buffer[65536];
      const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

private:
  int fd_ = -1;
  std::string pending_;
};

class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  }
};

TEST_F(ProcessTest, TheSocketFilesGoOnQuitSigtermAndSigint) {
  for (const char* end : {"quit", "SIGTERM", "SIGINT"}) {
    SCOPED_TRACE(end);
    PracticeClient client;
    const std::string control = client.controlPath(), packet = client.packetPath();
    ASSERT_TRUE(Exists(control));
    ASSERT_TRUE(Exists(packet));
    const std::string how = end;
    if (how == "quit")
      client.checked({{"cmd", "quit"}});
    else
      kill(client.pid(), how == "SIGTERM" ? SIGTERM : SIGINT);
    ASSERT_TRUE(vandrel::test::WaitUntil([&] { return !client.running(); }, 10s));
    ASSERT_TRUE(client.exitStatus());
    EXPECT_TRUE(WIFEXITED(*client.exitStatus())) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(*client.exitStatus()), 0);
    EXPECT_FALSE(Exists(control));
    EXPECT_FALSE(Exists(packet));
  }
}

TEST_F(ProcessTest, AnOverlongLineIsRefusedWholeAndReadingGoesOn) {
  PracticeClient client;
  RawConnection raw(client.controlPath());
  raw.write(std::string(4 * 1024 * 1024 + 100, ' ') + R"({"cmd":"set_status","text":"smuggled"})" +
            "\n" + R"({"cmd":"state"})" + "\n");
  const auto refused = raw.readAnswer();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["ok"], false);
  EXPECT_NE((*refused)["error"].get<std::string>().find("too long"), std::string::npos);
  const auto state = raw.readAnswer();
  ASSERT_TRUE(state) << "the connection stays and the next line runs";
  EXPECT_EQ((*state)["ok"], true);
  EXPECT_NE((*state)["status_text"], "smuggled");
  EXPECT_NE(client.state()["status_text"], "smuggled");
}

// One connection sends many requests and reads nothing; another is served meanwhile, and the
// first still gets every answer, in order, once it reads.
TEST_F(ProcessTest, AConnectionThatDoesNotReadDoesNotHoldUpAnother) {
#if defined(__SANITIZE_ADDRESS__)
  // With every allocation's stack recorded a state answer takes tens of milliseconds, too slow
  // to reach the unread-answer bound; ControlChannelTest checks the rules in every build.
  GTEST_SKIP() << "too slow under the address sanitizer";
#endif
  PracticeClient client;
  constexpr int Requests = 5000;
  std::string flood;
  for (int n = 0; n < Requests; ++n)
    flood += R"({"cmd":"state"})"
             "\n";
  RawConnection greedy(client.controlPath());
  std::thread writer([&] { greedy.write(flood); }); // blocks while the client stops reading
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(client.checked({{"cmd", "set_status"}, {"text", "served"}}, 10s)["ok"], true);

  int before = 0, after = 0;
  for (int n = 0; n < Requests; ++n) {
    const auto answer = greedy.readAnswer();
    ASSERT_TRUE(answer) << "answer " << n << " of " << Requests;
    ((*answer)["status_text"] == "served" ? after : before)++;
  }
  writer.join();
  EXPECT_EQ(before + after, Requests);
  // What went ahead of the other connection is bounded by what one connection may queue.
  EXPECT_LT(before, 2000);
}

} // namespace
