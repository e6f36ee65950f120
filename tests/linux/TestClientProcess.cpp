#include "TestClientProcess.h"

#include "platform/linux/DlPacketLibrary.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vandrel::test {

TestClientProcess::TestClientProcess(const std::string& title) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string program = DlPacketLibrary::programFolder() + "/vandrel-test-client-window";
  std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>(title.c_str()),
                               nullptr};
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments.data(), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  if (pid_ < 0) {
    problem_ = "cannot start " + program;
    return;
  }
  const auto first = nextLine(std::chrono::seconds(10));
  if (!first) {
    problem_ = "no answer from the test client";
    return;
  }
  std::istringstream words(*first);
  std::string word;
  unsigned long window = 0;
  unsigned long address = 0;
  if (words >> word >> window >> address && word == "ready") {
    window_ = static_cast<std::uint32_t>(window);
    address_ = static_cast<std::uint32_t>(address);
  } else {
    problem_ = *first;
  }
}

TestClientProcess::~TestClientProcess() {
  if (pid_ > 0) {
    send("exit");
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      usleep(10000);
    kill();
  }
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
}

void TestClientProcess::send(const std::string& command) {
  if (toChild_ < 0) return;
  const std::string line = command + "\n";
  [[maybe_unused]] const ssize_t written = write(toChild_, line.data(), line.size());
}

std::optional<std::string> TestClientProcess::nextLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
    pollfd fd{fromChild_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(fromChild_, buffer, sizeof(buffer));
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> TestClientProcess::lines(std::size_t count,
                                                  std::chrono::milliseconds timeout) {
  std::vector<std::string> result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (result.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    auto line = nextLine(std::max(left, std::chrono::milliseconds(0)));
    if (!line) break;
    result.push_back(*line);
  }
  return result;
}

void TestClientProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

} // namespace vandrel::test
