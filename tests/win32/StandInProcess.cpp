#include "StandInProcess.h"

#include "StandInLayout.h"
#include "platform/win32/Win32PacketLibrary.h"

#include <fstream>
#include <utility>

namespace vandrel::test {
namespace {

constexpr DWORD StartTimeoutMs = 30000;

std::string tempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof path, path);
  return std::string(path, length);
}

} // namespace

std::string UniqueClientTitle(const char* tag) {
  return "Tibianic " + std::string(tag) + " " + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64());
}

StandInProcess::StandInProcess(std::string title) : title_(std::move(title)) {
  logPath_ = tempFolder() + "vandrel-standin-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()) + ".log";
  const std::string program = Win32PacketLibrary::programFolder() + "\\vandrel-standin.exe";
  std::string commandLine = "\"" + program + "\" \"" + title_ + "\" \"" + logPath_ + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process_)) {
    problem_ = "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  const ULONGLONG deadline = GetTickCount64() + StartTimeoutMs;
  while (GetTickCount64() < deadline) {
    window_ = FindWindowA(standin::WindowClassName, title_.c_str());
    if (window_ != nullptr) {
      return;
    }
    if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_.hProcess, &code);
      problem_ = "the stand-in ended with code " + std::to_string(code);
      return;
    }
  }
  problem_ = "the stand-in showed no window within 30 s";
}

StandInProcess::~StandInProcess() {
  // The handle is null when CreateProcessA failed. After kill() the wait below returns at once,
  // and the handles are still closed here.
  if (process_.hProcess != nullptr) {
    if (window_ != nullptr && IsWindow(window_)) {
      PostMessageA(window_, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  DeleteFileA(logPath_.c_str());
}

WindowHandle StandInProcess::handle() const {
  return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window_));
}

std::vector<std::string> StandInProcess::messages() const {
  std::vector<std::string> lines;
  std::ifstream log(logPath_);
  for (std::string line; std::getline(log, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> StandInProcess::messagesSince(std::size_t first) const {
  std::vector<std::string> lines = messages();
  // The start is clamped to the line count: with 3 lines, a first of 5 erases all 3 and gives an
  // empty result.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                 first < lines.size() ? first : lines.size()));
  return lines;
}

void StandInProcess::kill() {
  if (process_.hProcess != nullptr) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
}

} // namespace vandrel::test
