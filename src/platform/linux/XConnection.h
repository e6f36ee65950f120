#pragma once
// One Xlib connection whose protocol errors are recorded instead of ending the program: a
// window that vanished between two calls is an everyday event for the bot.
#include <X11/Xlib.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vandrel {

class XConnection {
public:
  // Opens $DISPLAY; connected() is false when there is none.
  XConnection();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool connected() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return root_; }
  Atom atom(const char* name);

  // Errors counted so far on this connection; compare before and after a call (after XSync).
  std::uint64_t errorCount() const;
  // XSync, then whether a protocol error arrived since `before`.
  bool failedSince(std::uint64_t before);

  // A property as raw items; nothing when the window or the property is missing or has
  // another type (AnyPropertyType accepts every type and reports it in actualType).
  struct Property {
    Atom type = 0;
    int format = 0;
    std::vector<unsigned char> bytes; // format 32 items are stored as longs, as Xlib gives them
    std::size_t items = 0;
  };
  std::optional<Property> property(Window window, Atom name, Atom type);
  std::optional<std::uint32_t> cardinal(Window window, Atom name);
  bool hasProperty(Window window, Atom name);

private:
  Display* display_ = nullptr;
  Window root_ = 0;
};

} // namespace vandrel
