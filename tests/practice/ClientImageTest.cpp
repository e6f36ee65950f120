// The memory image in this very process: what push writes, and how the bot's own writes are
// taken back into the world.
#include "world/ClientImage.h"
#include "PracticeTestWorld.h"
#include "world/ClientLayout.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vandrel::practice {
namespace {

namespace L = ClientLayout;

// The number is used as a real address in this process, so a region of the image has to be mapped
// there when this runs. Copying with memcpy puts no alignment or aliasing demand on the address.
std::uint32_t Read32(std::uint32_t address) {
  std::uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), 4);
  return value;
}
// Copies the first size bytes of value, which on a little-endian machine are its low ones. With
// size 1 or 3 the rest of the cell keeps what it held; size must not exceed 4.
void Write(std::uint32_t address, std::uint32_t value, std::size_t size) {
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &value, size);
}

class ClientImageTest : public ::testing::Test {
protected:
  // Mapping comes first because push writes to the fixed addresses. If map fails, the ASSERT
  // leaves SetUp before push, and GoogleTest does not run the test body.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(image.map(error)) << error;
    image.push(world);
  }
  // Worked out from the world's record index rather than read from the image, so it does not
  // depend on what push wrote.
  std::uint32_t selfRecord() const { return L::CreatureAt(world.playerRecord()); }

  World world{testing::TestWorldScenario()};
  ClientImage image;
};

TEST_F(ClientImageTest, PlayerBlockFollowsThePointerAndMoves) {
  const std::uint32_t p = Read32(L::PlayerPointer);
  EXPECT_EQ(p, image.playerBlock());
  EXPECT_LT(p, 0x100000000ull);
  // Offsets in the block can be negative. The cast and the unsigned addition wrap modulo 2^32, so
  // an offset of -4 gives p - 4.
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::X)), 101u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Y)), 101u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Z)), 7u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Id)), 0x10000001u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Hp)), 100u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Mp)), 10u);

  // The new address is returned at once, but the pointer cell and both blocks are checked after
  // the next push. The old address in p must stay readable for the check that it was cleared.
  const auto moved = image.moveBlock(std::nullopt);
  ASSERT_TRUE(moved);
  image.push(world);
  EXPECT_EQ(Read32(L::PlayerPointer), *moved);
  EXPECT_EQ(Read32(*moved + static_cast<std::uint32_t>(L::PlayerBlock::Id)), 0x10000001u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(L::PlayerBlock::Id)), 0u) << "old place cleared";
  EXPECT_FALSE(image.moveBlock(3u)) << "unaligned";
}

TEST_F(ClientImageTest, BotWritesStartAWalkAndTheClientClearsTheFlagOnArrival) {
  Write(L::WalkToX, 104, 4);
  Write(L::WalkToY, 101, 4);
  Write(L::WalkToZ, 7, 1);
  Write(selfRecord() + L::CreatureRecord::Walking, 1, 1);
  image.pull(world);
  EXPECT_TRUE(world.walking());
  // Gives the three squares at most 20 steps of 100 ms. The pull after each push reads back the
  // image's own output, so the world's progress has to survive that round trip.
  for (int i = 0; i < 20 && world.walking(); ++i) {
    world.advance(100);
    image.push(world);
    image.pull(world);
  }
  EXPECT_EQ(world.player().pos, (Position{104, 101, 7}));
  // One byte is compared because the flag was written as one byte; a 32-bit read would take in the
  // three bytes after it.
  EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(
                static_cast<std::uintptr_t>(selfRecord() + L::CreatureRecord::Walking)),
            0);
  EXPECT_EQ(Read32(selfRecord() + L::CreatureRecord::X), 104u);
  EXPECT_EQ(Read32(L::WalkToX), 104u) << "the destination stays as written";
}

