#pragma once
// One line of the hotkey list: key and item in fixed-width hexadecimal, the use type and a
// comment, e.g. "070|07D6|0 -Life Fluid".
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

enum class HotkeyUse : int { OnYourself = 0, OnTarget = 1 };

struct HotkeyEntry {
  std::uint8_t key = 0;     // Windows virtual-key code
  std::uint16_t itemId = 0; // game item id
  int type = 0;             // 0 on yourself, 1 on target; other digits do nothing
  std::string comment;
};

// The line for an entry; key at least 3 and item at least 4 upper-case hexadecimal digits.
std::string FormatHotkeyLine(std::uint32_t key, std::uint32_t itemId, int type,
                             const std::string& comment);

// Reads a line the way the polling does: the text before the first "|" as the key, then the
// text before the next "|" as the item, then one decimal digit as the type. Returns nothing,
// with the reason in `why` when given, for a line that does not read as an entry.
std::optional<HotkeyEntry> ReadHotkeyLine(const std::string& line, std::string* why = nullptr);

} // namespace vandrel
