#pragma once
// What the hunts against the practice client's demo cave rely on, for the Linux and the
// Windows hunts alike: the loot they list, where they start, and a creature to leave alone.
#include <nlohmann/json.hpp>

#include <cstdint>

namespace vandrel::test {

struct Square {
  int x, y, z;
};

inline constexpr std::uint32_t GoldCoin = 2148;
inline constexpr std::uint32_t Worm = 3976;
// The square by the rotworms where each route is recorded from and each hunt starts.
inline constexpr Square DemoStart{32006, 32004, 7};

// An npc whose name only starts like the listed monster's: a bot that attacks it matches names
// by their start.
template <class Practice> void SpawnRotwormQueen(Practice& practice) {
  practice.checked({{"cmd", "spawn"},
                    {"kind", "npc"},
                    {"name", "Rotworm Queen"},
                    {"x", 32002},
                    {"y", 32005},
                    {"z", 7}});
}

} // namespace vandrel::test
