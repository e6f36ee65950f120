#pragma once
// One Xlib connection whose protocol errors are recorded instead of ending the program: a
// window that vanished between two calls is an everyday event for the bot.
#include <X11/Xlib.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vandrel {

class XConnection {
public:
  using Opener = std::function<Display*(const char* displayName)>;

  // Opens $DISPLAY; connected() is false when there is none. No $DISPLAY: nothing is tried.
  // A display whose server is not there: one attempt. A server that is there but turns the
  // connection away (busy): a few quick retries.
  XConnection();
  // The same with another way to open (tests count the attempts).
  explicit XConnection(const Opener& open);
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

  // Whether something accepts connections where the display name points (the local socket of
  // ":N" or "unix:N", TCP port 6000 + N of "localhost:N" or of a numeric address).
  static bool serverListens(const std::string& displayName);

private:
  Display* display_ = nullptr;
  Window root_ = 0;
};

} // namespace vandrel
