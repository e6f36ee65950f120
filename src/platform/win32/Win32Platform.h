#pragma once
// The Win32 implementation of every platform interface, bundled for the bot.
#include "platform/Platform.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32PacketLibrary.h"
#include "platform/win32/Win32Privilege.h"
#include "platform/win32/Win32ProcessMemory.h"
#include "platform/win32/Win32Sound.h"
#include "platform/win32/Win32Windows.h"

#include <string>

namespace vandrel {

class Win32Platform {
public:
  Win32Platform();
  // With packet.dll taken from `packetFolder` instead of the program's own folder.
  explicit Win32Platform(std::string packetFolder);
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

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
  Platform platform_;
};

} // namespace vandrel
