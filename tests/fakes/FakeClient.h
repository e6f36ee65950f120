#pragma once
// Lays out a game client's memory in a FakeMemory, in the real client's layout, and a window
// for it, so tests read as the situation they set up.
#include "FakePlatform.h"
#include "client/ClientMemoryMap.h"

#include <string>
#include <vector>

namespace vandrel::fakes {

struct FakeCreature {
  std::uint32_t id = 0;
  std::string name;
  std::uint32_t x = 0, y = 0, z = 0;
  std::uint32_t health = 100;
  std::uint32_t visible = 1;
  std::uint32_t type = 0;
};

struct FakeItem {
  std::uint32_t id = 0;
  std::uint32_t count = 1;
};

class FakeClient {
public:
  static constexpr ProcessId Pid = 4242;
  static constexpr WindowHandle Window = 0x000A03F2;
  static constexpr std::uint32_t PlayerBlock = 0x00600100; // P: the player's X cell
  static constexpr std::uint32_t MapBase = 0x00700000;     // T: tile 0

  // Adds the process and its window "Tibianic"; the pointer cells point at the blocks above.
  explicit FakeClient(FakePlatform& fake, std::string title = "Tibianic");

  void setU32(std::uint32_t address, std::uint32_t value);
  std::uint32_t u32(std::uint32_t address) const;
  void setText(std::uint32_t address, const std::string& text); // written with a 0x00 after
  std::vector<std::uint8_t> bytes(std::uint32_t address, std::size_t n) const;

  void setPlayer(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t id = 0x10000000,
                 std::uint32_t hp = 150, std::uint32_t mp = 50);
  void setCreature(int index, const FakeCreature& creature);
  void setContainer(int container, const std::string& name, std::uint32_t volume,
                    const std::vector<FakeItem>& items);
  void closeContainer(int container); // volume and count 0
  // Tile n's things, ground first; each thing is (id, data).
  void setTile(int tile, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& things);

  FakePlatform& fake;
};

} // namespace vandrel::fakes
