// vandrel.exe: the Win32 platform services, the native main window over them, and the message
// loop. No Qt: only the system's own libraries and, at run time, packet.dll.
#include "platform/win32/Win32Platform.h"
#include "win32ui/MainFrame.h"

#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vandrel::Win32Platform native;
  vandrel::win32ui::MainFrame window(native.platform());
  const int code = window.run();
  // Nothing is saved at exit; end without tearing the window's objects down.
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}
