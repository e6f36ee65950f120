#pragma once
// Reads the game messages that reach the practice client through its packet library.
#include <cstdint>
#include <span>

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

// A frame is: length low byte, length high byte, wire opcode, rest of the message.
// The answer always has "name" ("attack", "use", "use_with", "move", "stop", "logout", "say",
// "unknown" or "malformed") and "raw" (the bytes as hexadecimal text); positions come as
// {"x","y","z"}, {"container","slot"} or {"equipment"}.
nlohmann::json DecodeFrame(std::span<const std::uint8_t> frame);

std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace vandrel::practice
