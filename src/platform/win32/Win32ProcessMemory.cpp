#include "platform/win32/Win32ProcessMemory.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace vandrel {
namespace {

constexpr std::uint64_t AddressSpaceEnd = 0x100000000ULL; // client addresses are 32-bit

const void* remote(std::uint64_t address) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
}

std::size_t clampToAddressSpace(std::uint32_t address, std::size_t size) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(size, AddressSpaceEnd - address));
}

// ReadProcessMemory refuses a read that touches an unreadable page as a whole; go page by
// page to find how much of the start was readable.
std::size_t readablePrefix(HANDLE process, std::uint32_t address, unsigned char* buffer,
                           std::size_t size) {
  constexpr std::uint64_t PageSize = 4096;
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = std::uint64_t{address} + done;
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - done, PageSize - at % PageSize));
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, remote(at), buffer + done, chunk, &got) || got != chunk) {
      break;
    }
    done += chunk;
  }
  return done;
}

} // namespace

std::size_t Win32ProcessMemory::read(ProcessId pid, std::uint32_t address, void* buffer,
                                     std::size_t size) {
  size = clampToAddressSpace(address, size);
  if (pid == 0 || size == 0) {
    return 0;
  }
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (process == nullptr) {
    return 0;
  }
  SIZE_T got = 0;
  std::size_t result = size;
  if (!ReadProcessMemory(process, remote(address), buffer, size, &got) || got != size) {
    result = readablePrefix(process, address, static_cast<unsigned char*>(buffer), size);
  }
  CloseHandle(process);
  return result;
}

bool Win32ProcessMemory::write(ProcessId pid, std::uint32_t address, const void* data,
                               std::size_t size) {
  if (pid == 0 || size > clampToAddressSpace(address, size)) {
    return false;
  }
  if (size == 0) {
    return true;
  }
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (process == nullptr) {
    return false;
  }
  SIZE_T written = 0;
  const BOOL ok =
      WriteProcessMemory(process, const_cast<void*>(remote(address)), data, size, &written);
  CloseHandle(process);
  return ok && written == size;
}

} // namespace vandrel
