#pragma once
#include "platform/Platform.h"

namespace vandrel {

class Win32Windows final : public Windows {
public:
  // The children of the desktop window in the order FindWindowExA gives them.
  std::vector<TopLevelWindow> topLevelWindows() override;
  ProcessId processOf(WindowHandle window) override;
  void setTitle(WindowHandle window, const std::string& title) override;
  WindowRect outerRect(WindowHandle window) override;
  void flash(WindowHandle window) override;
};

} // namespace vandrel
