#pragma once
// Little-endian builder for message payloads, so each message reads like its byte table.
#include "client/ClientMemoryMap.h"

#include <cstdint>
#include <vector>

namespace vandrel {

class PayloadWriter {
public:
  PayloadWriter& u8(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    return *this;
  }
  PayloadWriter& u16(std::uint32_t value) { return u8(value).u8(value >> 8); }
  PayloadWriter& u32(std::uint32_t value) { return u16(value).u16(value >> 16); }
  PayloadWriter& position(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return u16(x).u16(y).u8(z);
  }
  // Opcodes are handed over as the wire opcode plus one.
  PayloadWriter& opcode(std::uint8_t wireOpcode) {
    return u8(static_cast<std::uint8_t>(wireOpcode + 1));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

namespace WireOpcode {
inline constexpr std::uint8_t Logout = 0x14;
inline constexpr std::uint8_t Move = 0x78;
inline constexpr std::uint8_t Use = 0x82;
inline constexpr std::uint8_t UseWith = 0x83;
inline constexpr std::uint8_t Say = 0x96;
inline constexpr std::uint8_t Attack = 0xA1;
inline constexpr std::uint8_t Cancel = 0xBE;
} // namespace WireOpcode

} // namespace vandrel
