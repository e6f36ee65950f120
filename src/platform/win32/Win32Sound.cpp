#include "platform/win32/Win32Sound.h"

#include <windows.h>

#include <mmsystem.h>

namespace vandrel {

void Win32Sound::playAsync(const std::string& fileName) {
  // A new asynchronous sound replaces one still playing; without SND_NODEFAULT a missing or
  // unplayable file plays the system's default sound.
  constexpr DWORD Flags = SND_FILENAME | SND_ASYNC;
  static_assert(Flags == 0x20001);
  PlaySoundA(fileName.c_str(), nullptr, Flags);
}

} // namespace vandrel
