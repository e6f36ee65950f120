#pragma once
// What the X tests share: a display of their own to look at what the backend did.
// GoogleTest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace vandrel::test {

inline bool hasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != 0;
}

#define VANDREL_REQUIRE_DISPLAY()                                                                  \
  if (!::vandrel::test::hasDisplay()) GTEST_SKIP() << "no X display ($DISPLAY is not set)"

// Polls until the condition holds or the timeout passes.
// A loaded X server sometimes turns a connection away for a moment.
inline Display* openDisplay() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * (attempt + 1)));
  }
  return nullptr;
}

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class OwnDisplay {
public:
  OwnDisplay() : display_(openDisplay()) {}
  ~OwnDisplay() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  Display* get() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  std::string textProperty(Window window, const char* name) const {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 256, False,
                           AnyPropertyType, &type, &format, &items, &rest, &data) == Success &&
        data != nullptr && format == 8)
      text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr) XFree(data);
    return text;
  }

private:
  Display* display_;
};

} // namespace vandrel::test
