// The client's ranges under Windows. The fixed client ranges must already belong to the
// program's own image (the practice client links a zero-filled area there, as the client's
// data lies there); the low player block and tile ring pages are allocated at their addresses.
#include "ClientImage.h"

#include <windows.h>

namespace vandrel::practice {

namespace {

bool Writable(DWORD protection) {
  return (protection & (PAGE_READWRITE | PAGE_WRITECOPY)) != 0 && (protection & PAGE_GUARD) == 0;
}

// Whether [begin, end) is committed, writable memory of a loaded image.
bool InsideImage(std::uintptr_t begin, std::uintptr_t end) {
  for (std::uintptr_t at = begin; at < end;) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) != sizeof info) return false;
    if (info.Type != MEM_IMAGE || info.State != MEM_COMMIT || !Writable(info.Protect)) return false;
    at = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

std::string Reason(DWORD code) {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                 sizeof text, nullptr);
  std::string reason(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

} // namespace

std::uint8_t* ClientImage::MapRegion(const Region& region, std::string& error) {
  const auto begin = static_cast<std::uintptr_t>(region.base);
  void* wanted = reinterpret_cast<void*>(begin);
  if (InsideImage(begin, begin + region.size)) return static_cast<std::uint8_t*>(wanted);
  void* got = VirtualAlloc(wanted, region.size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (got == wanted) return static_cast<std::uint8_t*>(got);
  const DWORD code = GetLastError();
  if (got != nullptr) VirtualFree(got, 0, MEM_RELEASE);
  error = MappingError(region, got == nullptr ? Reason(code) : "placed elsewhere");
  return nullptr;
}

void ClientImage::UnmapRegion(Region& region) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(region.memory, &info, sizeof info);
  if (info.Type == MEM_IMAGE) {
    // Part of our own image cannot be freed: closed to every access, it reads as unmapped.
    DWORD old = 0;
    VirtualProtect(region.memory, region.size, PAGE_NOACCESS, &old);
  } else {
    VirtualFree(region.memory, 0, MEM_RELEASE);
  }
  region.memory = nullptr;
}

} // namespace vandrel::practice
