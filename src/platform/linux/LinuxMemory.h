#pragma once
// Another process's memory through process_vm_readv/process_vm_writev.
#include "platform/Platform.h"

namespace vandrel {

class LinuxProcessMemory : public ProcessMemory {
public:
  LinuxProcessMemory();
  // A read that runs into an unmapped page returns 0, whatever lay before the hole.
  std::size_t read(ProcessId pid, std::uint32_t address, void* buffer, std::size_t size) override;
  // All or nothing for a range that is mapped or not; a write refused half-way (a read-only
  // page behind a writable one) reports false.
  bool write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) override;

private:
  std::size_t pageSize_;
};

} // namespace vandrel
