#pragma once
// Starts the Windows practice client (practice\practice-client.exe next to the test program)
// for a test and talks to it over its control pipe, one JSON line each way.
//
//   vandrel::test::PracticeClientProcess client({.scenarioText = "...", .speed = 8});
//   const nlohmann::json state = client.state();
//
// The destructor stops the process (quit, then terminate).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vandrel::test {

using namespace std::chrono_literals;

struct PracticeClientOptions {
  std::string scenarioText; // written to a temporary file; empty means the demo scenario
  double speed = 1.0;
  std::chrono::milliseconds startTimeout = 60s; // a first Wine start is slow
};

class PracticeClientError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PracticeClientProcess {
public:
  explicit PracticeClientProcess(PracticeClientOptions options = {});
  ~PracticeClientProcess();
  PracticeClientProcess(const PracticeClientProcess&) = delete;
  PracticeClientProcess& operator=(const PracticeClientProcess&) = delete;

  static std::string PracticeFolder();

  std::uint32_t pid() const { return pid_; }
  HANDLE process() const { return process_; }
  HWND window() const { return window_; }
  const nlohmann::json& startLine() const { return startLine_; }

  // One request, one answer ("ok": false answers are returned as they are).
  nlohmann::json command(const nlohmann::json& request);
  // As command, but throws unless the answer is "ok": true.
  nlohmann::json checked(const nlohmann::json& request);
  nlohmann::json state() { return checked({{"cmd", "state"}}); }
  bool running() const;
  std::optional<DWORD> exitCode() const;
  void stop();

private:
  std::string readLine();

  HANDLE process_ = nullptr;
  HANDLE control_ = INVALID_HANDLE_VALUE;
  std::uint32_t pid_ = 0;
  HWND window_ = nullptr;
  nlohmann::json startLine_;
  std::string scenarioFile_;
  std::string pending_;
};

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// Polls the state until `condition` holds; returns that state, or throws with the last one.
nlohmann::json WaitForState(PracticeClientProcess& client,
                            const std::function<bool(const nlohmann::json&)>& condition,
                            std::chrono::milliseconds timeout);
// The first event numbered above `since` that satisfies `match`.
std::optional<nlohmann::json> WaitForEvent(PracticeClientProcess& client,
                                           const std::function<bool(const nlohmann::json&)>& match,
                                           std::chrono::milliseconds timeout, std::uint64_t since);

} // namespace vandrel::test
