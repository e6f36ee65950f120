/*
 * Switches a named privilege of this process's token on or off, and tells when the process's
 * integrity level is too low to open the client. Each entry point opens the token with just the
 * access it uses and closes it again before returning, so the two share no state and can be called
 * in either order.
 */
#include "platform/win32/Win32Privilege.h"

#include <windows.h>

#include <vector>

namespace vandrel {
namespace {

bool adjustPrivilege(HANDLE token, const std::string& name, bool enable) {
  LUID id{};
  if (!LookupPrivilegeValueA(nullptr, name.c_str(), &id)) {
    return false;
  }
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Luid = id;
  wanted.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  TOKEN_PRIVILEGES previous{};
  DWORD previousSize = 0;
  return AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous, &previous, &previousSize) !=
         FALSE;
}

} // namespace

bool Win32Privilege::enableDebugPrivilege(const std::string& name, bool enable) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    return true;
  }
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    return false;
  }
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  const bool adjusted = adjustPrivilege(token, name, enable);
  CloseHandle(token);
  return adjusted;
}

std::string Win32Privilege::memoryAccessProblem() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  DWORD size = 0;
  // The first call has no buffer and only reports the size needed. If that size stays 0 or the
  // second call fails, level keeps its medium default and no problem is reported.
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  DWORD level = SECURITY_MANDATORY_MEDIUM_RID;
  if (size > 0 &&
      GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size) != FALSE) {
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    // The integrity level is the last sub-authority of the label's SID, hence index count - 1; a
    // SID with one sub-authority is read at index 0.
    const DWORD count = *GetSidSubAuthorityCount(label->Label.Sid);
    level = *GetSidSubAuthority(label->Label.Sid, count - 1);
  }
  CloseHandle(token);
  if (level < SECURITY_MANDATORY_MEDIUM_RID) {
    return "Vandrel runs with low integrity and cannot open the client; start it normally.";
  }
  return {};
}

} // namespace vandrel
