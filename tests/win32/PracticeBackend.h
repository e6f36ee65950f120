#pragma once
// The Win32 backend with the practice folder's packet.dll in place of the program's own, as the
// vandrel.exe copy of the package's practice folder has it.
#include "PracticeClientProcess.h"
#include "platform/win32/Win32Platform.h"

namespace vandrel::test {

class PracticeBackend {
public:
  PracticeBackend() : packets_(PracticeClientProcess::PracticeFolder()) {}
  PracticeBackend(const PracticeBackend&) = delete;
  PracticeBackend& operator=(const PracticeBackend&) = delete;
  Platform& platform() { return platform_; }

private:
  Win32ProcessMemory memory_;
  Win32Windows windows_;
  Win32Input input_;
  Win32KeyState keys_;
  Win32PacketLibrary packets_;
  Win32Sound sound_;
  Win32Clock clock_;
  Win32Random random_;
  Win32Privilege privilege_;
  Platform platform_{memory_, windows_, input_,  keys_,     packets_,
                     sound_,  clock_,   random_, privilege_};
};

// The chooser's line for the practice client's window.
inline std::string ChooserLine(HWND window) {
  char line[64];
  std::snprintf(line, sizeof line, "$%08X Tibianic (practice)",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));
  return line;
}

} // namespace vandrel::test
