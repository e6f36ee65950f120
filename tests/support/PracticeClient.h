#pragma once
// Starts a practice client for a test and talks to it over its control socket.
//
//   vandrel::test::PracticeClient client({.scenario = "cave.txt", .speed = 4});
//   auto state = client.state();
//   client.command({{"cmd", "move_player"}, {"x", 32005}, {"y", 32003}, {"z", 7}});
//   vandrel::test::WaitForState(client, [](const nlohmann::json& s) { ... }, 5s);
//
// The destructor stops the process (quit, then kill).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

namespace vandrel::test {

using namespace std::chrono_literals;

struct PracticeClientOptions {
  std::string scenario;     // scenario file; empty means the demo scenario
  std::string scenarioText; // if set, written to a temporary file and used as the scenario
  double speed = 1.0;       // multiplies the world's pace
  std::vector<std::string> extraArguments;
  std::map<std::string, std::string> environment; // added to the child's environment
  std::chrono::milliseconds startTimeout = 15s;
};

class PracticeClientError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PracticeClient {
public:
  explicit PracticeClient(PracticeClientOptions options = {});
  ~PracticeClient();
  PracticeClient(const PracticeClient&) = delete;
  PracticeClient& operator=(const PracticeClient&) = delete;

  // build/bin/practice-client: next to the running test, or $VANDREL_PRACTICE_CLIENT.
  static std::string BinaryPath();
  static std::string DemoScenarioPath();

  pid_t pid() const { return pid_; }
  const std::string& controlPath() const { return controlPath_; }
  const std::string& packetPath() const { return packetPath_; }
  std::uint32_t windowId() const { return windowId_; }

  // One request, one answer. Throws PracticeClientError when the client does not answer in
  // time or has gone; an answer with "ok": false is returned as it is.
  nlohmann::json command(const nlohmann::json& request, std::chrono::milliseconds timeout = 5s);
  // As command, but throws when the answer is not "ok": true.
  nlohmann::json checked(const nlohmann::json& request, std::chrono::milliseconds timeout = 5s);
  nlohmann::json state();
  // Events numbered above `since`, in order.
  std::vector<nlohmann::json> events(std::uint64_t since = 0);

  bool running();
  // Asks the client to quit, waits up to `grace`, then kills it. Safe to call twice.
  void stop(std::chrono::milliseconds grace = 2s);
  // Exit status of a stopped or vanished client (as from waitpid), if known.
  std::optional<int> exitStatus() const { return exitStatus_; }

private:
  void connectControl(std::chrono::milliseconds timeout);
  std::string readLine(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int controlFd_ = -1;
  std::string controlPath_;
  std::string packetPath_;
  std::uint32_t windowId_ = 0;
  std::string pending_;
  std::string temporaryScenario_;
  std::optional<int> exitStatus_;
};

// Polls `condition` until it holds or `timeout` passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = 20ms);

// Polls the state until `condition` holds; returns that state, or throws with the last state.
nlohmann::json WaitForState(PracticeClient& client,
                            const std::function<bool(const nlohmann::json&)>& condition,
                            std::chrono::milliseconds timeout);

// Waits for the first event numbered above `since` that satisfies `match`.
std::optional<nlohmann::json> WaitForEvent(PracticeClient& client,
                                           const std::function<bool(const nlohmann::json&)>& match,
                                           std::chrono::milliseconds timeout,
                                           std::uint64_t since = 0);

} // namespace vandrel::test
