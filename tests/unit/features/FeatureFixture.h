#pragma once
// A bot over the fakes with a player standing at (1000, 2000, 7), and helpers to read what was
// sent, as wire opcodes and frames.
#include "BotFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vandrel::fakes {

inline constexpr std::uint32_t PlayerId = 0x10000000;

struct FeatureFixture : ::testing::Test, BotFixture {
  FeatureFixture() { client.setPlayer(1000, 2000, 7, PlayerId); }

  // Frame bytes after the two length bytes: the wire message.
  std::vector<std::vector<std::uint8_t>> messages() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& frame : frames())
      out.emplace_back(frame.begin() + 2, frame.end());
    return out;
  }
  int countOpcode(std::uint8_t opcode) const {
    int n = 0;
    for (const auto& m : messages())
      n += !m.empty() && m[0] == opcode;
    return n;
  }
  void clearSent() { fake.packets.frames.clear(); }
};

inline constexpr std::uint8_t LogoutOpcode = 0x14;
inline constexpr std::uint8_t UseWithOpcode = 0x83;
inline constexpr std::uint8_t UseOpcode = 0x82;
inline constexpr std::uint8_t MoveOpcode = 0x78;
inline constexpr std::uint8_t CancelOpcode = 0xBE;

// 16-bit little-endian field at a byte offset of a message.
inline std::uint32_t U16At(const std::vector<std::uint8_t>& m, std::size_t at) {
  return m[at] | (m[at + 1] << 8);
}

} // namespace vandrel::fakes
