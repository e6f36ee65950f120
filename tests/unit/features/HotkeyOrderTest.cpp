// Several hotkey lines on one key all act, in the order of the list.
#include "FeatureFixture.h"
#include "features/Hotkeys.h"

namespace vandrel {
namespace {

using fakes::FeatureFixture;
using Message = std::vector<std::uint8_t>;

struct HotkeyOrder : FeatureFixture {
  Hotkeys hotkeys{bot};
};

TEST_F(HotkeyOrder, LinesOnTheSameKeyActInListOrder) {
  client.setContainer(0, "Backpack", 20, {{2008, 1}, {2007, 1}, {2006, 1}});
  client.setCreature(2, {.id = 0x40000002, .name = "Rat", .x = 1001, .y = 2002, .z = 7});
  client.setU32(0x5C681C, 0x40000002);
  bot.hoty.setLines({"070|07D6|0 -first", "070|07D7|1 -second", "070|07D8|0 -third"});
  fake.keys.held.insert(0x70);
  hotkeys.Timer3Timer();
  // Use with: item from container 0 slot k, on (x, y, z), thing 99 at stack 1. The player
  // stands at (1000, 2000, 7) = E8 03, D0 07; the attacked rat at (1001, 2002, 7).
  EXPECT_EQ(
      messages(),
      (std::vector<Message>{
          {0x83, 0xFF, 0xFF, 0x40, 0, 2, 0xD6, 0x07, 2, 0xE8, 0x03, 0xD0, 0x07, 7, 99, 0, 1},
          {0x83, 0xFF, 0xFF, 0x40, 0, 1, 0xD7, 0x07, 1, 0xE9, 0x03, 0xD2, 0x07, 7, 99, 0, 1},
          {0x83, 0xFF, 0xFF, 0x40, 0, 0, 0xD8, 0x07, 0, 0xE8, 0x03, 0xD0, 0x07, 7, 99, 0, 1}}));
}

} // namespace
} // namespace vandrel
