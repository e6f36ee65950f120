#pragma once
// Reads the game messages that reach the practice client through its packet library.
#include "Items.h"
#include "Scenario.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace vandrel::practice {

namespace Opcodes {
inline constexpr std::uint8_t Logout = 0x14;
inline constexpr std::uint8_t Move = 0x78;
inline constexpr std::uint8_t Use = 0x82;
inline constexpr std::uint8_t UseWith = 0x83;
inline constexpr std::uint8_t Say = 0x96;
inline constexpr std::uint8_t Attack = 0xA1;
inline constexpr std::uint8_t Stop = 0xBE;
} // namespace Opcodes

// Where a message finds an item: x 0xFFFF means a container slot (y 0x40 + container, z the
// slot) or an equipment slot (y its number); otherwise a square of the map.
struct ItemPlace {
  enum Kind { InContainer, InSlot, OnMap } kind = OnMap;
  int container = 0, slot = 0, equipment = 0;
  Position map;
};

struct AttackMessage {
  std::uint32_t id = 0;
};
struct UseMessage {
  ItemPlace from;
  ItemId item = 0;
  int stack = 0;
  int index = 0; // the container number it opens as
};
struct UseWithMessage {
  ItemPlace from;
  ItemId item = 0;
  int stack = 0;
  ItemPlace to;
  std::uint32_t target = 0; // the thing used on
  int targetStack = 0;
};
struct MoveMessage {
  ItemPlace from;
  ItemId item = 0;
  int stack = 0;
  ItemPlace to;
  int count = 0;
};
struct StopMessage {};
struct LogoutMessage {};
struct SayMessage {
  int type = 0;
  std::string text;
};
struct UnknownMessage {};
struct MalformedMessage {
  std::string error;
};

using Message = std::variant<AttackMessage, UseMessage, UseWithMessage, MoveMessage, StopMessage,
                             LogoutMessage, SayMessage, UnknownMessage, MalformedMessage>;

// A frame is: length low byte, length high byte, wire opcode, rest of the message.
struct Frame {
  Message message;
  std::optional<std::uint8_t> opcode; // none when the frame is too short to have one
  std::string raw;                    // the bytes as hexadecimal text
};
Frame DecodeFrame(std::span<const std::uint8_t> bytes);

// For the event log: "name" ("attack", "use", "use_with", "move", "stop", "logout", "say",
// "unknown" or "malformed"), "opcode", "raw" and the fields; positions come as {"x","y","z"},
// {"container","slot"} or {"equipment"}.
nlohmann::json FrameJson(const Frame& frame);

std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace vandrel::practice
