// The client build's layout written out as plain numbers, so that a changed constant of the
// map, or a fake that lays the client out elsewhere, fails here even where the bot, the fakes
// and the practice client would all move together.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;

// Both sides are held as signed 64-bit values, so the negative player offsets and the unsigned
// addresses share one column type and compare without wrapping.
struct Constant {
  const char* name;
  std::int64_t actual;
  std::int64_t expected;
};

// The expected values are typed in rather than derived from the map. Changing a constant on
// purpose therefore means changing its row here as well, and a new constant is not covered until
// it gets a row.
TEST(ClientLayout, EveryConstantOfTheMapHasTheClientBuildsValue) {
  const Constant table[] = {
      // Player block behind the pointer.
      {"PlayerPointerAddress", M::PlayerPointerAddress, 0x4BC2F0},
      {"PlayerXOffset", M::PlayerXOffset, 0},
      {"PlayerYOffset", M::PlayerYOffset, -4},
      {"PlayerZOffset", M::PlayerZOffset, -8},
      {"PlayerIdOffset", M::PlayerIdOffset, -16},
      {"PlayerHpOffset", M::PlayerHpOffset, -20},
      {"PlayerMpOffset", M::PlayerMpOffset, -24},
      // Fixed cells.
      {"TargetIdAddress", M::TargetIdAddress, 0x5C681C},
      {"PlayerCapAddress", M::PlayerCapAddress, 0x5C6820},
      {"PlayerMaxMpAddress", M::PlayerMaxMpAddress, 0x5C6828},
      {"PlayerMaxHpAddress", M::PlayerMaxHpAddress, 0x5C6844},
      {"PlayerIdAddress", M::PlayerIdAddress, 0x5C684C},
      {"GoToZAddress", M::GoToZAddress, 0x5C6888},
      {"GoToYAddress", M::GoToYAddress, 0x5C688C},
      {"GoToXAddress", M::GoToXAddress, 0x5C6890},
      {"SeeIdAddress", M::SeeIdAddress, 0x71C630},
      {"StatusTextAddress", M::StatusTextAddress, 0x71DBE0},
      // Creature list.
      {"CreatureListAddress", M::CreatureListAddress, 0x5C68B0},
      {"CreatureStride", M::CreatureStride, 156},
      {"CreatureScanLast", M::CreatureScanLast, 250},
      {"CreatureSelfScanLast", M::CreatureSelfScanLast, 150},
      {"CreatureIdOffset", M::CreatureIdOffset, 0},
      {"CreatureNameOffset", M::CreatureNameOffset, 4},
      {"CreatureXOffset", M::CreatureXOffset, 36},
      {"CreatureYOffset", M::CreatureYOffset, 40},
      {"CreatureZOffset", M::CreatureZOffset, 44},
      {"CreatureWalkingOffset", M::CreatureWalkingOffset, 76},
      {"CreatureTypeOffset", M::CreatureTypeOffset, 96},
      {"CreatureLightOffset", M::CreatureLightOffset, 116},
      {"CreatureLightColorOffset", M::CreatureLightColorOffset, 120},
      {"CreatureHealthOffset", M::CreatureHealthOffset, 132},
      {"CreatureVisibleOffset", M::CreatureVisibleOffset, 140},
      {"GameMasterTypeCode", M::GameMasterTypeCode, 75},
      // Containers.
      {"ContainerListAddress", M::ContainerListAddress, 0x5CEDD8},
      {"ContainerStride", M::ContainerStride, 492},
      {"ContainerCount", M::ContainerCount, 11},
      {"ContainerNameOffset", M::ContainerNameOffset, 16},
      {"ContainerVolumeOffset", M::ContainerVolumeOffset, 48},
      {"ContainerItemCountOffset", M::ContainerItemCountOffset, 56},
      {"ContainerItemsOffset", M::ContainerItemsOffset, 60},
      {"ContainerItemStride", M::ContainerItemStride, 12},
      {"ItemIdOffset", M::ItemIdOffset, 0},
      {"ItemCountOffset", M::ItemCountOffset, 4},
      {"ContainerSanityLimit", M::ContainerSanityLimit, 40},
      // Equipment slots.
      {"LeftHandSlotAddress", M::LeftHandSlotAddress, 0x5CED9C},
      {"RingSlotAddress", M::RingSlotAddress, 0x5CEDBC},
      {"AmmoSlotAddress", M::AmmoSlotAddress, 0x5CEDCC},
      {"LeftHandSlotNumber", M::LeftHandSlotNumber, 6},
      {"RingSlotNumber", M::RingSlotNumber, 9},
      {"AmmoSlotNumber", M::AmmoSlotNumber, 10},
      // Map tiles.
      {"MapPointerAddress", M::MapPointerAddress, 0x5D4C20},
      {"TileStride", M::TileStride, 172},
      {"MapTileCount", M::MapTileCount, 2016},
      {"MapLayerTiles", M::MapLayerTiles, 252},
      {"MapRows", M::MapRows, 14},
      {"MapColumns", M::MapColumns, 18},
      {"TileThingCountOffset", M::TileThingCountOffset, 0},
      {"TileThingsOffset", M::TileThingsOffset, 4},
      {"TileThingStride", M::TileThingStride, 12},
      {"ThingIdOffset", M::ThingIdOffset, 0},
      {"ThingDataOffset", M::ThingDataOffset, 4},
      {"CreatureThingId", M::CreatureThingId, 99},
      // Texts.
      {"TextReadSize", M::TextReadSize, 255},
  };
  // EXPECT keeps the loop going after a mismatch, so one run reports every wrong constant, each by
  // its name.
  for (const auto& c : table)
    EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Each rule is base plus index times stride, checked at the first record and at far ones, where a
// wrong stride would show most.
TEST(ClientLayout, TheAddressRulesGiveTheClientsOwnAddresses) {
  EXPECT_EQ(M::CreatureRecordAddress(0), 0x5C68B0u);
  EXPECT_EQ(M::CreatureRecordAddress(1), 0x5C694Cu);
  // 150 * 156 = 23400 = 0x5B68, and 0x5C68B0 + 0x5B68 = 0x5CC418.
  EXPECT_EQ(M::CreatureRecordAddress(150), 0x5CC418u);
  EXPECT_EQ(M::CreatureRecordAddress(250), 0x5D0108u);
  EXPECT_EQ(M::ContainerRecordAddress(1), 0x5CEFC4u);
  // Container 10 begins only 8 bytes after creature record 250, so the two overlap. A test that
  // fills both would overwrite part of one with the other.
  EXPECT_EQ(M::ContainerRecordAddress(10), 0x5D0110u);
  EXPECT_EQ(M::ContainerSlotAddress(0, 0), 0x5CEE14u);
  // Two containers of 492 bytes, the 60 bytes before the slots and five slots of 12 bytes make
  // 1104 = 0x450 past the list's start.
  EXPECT_EQ(M::ContainerSlotAddress(2, 5), 0x5CF228u);
  EXPECT_EQ(M::TileAddress(0x700000, 1), 0x7000ACu);
  // 2015 is the last index of the 2016 tiles: 2015 * 172 = 346580 = 0x549D4 past the map's start.
  EXPECT_EQ(M::TileAddress(0x700000, 2015), 0x7549D4u);
}

// ---- The fake client lays the client out at the same numbers ------------------------------

struct FakeLayout : ::testing::Test {
  // Must stay declared before the client, which is built from it; members are constructed in the
  // order of their declaration.
  fakes::FakePlatform fake;
  fakes::FakeClient client{fake};
  std::uint32_t at(std::uint32_t address) const { return client.u32(address); }
  // Takes exactly n bytes, zeros included, so a comparison can also cover the terminator behind a
  // name.
  std::string text(std::uint32_t address, std::size_t n) const {
    const auto b = fake.memory.bytes(fakes::FakeClient::Pid, address, n);
    return {b.begin(), b.end()};
  }
};

TEST_F(FakeLayout, PointersLeadToThePlayerBlockAndTheMap) {
  // Both pointers are read before anything is set. The checks below reuse them, so they also need
  // setPlayer and setTile to leave the player block and the map where they are.
  const std::uint32_t p = at(0x4BC2F0);
  const std::uint32_t t = at(0x5D4C20);
  EXPECT_NE(p, 0u);
  EXPECT_NE(t, 0u);
  client.setPlayer(32001, 31002, 6, 0x10000007, 151, 52);
  EXPECT_EQ(at(p), 32001u);
  // The block runs downwards from the pointer: x lies at the pointer itself and the other fields
  // at negative offsets, down to -24.
  EXPECT_EQ(at(p - 4), 31002u);
  EXPECT_EQ(at(p - 8), 6u);
  EXPECT_EQ(at(p - 16), 0x10000007u);
  EXPECT_EQ(at(p - 20), 151u);
  EXPECT_EQ(at(p - 24), 52u);
  // The id is kept twice, in the block and in a fixed cell, and setPlayer has to fill both.
  EXPECT_EQ(at(0x5C684C), 0x10000007u);

  client.setTile(3, {{4526, 0}, {99, 0x10000007}});
  // Tile 3 starts 3 * 172 = 516 bytes into the map. Its count comes first and its things follow
  // from offset 4, 12 bytes apart, so the second thing has its id at 4 + 12 = 16 and its data at
  // 20.
  const std::uint32_t tile3 = t + 3 * 172;
  EXPECT_EQ(at(tile3), 2u);
  EXPECT_EQ(at(tile3 + 4), 4526u);
  EXPECT_EQ(at(tile3 + 16), 99u);
  EXPECT_EQ(at(tile3 + 20), 0x10000007u);
}

TEST_F(FakeLayout, CreatureRecordsLieAtTheirStride) {
  // The last scanned record is used because a wrong stride would be multiplied by 250. Small,
  // distinct field values make two swapped offsets visible.
  client.setCreature(250, {.id = 0x40000001,
                           .name = "Rat",
                           .x = 1,
                           .y = 2,
                           .z = 3,
                           .health = 4,
                           .visible = 5,
                           .type = 75});
  const std::uint32_t r = 0x5D0108;
  EXPECT_EQ(at(r), 0x40000001u);
  // The explicit length of 4 keeps the zero in the expected string; without it the literal would
  // end at "Rat" and the terminator would go unchecked.
  EXPECT_EQ(text(r + 4, 4), std::string("Rat\0", 4));
  EXPECT_EQ(at(r + 36), 1u);
  EXPECT_EQ(at(r + 40), 2u);
  EXPECT_EQ(at(r + 44), 3u);
  EXPECT_EQ(at(r + 96), 75u);
  EXPECT_EQ(at(r + 132), 4u);
  EXPECT_EQ(at(r + 140), 5u);
}

TEST_F(FakeLayout, ContainersAndTheirSlotsLieAtTheirStrides) {
  client.setContainer(10, "Bag", 8, {{2148, 100}, {2006, 1}});
  const std::uint32_t c = 0x5D0110;
  EXPECT_EQ(text(c + 16, 4), std::string("Bag\0", 4));
  EXPECT_EQ(at(c + 48), 8u);
  EXPECT_EQ(at(c + 56), 2u);
  EXPECT_EQ(at(c + 60), 2148u);
  EXPECT_EQ(at(c + 64), 100u);
  // The second slot starts at 60 + 12 = 72, with its count 4 bytes further on.
  EXPECT_EQ(at(c + 72), 2006u);
  EXPECT_EQ(at(c + 76), 1u);
  // Closing zeroes the volume and the item count, the two values by which the container scan
  // judges whether a container is open.
  client.closeContainer(10);
  EXPECT_EQ(at(c + 48), 0u);
  EXPECT_EQ(at(c + 56), 0u);
}

} // namespace
} // namespace vandrel
