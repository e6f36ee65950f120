#include "platform/linux/LinuxMemory.h"

#include <algorithm>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace vandrel {
namespace {

// One remote piece per page: the kernel stops a transfer only between pieces, so a transfer
// that meets an unmapped page stops exactly there and reports how far it came.
constexpr std::size_t PiecesPerCall = 64;

struct RemotePieces {
  iovec pieces[PiecesPerCall];
  std::size_t count = 0;
  std::size_t bytes = 0;
};

RemotePieces splitAtPages(std::uintptr_t address, std::size_t size, std::size_t pageSize) {
  RemotePieces remote;
  while (size > 0 && remote.count < PiecesPerCall) {
    const std::size_t toPageEnd = pageSize - (address % pageSize);
    const std::size_t piece = std::min(size, toPageEnd);
    remote.pieces[remote.count++] = {reinterpret_cast<void*>(address), piece};
    remote.bytes += piece;
    address += piece;
    size -= piece;
  }
  return remote;
}

} // namespace

LinuxProcessMemory::LinuxProcessMemory() {
  const long page = sysconf(_SC_PAGESIZE);
  pageSize_ = page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::size_t LinuxProcessMemory::read(ProcessId pid, std::uint32_t address, void* buffer,
                                     std::size_t size) {
  if (pid == 0 || buffer == nullptr) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    RemotePieces remote = splitAtPages(address + done, size - done, pageSize_);
    iovec local{out + done, remote.bytes};
    const ssize_t got =
        process_vm_readv(static_cast<pid_t>(pid), &local, 1, remote.pieces, remote.count, 0);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < remote.bytes) break;
  }
  // The start of a text before a hole is not the text: a refused read yields nothing.
  return done == size ? size : 0;
}

bool LinuxProcessMemory::write(ProcessId pid, std::uint32_t address, const void* data,
                               std::size_t size) {
  if (pid == 0 || data == nullptr) return false;
  if (size == 0) return true;
  // A range over several pages is read first, so a write into a partly unmapped range leaves
  // the client untouched instead of changing the bytes before the hole.
  const bool spansPages = (address % pageSize_) + size > pageSize_;
  if (spansPages) {
    std::vector<std::uint8_t> probe(size);
    if (read(pid, address, probe.data(), size) != size) return false;
  }
  std::size_t done = 0;
  const auto* in = static_cast<const std::uint8_t*>(data);
  while (done < size) {
    RemotePieces remote = splitAtPages(address + done, size - done, pageSize_);
    iovec local{const_cast<std::uint8_t*>(in + done), remote.bytes};
    const ssize_t put =
        process_vm_writev(static_cast<pid_t>(pid), &local, 1, remote.pieces, remote.count, 0);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
    if (static_cast<std::size_t>(put) < remote.bytes) return false;
  }
  return true;
}

} // namespace vandrel
