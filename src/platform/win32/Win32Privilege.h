#pragma once
#include "platform/Platform.h"

namespace vandrel {

class Win32Privilege final : public Privilege {
public:
  // Enables (or disables) a privilege of this process's token on the NT family; true without
  // doing anything on the consumer family.
  bool enableDebugPrivilege(const std::string& name, bool enable) override;
  // A process below medium integrity (started from a sandbox) cannot open a normal client.
  std::string memoryAccessProblem() override;
};

} // namespace vandrel
