#include "platform/linux/XConnection.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace vandrel {
namespace {

constexpr int OpenAttempts = 8;

// Xlib has one error handler per process. Ours counts the errors of our own connections and
// hands every other connection's errors to the handler that was there before.
struct ErrorRegistry {
  std::mutex mutex;
  std::vector<std::pair<Display*, std::uint64_t>> counts;
  XErrorHandler previous = nullptr;
  bool installed = false;
};

ErrorRegistry& registry() {
  static ErrorRegistry instance;
  return instance;
}

int recordError(Display* display, XErrorEvent* event) {
  ErrorRegistry& errors = registry();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(errors.mutex);
    for (auto& [known, count] : errors.counts) {
      if (known == display) {
        ++count;
        return 0;
      }
    }
    previous = errors.previous;
  }
  return previous != nullptr ? previous(display, event) : 0;
}

void registerDisplay(Display* display) {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  errors.counts.emplace_back(display, 0);
  if (!errors.installed) {
    errors.previous = XSetErrorHandler(recordError);
    errors.installed = true;
  }
}

void unregisterDisplay(Display* display) {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  std::erase_if(errors.counts, [display](const auto& entry) { return entry.first == display; });
}

} // namespace

XConnection::XConnection() {
  // A busy X server may turn a connection away for a moment (EAGAIN, reset): a few quick
  // retries before giving up.
  for (int attempt = 0; attempt < OpenAttempts && display_ == nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    display_ = XOpenDisplay(nullptr);
  }
  if (display_ == nullptr) return;
  registerDisplay(display_);
  root_ = DefaultRootWindow(display_);
}

XConnection::~XConnection() {
  if (display_ == nullptr) return;
  XCloseDisplay(display_);
  unregisterDisplay(display_);
}

Atom XConnection::atom(const char* name) {
  return display_ != nullptr ? XInternAtom(display_, name, False) : 0;
}

std::uint64_t XConnection::errorCount() const {
  ErrorRegistry& errors = registry();
  std::lock_guard lock(errors.mutex);
  for (const auto& [known, count] : errors.counts)
    if (known == display_) return count;
  return 0;
}

bool XConnection::failedSince(std::uint64_t before) {
  if (display_ == nullptr) return true;
  XSync(display_, False);
  return errorCount() != before;
}

std::optional<XConnection::Property> XConnection::property(Window window, Atom name, Atom type) {
  if (display_ == nullptr || window == 0) return std::nullopt;
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // 1024 longs cover every property we read (titles are cut at 255 bytes anyway).
  const int status = XGetWindowProperty(display_, window, name, 0, 1024, False, type, &actualType,
                                        &actualFormat, &items, &remaining, &data);
  if (status != Success || actualType == 0) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  Property result;
  result.type = actualType;
  result.format = actualFormat;
  result.items = items;
  if (data != nullptr) {
    const std::size_t itemSize = actualFormat == 32   ? sizeof(long)
                                 : actualFormat == 16 ? sizeof(short)
                                                      : 1;
    result.bytes.assign(data, data + items * itemSize);
    XFree(data);
  }
  if (type != AnyPropertyType && actualType != type) return std::nullopt;
  return result;
}

std::optional<std::uint32_t> XConnection::cardinal(Window window, Atom name) {
  const auto value = property(window, name, XA_CARDINAL);
  if (!value || value->format != 32 || value->items < 1) return std::nullopt;
  long first = 0;
  std::memcpy(&first, value->bytes.data(), sizeof(first));
  return static_cast<std::uint32_t>(first);
}

bool XConnection::hasProperty(Window window, Atom name) {
  return property(window, name, AnyPropertyType).has_value();
}

} // namespace vandrel
