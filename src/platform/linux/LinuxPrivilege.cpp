#include "platform/linux/LinuxPrivilege.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sys/uio.h>
#include <unistd.h>

namespace vandrel {
namespace {

constexpr int CapSysPtrace = 19;

bool hasPtraceCapability(const std::string& statusPath) {
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    try {
      const std::uint64_t effective = std::stoull(line.substr(7), nullptr, 16);
      return (effective >> CapSysPtrace) & 1;
    } catch (...) {
      return false;
    }
  }
  return false;
}

// A cross-memory read of our own memory always passes the permission check, so a failure
// means the call itself is blocked (a seccomp filter, a kernel without it).
bool crossMemoryCallsWork() {
  int source = 42;
  int target = 0;
  iovec local{&target, sizeof(target)};
  iovec remote{&source, sizeof(source)};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == sizeof(target) && target == 42;
}

} // namespace

LinuxPrivilege::LinuxPrivilege()
    : LinuxPrivilege("/proc/sys/kernel/yama/ptrace_scope", "/proc/self/status") {}

LinuxPrivilege::LinuxPrivilege(std::string ptraceScopePath, std::string statusPath)
    : ptraceScopePath_(std::move(ptraceScopePath)), statusPath_(std::move(statusPath)) {}

bool LinuxPrivilege::enableDebugPrivilege(const std::string& /*name*/, bool enable) {
  return !enable || memoryAccessProblem().empty();
}

std::string LinuxPrivilege::memoryAccessProblem() {
  if (!crossMemoryCallsWork())
    return "Reading another process's memory is blocked on this system (process_vm_readv is "
           "not permitted), so no client can be attached.";
  int scope = 0; // no Yama: the classic rule, the same user may read
  std::ifstream file(ptraceScopePath_);
  if (file && !(file >> scope)) scope = 0;
  // Scope 3 holds even against CAP_SYS_PTRACE.
  if (scope < 3 && hasPtraceCapability(statusPath_)) return {};
  switch (scope) {
  case 0:
    return {};
  case 1:
    return "kernel.yama.ptrace_scope is 1, so only processes started by this program can be "
           "read: set it to 0 (sysctl kernel.yama.ptrace_scope=0) or give the program "
           "CAP_SYS_PTRACE (setcap cap_sys_ptrace=ep).";
  case 2:
    return "kernel.yama.ptrace_scope is 2, so only a program with CAP_SYS_PTRACE may read "
           "other processes: give it that capability (setcap cap_sys_ptrace=ep).";
  default:
    return "kernel.yama.ptrace_scope is " + std::to_string(scope) +
           ", so no process may read another until the system restarts with a lower scope.";
  }
}

} // namespace vandrel
