#include "platform/linux/X11Windows.h"

#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/TitleText.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace vandrel {
namespace {

constexpr std::size_t MaxTitleLength = 255;
// How deep below a root child the client window of a window-manager frame may sit.
constexpr int MaxFrameDepth = 3;
// Remembered windows beyond this are forgotten all at once; the bot uses one or two.
constexpr std::size_t MaxKnownWindows = 64;

// The coarse clock is read from the vDSO in a few nanoseconds; millisecond steps are plenty
// for a recheck every few tens of milliseconds.
std::int64_t coarseNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string textOf(const XConnection::Property& property) {
  if (property.format != 8) return {};
  std::string text(property.bytes.begin(), property.bytes.end());
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

std::vector<Window> childrenOf(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
    result.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return result;
}

} // namespace

X11Windows::X11Windows(XConnection& connection)
    : x_(connection), realUser_(getuid()), realGroup_(getgid()) {
  wmState_ = x_.atom("WM_STATE");
  wmName_ = XA_WM_NAME;
  netWmName_ = x_.atom("_NET_WM_NAME");
  netWmPid_ = x_.atom("_NET_WM_PID");
  utf8String_ = x_.atom("UTF8_STRING");
  netFrameExtents_ = x_.atom("_NET_FRAME_EXTENTS");
  netWmState_ = x_.atom("_NET_WM_STATE");
  netWmStateDemandsAttention_ = x_.atom("_NET_WM_STATE_DEMANDS_ATTENTION");
}

// ---- the window list ----

Window X11Windows::clientWindowOf(Window topLevel) {
  // Under a window manager the root's children are frames and the client below carries
  // WM_STATE; without one (Xvfb) the clients are the root's children themselves.
  if (x_.hasProperty(topLevel, wmState_)) return topLevel;
  std::vector<Window> level{topLevel};
  for (int depth = 0; depth < MaxFrameDepth && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (const Window window : level) {
      for (const Window child : childrenOf(x_.display(), window)) {
        if (x_.hasProperty(child, wmState_)) return child;
        next.push_back(child);
      }
    }
    level = std::move(next);
  }
  if (x_.hasProperty(topLevel, netWmName_) || x_.hasProperty(topLevel, wmName_)) return topLevel;
  return 0;
}

std::string X11Windows::titleOf(Window window) {
  std::string title;
  if (const auto utf8 = x_.property(window, netWmName_, utf8String_)) {
    title = utf8ToLatin1(textOf(*utf8));
  } else if (const auto name = x_.property(window, wmName_, AnyPropertyType)) {
    title = name->type == utf8String_ ? utf8ToLatin1(textOf(*name)) : textOf(*name);
  }
  if (title.size() > MaxTitleLength) title.resize(MaxTitleLength);
  return title;
}

std::vector<TopLevelWindow> X11Windows::topLevelWindows() {
  std::vector<TopLevelWindow> windows;
  if (!x_.connected()) return windows;
  // Windows that vanish during the walk only fail their own requests; the errors are counted
  // by the connection and the walk goes on.
  for (const Window topLevel : childrenOf(x_.display(), x_.root())) {
    const Window client = clientWindowOf(topLevel);
    if (client == 0) continue;
    windows.push_back({static_cast<WindowHandle>(client), titleOf(client)});
  }
  return windows;
}

// ---- window -> process ----

X11Windows::KnownWindow* X11Windows::find(WindowHandle window) {
  if (lastHit_ < known_.size() && known_[lastHit_].window == window) return &known_[lastHit_];
  for (std::size_t i = 0; i < known_.size(); ++i) {
    if (known_[i].window == window) {
      lastHit_ = i;
      return &known_[i];
    }
  }
  return nullptr;
}

void X11Windows::readDestroyNotices() {
  Display* display = x_.display();
  // Non-blocking: reads what the server has sent, never waits for more.
  while (XEventsQueued(display, QueuedAfterReading) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != DestroyNotify) continue;
    const auto gone = static_cast<WindowHandle>(event.xdestroywindow.window);
    std::erase_if(known_, [gone](const KnownWindow& known) { return known.window == gone; });
  }
}

bool X11Windows::ours(ProcessId pid) const {
  return runsAs(pid, realUser_, realGroup_);
}

