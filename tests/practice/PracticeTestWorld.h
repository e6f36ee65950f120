#pragma once
// A small world for the practice client's own tests, and frames built the way the bot builds
// them (length, 0, wire opcode, rest).
#include "world/Scenario.h"
#include "world/World.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vandrel::practice::testing {

//   x: 100 ... 109                    floor 7:  L ladder (103,103), R rope spot (105,104),
//                                               H hole (107,104), G grate (104,105)
inline const char* const TestScenario = R"(name test cave
seed 3
floor 6 100 100
##########
#........#
#........#
#........#
#........#
#........#
##########
end
floor 7 100 100
##########
#........#
#.####...#
#.#L.#...#
#....R.H.#
#...G....#
##########
end
floor 8 100 100
##########
#........#
#........#
#........#
#........#
#........#
##########
end
player "Tester" x=101 y=101 z=7 hp=100 maxhp=150 mp=10 maxmp=200 cap=300 index=5 damage=30-30
container 0 Backpack id=1988 volume=20 items=2120,2006:7,2148:100,2148:57,2666:2,1987[2152:2],2543:20
slot ring 2207
option step=100 attack=1000 linger=2000 decay=30
)";

inline Scenario TestWorldScenario() {
  return ParseScenario(TestScenario);
}

// Frame of a message: the bytes after the opcode are given as they go on the wire.
class Frame {
public:
  explicit Frame(std::uint8_t opcode) { bytes_ = {0, 0, opcode}; }
  Frame& u8(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  Frame& u16(std::uint32_t value) { return u8(value).u8(value >> 8); }
  Frame& u32(std::uint32_t value) { return u16(value).u16(value >> 16); }
  Frame& position(int x, int y, int z) {
    return u16(static_cast<std::uint32_t>(x))
        .u16(static_cast<std::uint32_t>(y))
        .u8(static_cast<std::uint32_t>(z));
  }
  Frame& container(int c, int k) {
    return u16(0xFFFF).u16(0x40u + static_cast<std::uint32_t>(c)).u8(static_cast<std::uint32_t>(k));
  }
  Frame& slot(int s) { return u16(0xFFFF).u16(static_cast<std::uint32_t>(s)).u8(0); }
  Frame& text(const std::string& value) {
    for (char c : value)
      u8(static_cast<std::uint8_t>(c));
    return *this;
  }
  std::vector<std::uint8_t> bytes() const {
    auto framed = bytes_;
    framed[0] = static_cast<std::uint8_t>(framed.size() - 2);
    return framed;
  }

private:
  std::vector<std::uint8_t> bytes_;
};

} // namespace vandrel::practice::testing
