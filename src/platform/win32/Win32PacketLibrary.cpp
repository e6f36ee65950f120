#include "platform/win32/Win32PacketLibrary.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vandrel {
namespace {

bool isAbsoluteFolder(const std::string& folder) {
  const bool drive = folder.size() >= 2 && folder[1] == ':';
  const bool network = folder.rfind("\\\\", 0) == 0;
  return drive || network;
}

FARPROC findSendPacket(HMODULE module) {
  // Undecorated as the library exports it; the decorated __stdcall names as a fallback for
  // libraries built without a definition file.
  for (const char* name : {"SendPacket", "_SendPacket@16", "SendPacket@16"}) {
    if (FARPROC function = GetProcAddress(module, name)) {
      return function;
    }
  }
  return nullptr;
}

} // namespace

std::string Win32PacketLibrary::programFolder() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      std::string full(path.data(), length);
      const std::size_t separator = full.find_last_of("\\/");
      return separator == std::string::npos ? std::string{} : full.substr(0, separator);
    }
    path.resize(path.size() * 2); // truncated: try a larger buffer
  }
}

Win32PacketLibrary::Win32PacketLibrary() : Win32PacketLibrary(programFolder()) {}

Win32PacketLibrary::Win32PacketLibrary(std::string folder) : path_(folder + "\\" + FileName) {
  if (!isAbsoluteFolder(folder)) {
    // A relative path would be searched for; load nothing rather than a stranger's copy.
    problem_ = "\"" + folder + "\" is not a full path, so packet.dll is not loaded";
    return;
  }
  if (GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
    problem_ = path_ + " was not found";
    return;
  }
  // A full path is never looked up on the search path; the altered search order lets the
  // library's own dependencies come from its folder.
  HMODULE module = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    problem_ = path_ + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  FARPROC function = findSendPacket(module);
  if (function == nullptr) {
    problem_ = path_ + " has no SendPacket function";
    FreeLibrary(module);
    return;
  }
  module_ = module;
  sendPacket_ = reinterpret_cast<SendPacketFunction>(reinterpret_cast<void*>(function));
}

Win32PacketLibrary::~Win32PacketLibrary() {
  if (module_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(module_));
  }
}

void Win32PacketLibrary::sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                                    std::uint32_t arg4) {
  if (sendPacket_ != nullptr) {
    sendPacket_(pid, frame, arg3, arg4);
  }
}

} // namespace vandrel
