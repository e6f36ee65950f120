#pragma once
#include "platform/Platform.h"

namespace vandrel {

// Opens the process for each access and closes it again, so a client that exits or another
// client chosen in between is seen at the very next access.
class Win32ProcessMemory final : public ProcessMemory {
public:
  std::size_t read(ProcessId pid, std::uint32_t address, void* buffer, std::size_t size) override;
  bool write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) override;
};

} // namespace vandrel
