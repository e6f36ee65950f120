// The memory image in this very process: what push writes, and how the bot's own writes are
// taken back into the world.
#include "world/ClientImage.h"
#include "PracticeTestWorld.h"
#include "client/ClientMemoryMap.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vandrel::practice {
namespace {

namespace Map = vandrel::ClientMemoryMap;

std::uint32_t Read32(std::uint32_t address) {
  std::uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), 4);
  return value;
}
void Write(std::uint32_t address, std::uint32_t value, std::size_t size) {
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &value, size);
}

class ClientImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(image.map(error)) << error;
    image.push(world);
  }
  std::uint32_t selfRecord() const { return Map::CreatureRecordAddress(world.playerRecord()); }

  World world{testing::TestWorldScenario()};
  ClientImage image;
};

TEST_F(ClientImageTest, PlayerBlockFollowsThePointerAndMoves) {
  const std::uint32_t p = Read32(Map::PlayerPointerAddress);
  EXPECT_EQ(p, image.playerBlock());
  EXPECT_LT(p, 0x100000000ull);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerXOffset)), 101u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerYOffset)), 101u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerZOffset)), 7u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerIdOffset)), 0x10000001u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerHpOffset)), 100u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerMpOffset)), 10u);

  const auto moved = image.moveBlock(std::nullopt);
  ASSERT_TRUE(moved);
  image.push(world);
  EXPECT_EQ(Read32(Map::PlayerPointerAddress), *moved);
  EXPECT_EQ(Read32(*moved + static_cast<std::uint32_t>(Map::PlayerIdOffset)), 0x10000001u);
  EXPECT_EQ(Read32(p + static_cast<std::uint32_t>(Map::PlayerIdOffset)), 0u) << "old place cleared";
  EXPECT_FALSE(image.moveBlock(3u)) << "unaligned";
}

TEST_F(ClientImageTest, BotWritesStartAWalkAndTheClientClearsTheFlagOnArrival) {
  Write(Map::GoToXAddress, 104, 4);
  Write(Map::GoToYAddress, 101, 4);
  Write(Map::GoToZAddress, 7, 1);
  Write(selfRecord() + Map::CreatureWalkingOffset, 1, 1);
  image.pull(world);
  EXPECT_TRUE(world.walking());
  for (int i = 0; i < 20 && world.walking(); ++i) {
    world.advance(100);
    image.push(world);
    image.pull(world);
  }
  EXPECT_EQ(world.player().pos, (Position{104, 101, 7}));
  EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(
                static_cast<std::uintptr_t>(selfRecord() + Map::CreatureWalkingOffset)),
            0);
  EXPECT_EQ(Read32(selfRecord() + Map::CreatureXOffset), 104u);
  EXPECT_EQ(Read32(Map::GoToXAddress), 104u) << "the destination stays as written";
}

TEST_F(ClientImageTest, ALightWriteSurvivesAndTheTargetCellIsReadBack) {
  Write(selfRecord() + Map::CreatureLightOffset, 100, 3);
  Write(selfRecord() + Map::CreatureLightColorOffset, 0xFFFF, 4);
  image.pull(world);
  world.advance(500);
  image.push(world);
  EXPECT_EQ(Read32(selfRecord() + Map::CreatureLightOffset) & 0xFFFFFF, 100u);
  EXPECT_EQ(world.stateJson()["player"]["light_color"], 0xFFFF);

  Write(Map::TargetIdAddress, 0x40000001, 4);
  image.pull(world);
  EXPECT_EQ(world.targetCell(), 0x40000001u);
}

TEST_F(ClientImageTest, RecordsContainersSlotsAndTheRing) {
  const std::uint32_t self = selfRecord();
  EXPECT_EQ(Read32(self + Map::CreatureIdOffset), 0x10000001u);
  EXPECT_STREQ(
      reinterpret_cast<const char*>(static_cast<std::uintptr_t>(self + Map::CreatureNameOffset)),
      "Tester");
  EXPECT_EQ(Read32(self + Map::CreatureHealthOffset), 67u);
  EXPECT_EQ(Read32(self + Map::CreatureVisibleOffset), 1u);
  EXPECT_EQ(Read32(Map::PlayerIdAddress), 0x10000001u);
  EXPECT_EQ(Read32(Map::PlayerMaxHpAddress), 150u);
  EXPECT_EQ(Read32(Map::RingSlotAddress), 2207u);
  EXPECT_EQ(Read32(Map::AmmoSlotAddress), 0u);

  const std::uint32_t backpack = Map::ContainerRecordAddress(0);
  EXPECT_STREQ(reinterpret_cast<const char*>(
                   static_cast<std::uintptr_t>(backpack + Map::ContainerNameOffset)),
               "Backpack");
  EXPECT_EQ(Read32(backpack + Map::ContainerVolumeOffset), 20u);
  EXPECT_EQ(Read32(backpack + Map::ContainerItemCountOffset), 7u);
  EXPECT_EQ(Read32(Map::ContainerSlotAddress(0, 2) + Map::ItemIdOffset), 2148u);
  EXPECT_EQ(Read32(Map::ContainerSlotAddress(0, 2) + Map::ItemCountOffset), 100u);
  EXPECT_EQ(Read32(Map::ContainerRecordAddress(1) + Map::ContainerVolumeOffset), 0u);

  const std::uint32_t ring = Read32(Map::MapPointerAddress);
  const int tile = ClientImage::TileIndex({101, 101, 7});
  EXPECT_EQ(tile, 7 * 252 + (101 % 14) * 18 + 101 % 18);
  const std::uint32_t address = Map::TileAddress(ring, tile);
  EXPECT_EQ(Read32(address + Map::TileThingCountOffset), 2u);
  EXPECT_EQ(Read32(address + 16), 99u);
  EXPECT_EQ(Read32(address + 20), 0x10000001u);
}

TEST_F(ClientImageTest, AnUnmappedRegionIsNoLongerWritten) {
  EXPECT_TRUE(image.unmap("text"));
  EXPECT_FALSE(image.unmap("nothing"));
  world.setStatusText("hello");
  image.push(world); // would fault if it still wrote there
  image.pull(world);
  SUCCEED();
}

} // namespace
} // namespace vandrel::practice
