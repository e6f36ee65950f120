#pragma once
// Starts the test client window program and reads its event log.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vandrel::test {

class TestClientProcess {
public:
  explicit TestClientProcess(const std::string& title);
  ~TestClientProcess();
  TestClientProcess(const TestClientProcess&) = delete;
  TestClientProcess& operator=(const TestClientProcess&) = delete;

  bool started() const { return window_ != 0; }
  pid_t pid() const { return pid_; }
  std::uint32_t window() const { return window_; }
  std::uint32_t address() const { return address_; }
  // The program's first words when it did not start ("error no display", ...).
  const std::string& startProblem() const { return problem_; }

  void send(const std::string& command);
  // The next log line, or nothing within the timeout.
  std::optional<std::string> nextLine(std::chrono::milliseconds timeout);
  // Log lines that came within the timeout, until `count` lines arrived.
  std::vector<std::string> lines(std::size_t count, std::chrono::milliseconds timeout);
  // Ends the process at once and reaps it.
  void kill();

private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
  std::uint32_t window_ = 0;
  std::uint32_t address_ = 0;
  std::string problem_;
};

} // namespace vandrel::test
