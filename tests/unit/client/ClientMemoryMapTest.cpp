// The address rules land on the client build's own addresses.
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;

// Indexes through the map's own scan limits, so raising a limit without checking the record it
// reaches fails here. Slot 3 of container 1 adds one stride, the slot offset and 3 * 12 = 36.
TEST(ClientMemoryMap, RecordAddressesOfTheLastScannedRecords) {
  EXPECT_EQ(M::CreatureRecordAddress(0), 0x5C68B0u);
  EXPECT_EQ(M::CreatureRecordAddress(M::CreatureSelfScanLast), 0x5CC418u);
  EXPECT_EQ(M::CreatureRecordAddress(M::CreatureScanLast), 0x5D0108u);
  EXPECT_EQ(M::ContainerRecordAddress(M::ContainerCount - 1), 0x5D0110u);
  EXPECT_EQ(M::ContainerSlotAddress(1, 3), 0x5CEDD8u + 492u + 60u + 36u);
  EXPECT_EQ(M::TileAddress(0x700000, 2015), 0x700000u + 172u * 2015u);
}

TEST(ClientMemoryMap, TheDestinationCellsDescendFromXToZ) {
  EXPECT_EQ(M::GoToXAddress - M::GoToYAddress, 4u);
  EXPECT_EQ(M::GoToYAddress - M::GoToZAddress, 4u);
  // The tile counts must agree: 14 * 18 = 252 per layer, and eight layers make 2016.
  EXPECT_EQ(M::MapTileCount, 8 * M::MapLayerTiles);
  EXPECT_EQ(M::MapLayerTiles, M::MapRows * M::MapColumns);
}

} // namespace
} // namespace vandrel
