/*
 * Starts the practice client as a child process, reads a JSON start line from its output and then
 * talks to it over the control pipe the line names. Commands go out as one JSON line each and are
 * answered by one line, so calls must follow one another. The free functions at the end poll the
 * client through these commands until a state or event turns up. Stopping asks the client to quit
 * before it resorts to ending the process.
 */
#include "PracticeClientProcess.h"

#include <cstdio>
#include <thread>

namespace vandrel::test {

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A length equal to the buffer size means the path was cut off, and it is then treated as empty.
  std::string full(path, length < sizeof path ? length : 0);
  return full.substr(0, full.find_last_of("\\/"));
}

std::string TemporaryFile(const std::string& text) {
  char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  // With 0 as its number this call also creates the file, which reserves the name; the open below
  // then overwrites it.
  GetTempFileNameA(folder, "vps", 0, name);
  std::FILE* file = std::fopen(name, "wb");
  if (!file) throw PracticeClientError(std::string("cannot write ") + name);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return name;
}

// The first line the child writes, or what it wrote before it ended or the time ran out.
std::string ReadStartLine(HANDLE output, HANDLE process, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (text.find('\n') == std::string::npos) {
    DWORD available = 0;
    // Looking before reading keeps ReadFile from blocking on an empty pipe, so the deadline and
    // the child's end are noticed. The peek fails once the pipe is empty and every write end is
    // closed.
    if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) {
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ||
          std::chrono::steady_clock::now() > deadline)
        break;
      Sleep(20);
      continue;
    }
    std::string chunk(available, '\0');
    DWORD got = 0;
    if (!ReadFile(output, chunk.data(), available, &got, nullptr)) break;
    // May take in more than the first line; the caller cuts at the line break.
    text.append(chunk.data(), got);
  }
  return text;
}

} // namespace

std::string PracticeClientProcess::PracticeFolder() {
  return ProgramFolder() + "\\practice";
}

PracticeClientProcess::PracticeClientProcess(PracticeClientOptions options) {
  std::string command = "\"";
  command.append(PracticeFolder()).append("\\practice-client.exe\"");
  if (!options.scenarioText.empty()) {
    scenarioFile_ = TemporaryFile(options.scenarioText);
    command.append(" --scenario \"").append(scenarioFile_).append("\"");
  }
  command.append(" --speed ").append(std::to_string(options.speed));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    throw PracticeClientError("cannot make the output pipe");
  // The child needs to inherit the write end only.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION started{};
  const bool ok = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 PracticeFolder().c_str(), &startup, &started);
  // Must follow the start, which hands the child its copy. Were this copy kept open, the pipe
  // would not break when the child ends.
  CloseHandle(writeEnd);
  if (!ok) {
    CloseHandle(readEnd);
    throw PracticeClientError("cannot start " + command);
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  pid_ = started.dwProcessId;
  const std::string line = ReadStartLine(readEnd, process_, options.startTimeout);
  CloseHandle(readEnd); // the client writes nothing after its start line
  try {
    // An empty or partial line fails to parse too, so a timeout and an early exit both end in the
    // error below, with whatever text was read.
    startLine_ = nlohmann::json::parse(line.substr(0, line.find('\n')));
  } catch (const std::exception&) {
    // The destructor does not run when a constructor throws, so the child has to be ended here.
    stop();
    throw PracticeClientError("the practice client did not start: " + line);
  }
  window_ = reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(startLine_.value("window", std::uint32_t{0})));
  const std::string pipe = startLine_.value("control", "");
  // The flags let the pipe's server identify this caller but not act in its name.
  control_ = CreateFileA(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  if (control_ == INVALID_HANDLE_VALUE) {
    stop();
    throw PracticeClientError("cannot open the control pipe " + pipe);
  }
}

PracticeClientProcess::~PracticeClientProcess() {
  stop();
  if (!scenarioFile_.empty()) DeleteFileA(scenarioFile_.c_str());
}

// Sends one request and blocks until a full answer line is in. A short write counts as a closed
// pipe.
nlohmann::json PracticeClientProcess::command(const nlohmann::json& request) {
  const std::string line = request.dump() + "\n";
  DWORD written = 0;
  if (control_ == INVALID_HANDLE_VALUE ||
      !WriteFile(control_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size())
    throw PracticeClientError("the control pipe is closed");
  return nlohmann::json::parse(readLine());
}

nlohmann::json PracticeClientProcess::checked(const nlohmann::json& request) {
  nlohmann::json answer = command(request);
  // An answer without "ok" counts as a failure.
  if (!answer.value("ok", false))
    throw PracticeClientError(request.dump() + " failed: " + answer.dump());
  return answer;
}

// One read may bring part of a line or more than one. Bytes after the line break stay in pending_
// for the next call.
std::string PracticeClientProcess::readLine() {
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    char buffer[65536];
    DWORD got = 0;
    if (!ReadFile(control_, buffer, sizeof buffer, &got, nullptr) || got == 0)
      throw PracticeClientError("the practice client closed the control pipe");
    pending_.append(buffer, got);
  }
}

bool PracticeClientProcess::running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> PracticeClientProcess::exitCode() const {
  DWORD code = 0;
  // Tested for running first, because Windows reports a placeholder code for a process that has
  // not ended.
  if (running() || !process_ || !GetExitCodeProcess(process_, &code)) return std::nullopt;
  return code;
}

// Can be called again: the control handle is reset once closed, and the wait on an ended process
// returns at once.
void PracticeClientProcess::stop() {
  if (control_ != INVALID_HANDLE_VALUE) {
    if (running()) {
      try {
        command({{"cmd", "quit"}});
      } catch (const std::exception&) {
      }
    }
    CloseHandle(control_);
    control_ = INVALID_HANDLE_VALUE;
  }
  if (process_ && WaitForSingleObject(process_, 3000) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    // Termination is only requested by the call above, so this waits for it to take effect.
    WaitForSingleObject(process_, 5000);
  }
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

nlohmann::json WaitForState(PracticeClientProcess& client,
                            const std::function<bool(const nlohmann::json&)>& condition,
                            std::chrono::milliseconds timeout) {
  nlohmann::json state;
  // The state is stored as it is tested, so the one returned is the very one that met the
  // condition, and the error shows the last one seen.
  if (WaitUntil([&] { return condition(state = client.state()); }, timeout)) return state;
  throw PracticeClientError("state never came; the last: " + state.dump());
}

std::optional<nlohmann::json> WaitForEvent(PracticeClientProcess& client,
                                           const std::function<bool(const nlohmann::json&)>& match,
                                           std::chrono::milliseconds timeout, std::uint64_t since) {
  std::optional<nlohmann::json> found;
  WaitUntil(
      [&] {
        const nlohmann::json answer = client.checked({{"cmd", "events"}, {"since", since}});
        for (const auto& event : answer["events"]) {
          // Moves on past each event looked at: if events 1 to 3 do not match, the next poll asks
          // with since = 3. The parameter is a copy, so the caller's number stays as it was.
          since = event["n"];
          if (match(event)) {
            found = event;
            return true;
          }
        }
        return false;
      },
      timeout);
  // Empty if the time ran out without a match.
  return found;
}

} // namespace vandrel::test
