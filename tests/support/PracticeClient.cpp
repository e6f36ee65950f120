/*
 * Forks and execs the client binary, reads one JSON line from its stdout to learn the control
 * socket's path, then exchanges newline-ended JSON over that Unix socket. Requests go through
 * command, which sends a line and blocks for the next one; checked, state and events build on it,
 * and the polling helpers at the end call those in a loop. pid_ and controlFd_ carry the life
 * cycle: a value of -1 means no child to wait for or no connection. Whichever of running and stop
 * reaps the child records its status and resets pid_.
 */
#include "PracticeClient.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vandrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever"; with 0 it still picks up
// data that has already arrived.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads one line from fd, keeping what follows it in `pending`.
std::optional<std::string> ReadLineFrom(int fd, std::string& pending, Clock::time_point deadline) {
  for (;;) {
    // Looks in `pending` before polling, since one read may bring several lines: "a\nb\n" returns
    // "a" and leaves "b\n" for the next call, which then needs no new data.
    const auto newline = pending.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      return line;
    }
    pollfd waiter{fd, POLLIN, 0};
    const int ready = poll(&waiter, 1, RemainingMs(deadline));
    // A signal only restarts the loop; the wait is worked out again from the deadline, so
    // interruptions don't lengthen it.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means the other end has closed. An unfinished line is not returned.
    if (got <= 0) return std::nullopt;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string ExecutableFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

} // namespace

std::string PracticeClient::BinaryPath() {
  // An empty variable counts as unset. A set one wins without a check that the file exists, so a
  // wrong path shows up only when the client fails to start.
  if (const char* chosen = std::getenv("VANDREL_PRACTICE_CLIENT"); chosen && *chosen) return chosen;
  const std::string besideUs = ExecutableFolder() + "/practice-client";
  if (access(besideUs.c_str(), X_OK) == 0) return besideUs;
#ifdef VANDREL_PRACTICE_CLIENT_PATH
  return VANDREL_PRACTICE_CLIENT_PATH;
#else
  return besideUs;
#endif
}

std::string PracticeClient::DemoScenarioPath() {
  return std::filesystem::path(BinaryPath()).parent_path().string() +
         "/practice-scenarios/demo.txt";
}

