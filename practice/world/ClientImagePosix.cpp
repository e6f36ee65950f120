// The client's ranges as anonymous mappings at their absolute addresses.
#include "ClientImage.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace vandrel::practice {

std::uint8_t* ClientImage::MapRegion(const Region& region, std::string& error) {
  void* wanted = reinterpret_cast<void*>(static_cast<std::uintptr_t>(region.base));
  // MAP_FIXED_NOREPLACE refuses a range already in use instead of replacing it. Kernels that don't
  // know the flag take the address as a mere hint, hence the comparison below.
  void* got = mmap(wanted, region.size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != MAP_FAILED && got == wanted) return static_cast<std::uint8_t*>(got);
  // Saved at once, because munmap may change errno.
  const int code = errno;
  if (got != MAP_FAILED) munmap(got, region.size);
  error = MappingError(region, got == MAP_FAILED ? std::strerror(code) : "placed elsewhere");
  return nullptr;
}

void ClientImage::UnmapRegion(Region& region) {
  munmap(region.memory, region.size);
  region.memory = nullptr;
}

} // namespace vandrel::practice
