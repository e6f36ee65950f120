/*
 * Converts hotkey entries to text lines and back. FormatHotkeyLine pads key and item to fixed
 * widths, and ReadHotkeyLine relies on those widths when it steps from one field to the next. An
 * unreadable line is not thrown to the caller: conversion errors and range failures alike go
 * through Refuse, which returns nothing and passes on the reason.
 */
#include "features/HotkeyEntry.h"

#include "bot/Convert.h"
#include "bot/Errors.h"

namespace vandrel {
namespace {

constexpr std::uint32_t HighestVirtualKey = 0xFF;
constexpr std::uint32_t HighestItemId = 0xFFFF;

std::optional<HotkeyEntry> Refuse(std::string* why, std::string reason) {
  // Callers that do not want the reason pass null.
  if (why) *why = std::move(reason);
  return std::nullopt;
}

// The text before the first "|", empty when there is none.
std::string BeforeBar(const std::string& text) {
  const auto bar = text.find('|');
  return bar == std::string::npos ? std::string() : text.substr(0, bar);
}

std::string DropFirst(const std::string& text, std::size_t n) {
  // Text that is too short gives an empty result, where substr would throw for a start beyond the
  // end.
  return n >= text.size() ? std::string() : text.substr(n);
}

} // namespace

std::string FormatHotkeyLine(std::uint32_t key, std::uint32_t itemId, int type,
                             const std::string& comment) {
  return IntToHex(key, 3) + "|" + IntToHex(itemId, 4) + "|" + std::to_string(type) + " -" + comment;
}

std::optional<HotkeyEntry> ReadHotkeyLine(const std::string& line, std::string* why) {
  std::uint32_t key = 0;
  std::uint32_t item = 0;
  std::string rest = line;
  try {
    // "070|07D6|0 -Life Fluid" gives key 0x70; dropping four characters leaves "07D6|0 -Life
    // Fluid", item 2006; dropping five leaves "0 -Life Fluid". The steps are fixed, so "70|07D6|0
    // -x" loses its type digit and is refused below.
    key = HexToInt(BeforeBar(rest));
    rest = DropFirst(rest, 4);
    item = HexToInt(BeforeBar(rest));
    rest = DropFirst(rest, 5);
  } catch (const ConversionError& error) {
    return Refuse(why, error.what());
  }
  if (rest.empty() || rest[0] < '0' || rest[0] > '9')
    return Refuse(why, "the type after the item id is not a digit");
  // Both limits are checked before the narrowing casts, which would turn key 0x100 into 0.
  if (key > HighestVirtualKey) return Refuse(why, "the key code is above FF");
  if (item > HighestItemId) return Refuse(why, "the item id is above FFFF");
  HotkeyEntry entry;
  entry.key = static_cast<std::uint8_t>(key);
  entry.itemId = static_cast<std::uint16_t>(item);
  entry.type = rest[0] - '0';
  // The comment needs " -" right after the digit; any other ending is accepted and leaves it
  // empty.
  entry.comment = rest.size() >= 3 && rest.compare(1, 2, " -") == 0 ? rest.substr(3) : "";
  return entry;
}

} // namespace vandrel