PracticeClient::PracticeClient(PracticeClientOptions options) {
  // Applies to the whole test process, and an ignored signal stays ignored across execv, so the
  // client inherits it too.
  std::signal(SIGPIPE, SIG_IGN);
  std::string scenario = options.scenario;
  // scenarioText takes precedence over scenario when both are set.
  if (!options.scenarioText.empty()) {
    char name[] = "/tmp/vandrel-scenario-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw PracticeClientError("cannot create a temporary scenario file");
    close(fd);
    temporaryScenario_ = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the client can open it.
    std::ofstream(temporaryScenario_) << options.scenarioText;
    scenario = temporaryScenario_;
  }

  const std::string binary = BinaryPath();
  std::vector<std::string> arguments{binary};
  if (!scenario.empty()) arguments.insert(arguments.end(), {"--scenario", scenario});
  arguments.insert(arguments.end(), {"--speed", std::to_string(options.speed)});
  arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());

  int output[2];
  // Both ends close on exec, but dup2 does not copy that flag, so the child's stdout stays open as
  // its only copy of the pipe.
  if (pipe2(output, O_CLOEXEC) != 0) throw PracticeClientError("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw PracticeClientError("fork failed");
  if (pid_ == 0) {
    dup2(output[1], STDOUT_FILENO);
    for (const auto& [name, value] : options.environment)
      setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, which must stay unchanged until execv.
    for (auto& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process; waitpid reports 127 as 127 * 256 = 32512.
    _exit(127);
  }
  // While the parent held this end open, a client that died early would not give end of file, and
  // the read below would last until the deadline.
  close(output[1]);

  std::string pendingOutput;
  const auto deadline = Clock::now() + options.startTimeout;
  const auto line = ReadLineFrom(output[0], pendingOutput, deadline);
  close(output[0]);
  if (!line) {
    // The destructor does not run when a constructor throws, so the child is reaped here; this
    // also fills exitStatus_ for the message.
    stop(0ms);
    throw PracticeClientError("practice client " + binary + " did not start (status " +
                              std::to_string(exitStatus_.value_or(-1)) + ")");
  }
  try {
    const auto hello = nlohmann::json::parse(*line);
    controlPath_ = hello.at("control").get<std::string>();
    packetPath_ = hello.at("packet").get<std::string>();
    windowId_ = hello.value("window", std::uint32_t{0});
  } catch (const std::exception&) {
    stop(0ms);
    throw PracticeClientError("unexpected start line from practice client: " + *line);
  }
  // Gets what is left of the start timeout plus a second: a start line after 3 s of 15 leaves 13
  // s.
  connectControl(std::chrono::milliseconds(RemainingMs(deadline) + 1000));
}

PracticeClient::~PracticeClient() {
  try {
    stop();
  } catch (...) {
  }
  if (!temporaryScenario_.empty()) std::remove(temporaryScenario_.c_str());
}

void PracticeClient::connectControl(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // ">=" keeps room for the terminating zero that the memcpy below copies as well.
  if (controlPath_.size() >= sizeof(address.sun_path))
    throw PracticeClientError("control path too long");
  std::memcpy(address.sun_path, controlPath_.c_str(), controlPath_.size() + 1);
  for (;;) {
    // Each attempt uses a new socket, and a failed one is closed and reset to -1. The deadline is
    // checked after the attempt, so at least one is made.
    controlFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(controlFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
      return;
    close(controlFd_);
    controlFd_ = -1;
    if (Clock::now() >= deadline) throw PracticeClientError("cannot connect to " + controlPath_);
    std::this_thread::sleep_for(20ms);
  }
}

std::string PracticeClient::readLine(std::chrono::milliseconds timeout) {
  const auto line = ReadLineFrom(controlFd_, pending_, Clock::now() + timeout);
  if (!line) throw PracticeClientError("practice client did not answer");
  return *line;
}

nlohmann::json PracticeClient::command(const nlohmann::json& request,
                                       std::chrono::milliseconds timeout) {
  if (controlFd_ < 0) throw PracticeClientError("practice client is not connected");
  // dump() escapes line breaks inside strings, so the newline added here is the only one and marks
  // the end of the request.
  const std::string text = request.dump() + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put =
        send(controlFd_, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw PracticeClientError("practice client closed its control socket");
    written += static_cast<std::size_t>(put);
  }
  // Answers carry no request number here: they are matched by order alone. The timeout starts once
  // the request is sent.
  return nlohmann::json::parse(readLine(timeout));
}

nlohmann::json PracticeClient::checked(const nlohmann::json& request,
                                       std::chrono::milliseconds timeout) {
  auto answer = command(request, timeout);
  if (!answer.value("ok", false))
    throw PracticeClientError("command " + request.dump() + " failed: " + answer.dump());
  return answer;
}

nlohmann::json PracticeClient::state() {
  return checked({{"cmd", "state"}});
}

std::vector<nlohmann::json> PracticeClient::events(std::uint64_t since) {
  auto answer = checked({{"cmd", "events"}, {"since", since}});
  return answer.at("events").get<std::vector<nlohmann::json>>();
}

bool PracticeClient::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // waitpid hands over an exit status only once, so it is stored here and pid_ is cleared; later
  // calls then can't wait for or kill a reused process id.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exitStatus_ = status;
    pid_ = -1;
    return false;
  }
  return true;
}

void PracticeClient::stop(std::chrono::milliseconds grace) {
  if (controlFd_ >= 0) {
    // running() may reap the child here, in which case the pid_ check below returns early. With a
    // grace of 0 no quit is sent.
    if (running() && grace.count() > 0) {
      const std::string quit = "{\"cmd\":\"quit\"}\n";
      (void)!send(controlFd_, quit.data(), quit.size(), MSG_NOSIGNAL);
    }
    close(controlFd_);
    controlFd_ = -1;
  }
  if (pid_ <= 0) return;
  // The result is not needed, as pid_ tells whether the child was reaped. Even a grace of 0 checks
  // once.
  WaitUntil([this] { return !running(); }, grace, 10ms);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) exitStatus_ = status;
    pid_ = -1;
  }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so a timeout of 0 still gives one check; a wait can overrun by a
    // sleep and the time the condition takes.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

nlohmann::json WaitForState(PracticeClient& client,
                            const std::function<bool(const nlohmann::json&)>& condition,
                            std::chrono::milliseconds timeout) {
  nlohmann::json last;
  if (WaitUntil(
          [&] {
            last = client.state();
            return condition(last);
          },
          timeout))
    return last;
  throw PracticeClientError("state never reached the expected condition; last state: " +
                            last.dump());
}

std::optional<nlohmann::json> WaitForEvent(PracticeClient& client,
                                           const std::function<bool(const nlohmann::json&)>& match,
                                           std::chrono::milliseconds timeout, std::uint64_t since) {
  std::optional<nlohmann::json> found;
  WaitUntil(
      [&] {
        for (auto& event : client.events(since)) {
          // `since` is this function's own copy. Moving it past each event means a later poll asks
          // only for newer ones, so `match` does not see the same event twice.
          since = std::max<std::uint64_t>(since, event.value("n", std::uint64_t{0}));
          if (match(event)) {
            found = event;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

} // namespace vandrel::test