X11Windows::KnownWindow& X11Windows::lookUp(WindowHandle window, std::int64_t nowMs) {
  KnownWindow fresh;
  fresh.window = window;
  fresh.checkedAtMs = nowMs;
  // Ask for the destroy notice before reading the pid: if the read succeeds the window still
  // existed after the request, so its destruction will be reported.
  XSelectInput(x_.display(), window, StructureNotifyMask);
  if (const auto pid = x_.cardinal(window, netWmPid_)) {
    const auto started = processStartTime(*pid);
    if (started && ours(*pid)) {
      fresh.pid = *pid;
      fresh.startTime = *started;
    }
  }
  if (known_.size() >= MaxKnownWindows) known_.clear();
  std::erase_if(known_, [window](const KnownWindow& known) { return known.window == window; });
  known_.push_back(fresh);
  lastHit_ = known_.size() - 1;
  return known_.back();
}

ProcessId X11Windows::processOf(WindowHandle window) {
  if (!x_.connected() || window == 0) return 0;
  const std::int64_t nowMs = coarseNowMs();
  KnownWindow* known = find(window);
  if (known != nullptr && nowMs - known->checkedAtMs < RecheckMs) return known->pid;

  // Time for a check: a destroyed window, an exited process or a pid taken over by another
  // process all send us back to the window's property.
  readDestroyNotices();
  known = find(window);
  if (known != nullptr && known->pid != 0 && processStartTime(known->pid) == known->startTime &&
      ours(known->pid)) {
    known->checkedAtMs = nowMs;
    return known->pid;
  }
  return lookUp(window, nowMs).pid;
}

// ---- title, rectangle, attention ----

void X11Windows::setTitle(WindowHandle window, const std::string& title) {
  if (!x_.connected() || window == 0) return;
  Display* display = x_.display();
  const std::string utf8 = latin1ToUtf8(title);
  XChangeProperty(display, window, wmName_, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XChangeProperty(display, window, netWmName_, utf8String_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XSync(display, False);
}

WindowRect X11Windows::outerRect(WindowHandle window) {
  if (!x_.connected() || window == 0) return {};
  Display* display = x_.display();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XTranslateCoordinates(display, window, x_.root(), 0, 0, &x, &y, &child) == 0) return {};
  const int border = attributes.border_width;
  WindowRect rect{x - border, y - border, x + attributes.width + border,
                  y + attributes.height + border};
  // The frame the window manager drew around the client, as it announces it.
  if (const auto extents = x_.property(window, netFrameExtents_, XA_CARDINAL);
      extents && extents->format == 32 && extents->items >= 4) {
    long value[4];
    std::memcpy(value, extents->bytes.data(), sizeof(value));
    rect.left -= static_cast<std::int32_t>(value[0]);
    rect.right += static_cast<std::int32_t>(value[1]);
    rect.top -= static_cast<std::int32_t>(value[2]);
    rect.bottom += static_cast<std::int32_t>(value[3]);
  }
  return rect;
}

void X11Windows::flash(WindowHandle window) {
  if (!x_.connected() || window == 0) return;
  Display* display = x_.display();
  const std::uint64_t before = x_.errorCount();
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints urgent{};
  if (hints != nullptr) {
    urgent = *hints;
    XFree(hints);
  }
  urgent.flags |= XUrgencyHint;
  XSetWMHints(display, window, &urgent);
  if (x_.failedSince(before)) return; // the window is gone

  if (x_.hasProperty(window, wmState_)) {
    // A managed window: the window manager owns _NET_WM_STATE and is asked to change it.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = netWmState_;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    message.xclient.data.l[1] = static_cast<long>(netWmStateDemandsAttention_);
    message.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(display, x_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
  } else {
    // No window manager looks after it: the state is set on the window directly.
    const auto state = x_.property(window, netWmState_, XA_ATOM);
    bool present = false;
    if (state && state->format == 32) {
      for (std::size_t i = 0; i < state->items; ++i) {
        long item = 0;
        std::memcpy(&item, state->bytes.data() + i * sizeof(long), sizeof(long));
        present = present || static_cast<Atom>(item) == netWmStateDemandsAttention_;
      }
    }
    if (!present) {
      const long item = static_cast<long>(netWmStateDemandsAttention_);
      XChangeProperty(display, window, netWmState_, XA_ATOM, 32, PropModeAppend,
                      reinterpret_cast<const unsigned char*>(&item), 1);
    }
  }
  XSync(display, False);
}

} // namespace vandrel
