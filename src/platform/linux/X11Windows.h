#pragma once
// Top-level client windows of the X display: list, owner process, title, frame rectangle and
// the attention hint.
#include "platform/Platform.h"
#include "platform/linux/XConnection.h"

#include <cstdint>
#include <vector>

namespace vandrel {

class X11Windows : public Windows {
public:
  explicit X11Windows(XConnection& connection);

  std::vector<TopLevelWindow> topLevelWindows() override;
  // 0 as well for a process that does not run as the bot's own real user and group: any X
  // client can name any process in _NET_WM_PID, and no other user's memory is ours to touch.
  ProcessId processOf(WindowHandle window) override;
  void setTitle(WindowHandle window, const std::string& title) override;
  WindowRect outerRect(WindowHandle window) override;
  void flash(WindowHandle window) override;

  // How long a remembered window -> process answer is trusted before it is checked again
  // (the process's start time, and the destroy notices of the window).
  static constexpr std::int64_t RecheckMs = 50;

private:
  struct KnownWindow {
    WindowHandle window = 0;
    ProcessId pid = 0; // 0: no process behind the window (gone, or no _NET_WM_PID)
    std::uint64_t startTime = 0;
    std::int64_t checkedAtMs = 0;
  };

  bool ours(ProcessId pid) const;
  KnownWindow* find(WindowHandle window);
  KnownWindow& lookUp(WindowHandle window, std::int64_t nowMs);
  void readDestroyNotices();
  Window clientWindowOf(Window topLevel);
  std::string titleOf(Window window);

  XConnection& x_;
  std::uint32_t realUser_, realGroup_;
  Atom wmState_, wmName_, netWmName_, netWmPid_, utf8String_, netFrameExtents_, netWmState_,
      netWmStateDemandsAttention_;
  std::vector<KnownWindow> known_;
  std::size_t lastHit_ = 0;
};

} // namespace vandrel
