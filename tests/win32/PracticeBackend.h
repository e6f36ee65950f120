#pragma once
// The Win32 backend with the practice folder's packet.dll in place of the program's own, as the
// vandrel.exe copy of the package's practice folder has it.
#include "PracticeClientProcess.h"
#include "platform/win32/Win32Platform.h"

namespace vandrel::test {

class PracticeBackend : public Win32Platform {
public:
  PracticeBackend() : Win32Platform(PracticeClientProcess::PracticeFolder()) {}
};

// The chooser's line for the practice client's window.
inline std::string ChooserLine(HWND window) {
  char line[64];
  std::snprintf(line, sizeof line, "$%08X Tibianic (practice)",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));
  return line;
}

} // namespace vandrel::test
