/*
 * Ties the bot to one client window and moves numbers and text in and out of that client's
 * process. A window is listed by ClientListLines, picked by ChooseClientLine and kept in
 * ClientWindowHandle; from then on each read or write asks ClientProcess for the owner again, so a
 * closed client is noticed at the next call. Without a process, reads give 0 or empty text and
 * writes do nothing, which lets callers go without checks of their own.
 */
#include "client/ClientLink.h"

#include "client/ClientMemoryMap.h"

#include <algorithm>
#include <cstdio>

namespace vandrel {

ClientLink::ClientLink(Platform& platform) : platform_(platform) {}

ProcessId ClientLink::ClientProcess() {
  // NoClient is a marker, not a handle, so it must not reach the window lookup.
  if (ClientWindowHandle == NoClient) return 0;
  return platform_.windows.processOf(ClientWindowHandle);
}

std::uint32_t ClientLink::ReadInt32(std::uint32_t address) {
  const ProcessId pid = ClientProcess();
  if (pid == 0) return 0;
  std::uint8_t bytes[4] = {};
  // A partial read counts as failed. Callers cannot tell this 0 from a 0 stored in the client.
  if (platform_.memory.read(pid, address, bytes, 4) != 4) return 0;
  // Lowest byte first: 04 7D 00 00 gives 0x7D04, or 32004. The top byte is cast to unsigned before
  // its shift because it would otherwise shift as a signed int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::string ClientLink::ReadText(std::uint32_t address) {
  const ProcessId pid = ClientProcess();
  if (pid == 0) return {};
  char buffer[ClientMemoryMap::TextReadSize];
  const std::size_t readable = platform_.memory.read(pid, address, buffer, sizeof buffer);
  // Only the bytes really read are searched, since the rest of the buffer is uninitialised. If
  // neither end mark occurs, all of them are kept.
  const char* end =
      std::find_if(buffer, buffer + readable, [](char c) { return c == '\x00' || c == '\x0F'; });
  return std::string(static_cast<const char*>(buffer), end);
}

void ClientLink::WriteValue(std::uint32_t address, std::uint32_t value, std::int32_t size) {
  // A size outside 1..4 is clamped into it: never more than the value's own four bytes.
  const std::int32_t count = std::clamp(size, 0, 4);
  const ProcessId pid = ClientProcess();
  if (pid == 0 || count == 0) return;
  // Lowest byte first, so a size below 4 writes the low part of the value and leaves the cell's
  // upper bytes as they were.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  platform_.memory.write(pid, address, bytes, static_cast<std::size_t>(count));
}

void ClientLink::WriteText(std::uint32_t address, const std::string& text, std::int32_t size) {
  // The text and its terminator are the most that can be written; a larger size is cut there.
  const auto available = static_cast<std::int64_t>(text.size()) + 1;
  // A size no longer than the text writes no terminator: "abc" with size 4 includes it, with size
  // 2 only "ab" goes out.
  const auto count = std::clamp<std::int64_t>(size, 0, available);
  const ProcessId pid = ClientProcess();
  if (pid == 0 || count == 0) return;
  platform_.memory.write(pid, address, text.c_str(), static_cast<std::size_t>(count));
}

std::vector<std::string> ClientLink::ClientListLines() {
  std::vector<std::string> lines;
  for (const auto& window : platform_.windows.topLevelWindows()) {
    // The cut comes before the search, so a match beyond the first 255 characters does not count.
    const std::string title = window.title.substr(0, 255);
    if (title.find("Tibianic") == std::string::npos) continue;
    char handle[16];
    std::snprintf(handle, sizeof handle, "$%08X", window.handle);
    lines.push_back(std::string(handle) + " " + title);
  }
  return lines;
}

bool ClientLink::ChooseClientLine(const std::string& line) {
  // Nine characters hold "$" and eight digits. Spaces are trimmed at both ends, so a shorter
  // handle followed by blanks still reads, while a space between digits is refused below.
  std::string head = line.substr(0, 9);
  while (!head.empty() && head.back() == ' ')
    head.pop_back();
  while (!head.empty() && head.front() == ' ')
    head.erase(head.begin());
  if (head.size() < 2 || head[0] != '$' || head.size() > 9) return false;
  std::uint32_t handle = 0;
  for (std::size_t i = 1; i < head.size(); ++i) {
    const char c = head[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return false;
    // At most eight digits arrive here, so the handle cannot overflow 32 bits. "$1A" goes 1, then
    // 1 * 16 + 10 = 26.
    handle = handle * 16 + static_cast<std::uint32_t>(digit);
  }
  // Stored only after every digit has passed, so a refused line keeps the earlier choice.
  ClientWindowHandle = handle;
  return true;
}

bool ClientLink::EnableDebugPrivilege(const std::string& privilegeName, bool enable) {
  return platform_.privilege.enableDebugPrivilege(privilegeName, enable);
}

} // namespace vandrel
