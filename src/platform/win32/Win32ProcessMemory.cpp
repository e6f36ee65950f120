/*
 * Copies bytes between this process and the 32-bit address space of another, reporting success
 * only when the full size was transferred. Both directions check the range before opening the
 * process, and close the handle before judging the outcome, so no handle outlives a call.
 */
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

// Gives the smaller of size and the bytes left up to the end of the address space. At 0xFFFFFFF0
// there are 16 left, so a request for 32 yields 16 and the callers, seeing 32 > 16, refuse it
// whole.
std::size_t clampToAddressSpace(std::uint32_t address, std::size_t size) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(size, AddressSpaceEnd - address));
}

} // namespace

std::size_t Win32ProcessMemory::read(ProcessId pid, std::uint32_t address, void* buffer,
                                     std::size_t size) {
  if (pid == 0 || size == 0 || size > clampToAddressSpace(address, size)) {
    return 0; // nothing lies past the 32-bit address space
  }
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (process == nullptr) {
    return 0;
  }
  // ReadProcessMemory refuses a read that touches an unreadable page as a whole; so do we.
  SIZE_T got = 0;
  const BOOL ok = ReadProcessMemory(process, remote(address), buffer, size, &got);
  CloseHandle(process);
  return ok && got == size ? size : 0;
}

bool Win32ProcessMemory::write(ProcessId pid, std::uint32_t address, const void* data,
                               std::size_t size) {
  if (pid == 0 || size > clampToAddressSpace(address, size)) {
    return false;
  }
  // An empty write succeeds without opening the process, whereas an empty read returns 0, the same
  // as a failed one.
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
