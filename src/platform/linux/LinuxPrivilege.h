#pragma once
// Whether this process may read other processes' memory: Yama's ptrace scope, CAP_SYS_PTRACE
// and whether process_vm_readv is allowed at all.
#include "platform/Platform.h"

#include <string>

namespace vandrel {

class LinuxPrivilege : public Privilege {
public:
  LinuxPrivilege();
  // For tests: where the ptrace scope and the process status are read from.
  LinuxPrivilege(std::string ptraceScopePath, std::string statusPath);

  // The name is not looked at: the only right that matters here is reading other processes.
  // Disabling always succeeds; enabling answers whether reading others works here.
  bool enableDebugPrivilege(const std::string& name, bool enable) override;
  std::string memoryAccessProblem() override;

private:
  std::string ptraceScopePath_;
  std::string statusPath_;
};

} // namespace vandrel