TEST_F(ClientImageTest, ALightWriteSurvivesAndTheTargetCellIsReadBack) {
  // Three bytes are written and the fourth is left alone, which is why the check below masks with
  // 0xFFFFFF.
  Write(selfRecord() + L::CreatureRecord::Light, 100, 3);
  Write(selfRecord() + L::CreatureRecord::LightColour, 0xFFFF, 4);
  image.pull(world);
  world.advance(500);
  image.push(world);
  EXPECT_EQ(Read32(selfRecord() + L::CreatureRecord::Light) & 0xFFFFFF, 100u);
  EXPECT_EQ(world.stateJson()["player"]["light_color"], 0xFFFF);

  Write(L::AttackedCreature, 0x40000001, 4);
  image.pull(world);
  EXPECT_EQ(world.targetCell(), 0x40000001u);
}

TEST_F(ClientImageTest, RecordsContainersSlotsAndTheRing) {
  const std::uint32_t self = selfRecord();
  EXPECT_EQ(Read32(self + L::CreatureRecord::Id), 0x10000001u);
  EXPECT_STREQ(
      reinterpret_cast<const char*>(static_cast<std::uintptr_t>(self + L::CreatureRecord::Name)),
      "Tester");
  // This cell is a percentage, not hit points: 100 of 150 is 66.7, expected as 67.
  EXPECT_EQ(Read32(self + L::CreatureRecord::Health), 67u);
  EXPECT_EQ(Read32(self + L::CreatureRecord::Visible), 1u);
  EXPECT_EQ(Read32(L::OwnId), 0x10000001u);
  EXPECT_EQ(Read32(L::MaxHitPoints), 150u);
  EXPECT_EQ(Read32(L::RingSlot), 2207u);
  // An empty equipment slot reads as item id 0.
  EXPECT_EQ(Read32(L::AmmoSlot), 0u);

  const std::uint32_t backpack = L::ContainerAt(0);
  EXPECT_STREQ(reinterpret_cast<const char*>(
                   static_cast<std::uintptr_t>(backpack + L::ContainerRecord::Name)),
               "Backpack");
  EXPECT_EQ(Read32(backpack + L::ContainerRecord::Volume), 20u);
  EXPECT_EQ(Read32(backpack + L::ContainerRecord::ItemCount), 7u);
  EXPECT_EQ(Read32(L::ContainerSlotAt(0, 2) + L::ContainerRecord::SlotItemId), 2148u);
  EXPECT_EQ(Read32(L::ContainerSlotAt(0, 2) + L::ContainerRecord::SlotCount), 100u);
  // A container that is not open is recognised by a volume of 0.
  EXPECT_EQ(Read32(L::ContainerAt(1) + L::ContainerRecord::Volume), 0u);

  const std::uint32_t ring = Read32(L::MapPointer);
  const int tile = ClientImage::TileIndex({101, 101, 7});
  // For 101,101,7 this is 7 * 252 + 3 * 18 + 11 = 1829: floor, then row modulo 14, then column
  // modulo 18.
  EXPECT_EQ(tile, 7 * 252 + (101 % 14) * 18 + 101 % 18);
  const std::uint32_t address = L::TileAt(ring, tile);
  EXPECT_EQ(Read32(address + L::TileRecord::ThingCount), 2u);
  // Things start at byte 4 and take 12 bytes each, so byte 16 is the id of thing 1 and byte 20 its
  // data. Id 99 marks a creature, and the data then holds the creature's id.
  EXPECT_EQ(Read32(address + 16), 99u);
  EXPECT_EQ(Read32(address + 20), 0x10000001u);
}

TEST_F(ClientImageTest, AnUnmappedRegionIsNoLongerWritten) {
  // After this both push and pull have to leave the region out. A touch would end the process with
  // a signal, so reaching SUCCEED is the actual check. An unknown region name gives false.
  EXPECT_TRUE(image.unmap("text"));
  EXPECT_FALSE(image.unmap("nothing"));
  world.setStatusText("hello");
  image.push(world); // would fault if it still wrote there
  image.pull(world);
  SUCCEED();
}

} // namespace
} // namespace vandrel::practice
