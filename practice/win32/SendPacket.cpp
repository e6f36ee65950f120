// packet.dll of the practice folder: hands a framed game message to the practice client that
// runs with the given process id, over that client's packet pipe.
#include "PipeNames.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {
// A busy client may keep the caller waiting a moment, never longer.
constexpr ULONGLONG PatienceMs = 250;
} // namespace

extern "C" __declspec(dllexport) std::uint32_t
    __stdcall SendPacket(std::uint32_t pid, const std::uint8_t* frame, std::uint32_t /*arg3*/,
                         std::uint32_t /*arg4*/) {
  if (frame == nullptr || pid == 0) return 0;
  const std::uint32_t length = frame[0] | (static_cast<std::uint32_t>(frame[1]) << 8);
  const DWORD size = std::min(length + 2, vandrel::practice::MaxFrameSize);
  const std::string name = vandrel::practice::PacketPipeName(pid);
  const ULONGLONG deadline = GetTickCount64() + PatienceMs;
  for (;;) {
    HANDLE pipe = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      const bool sent = WriteFile(pipe, frame, size, &written, nullptr) && written == size;
      CloseHandle(pipe);
      return sent ? 1 : 0;
    }
    // No such client: give up at once. A client busy with another sender: wait our turn.
    if (GetLastError() != ERROR_PIPE_BUSY) return 0;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return 0;
    WaitNamedPipeA(name.c_str(), static_cast<DWORD>(deadline - now));
  }
}
