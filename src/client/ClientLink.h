#pragma once
// The chosen client window and the four memory primitives every other part reads and writes
// the client through. Each primitive looks up the client's process at the moment of use.
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

inline constexpr WindowHandle NoClient = 666;

class ClientLink {
public:
  explicit ClientLink(Platform& platform);

  WindowHandle ClientWindowHandle = NoClient;
  std::int32_t SelfIndex = 0;

  std::uint32_t ReadInt32(std::uint32_t address);
  std::string ReadText(std::uint32_t address);
  void WriteValue(std::uint32_t address, std::uint32_t value, std::int32_t size);
  void WriteText(std::uint32_t address, const std::string& text, std::int32_t size);

  // Process owning ClientWindowHandle now; 0 with no client or a vanished one.
  ProcessId ClientProcess();

  // The chooser's lines: "$" + 8 upper-case hex digits + " " + title, for titles containing
  // "Tibianic", in the order the windows come.
  std::vector<std::string> ClientListLines();
  // Takes the handle from the first 9 characters of a chooser line; false (and nothing
  // changed) when the line does not start with a handle.
  bool ChooseClientLine(const std::string& line);

  bool EnableDebugPrivilege(const std::string& privilegeName, bool enable);

  Platform& platform() { return platform_; }

private:
  Platform& platform_;
};

} // namespace vandrel
