#pragma once
// Every address, record layout and limit of the supported Tibianic client build.
// Nothing else in the code base spells a client address.
#include <cstdint>

namespace vandrel::ClientMemoryMap {

using Address = std::uint32_t;
using Offset = std::int32_t;

// Player block, reached through a pointer; the values lie at and below P.
inline constexpr Address PlayerPointerAddress = 0x4BC2F0;
inline constexpr Offset PlayerXOffset = 0;
inline constexpr Offset PlayerYOffset = -4;
inline constexpr Offset PlayerZOffset = -8;
inline constexpr Offset PlayerIdOffset = -16;
inline constexpr Offset PlayerHpOffset = -20;
inline constexpr Offset PlayerMpOffset = -24;

// Fixed cells.
inline constexpr Address TargetIdAddress = 0x5C681C;
inline constexpr Address PlayerCapAddress = 0x5C6820;
inline constexpr Address PlayerMaxMpAddress = 0x5C6828;
inline constexpr Address PlayerMaxHpAddress = 0x5C6844;
inline constexpr Address PlayerIdAddress = 0x5C684C;
inline constexpr Address GoToZAddress = 0x5C6888;
inline constexpr Address GoToYAddress = 0x5C688C;
inline constexpr Address GoToXAddress = 0x5C6890;
inline constexpr Address SeeIdAddress = 0x71C630;
inline constexpr Address StatusTextAddress = 0x71DBE0;

// Creature list (battle list).
inline constexpr Address CreatureListAddress = 0x5C68B0;
inline constexpr std::uint32_t CreatureStride = 156;
inline constexpr int CreatureScanLast = 250;     // records 0..250 in scans
inline constexpr int CreatureSelfScanLast = 150; // records 0..150 in LookUpSelf
inline constexpr Offset CreatureIdOffset = 0;
inline constexpr Offset CreatureNameOffset = 4;
inline constexpr Offset CreatureXOffset = 36;
inline constexpr Offset CreatureYOffset = 40;
inline constexpr Offset CreatureZOffset = 44;
inline constexpr Offset CreatureWalkingOffset = 76;
inline constexpr Offset CreatureTypeOffset = 96;
inline constexpr Offset CreatureLightOffset = 116;
inline constexpr Offset CreatureLightColorOffset = 120;
inline constexpr Offset CreatureHealthOffset = 132;
inline constexpr Offset CreatureVisibleOffset = 140;
inline constexpr std::uint32_t GameMasterTypeCode = 75;

// Containers (open backpacks, bags and bodies).
inline constexpr Address ContainerListAddress = 0x5CEDD8;
inline constexpr std::uint32_t ContainerStride = 492;
inline constexpr int ContainerCount = 11;
inline constexpr Offset ContainerNameOffset = 16;
inline constexpr Offset ContainerVolumeOffset = 48;
inline constexpr Offset ContainerItemCountOffset = 56;
inline constexpr Offset ContainerItemsOffset = 60;
inline constexpr std::uint32_t ContainerItemStride = 12;
inline constexpr Offset ItemIdOffset = 0;
inline constexpr Offset ItemCountOffset = 4;
inline constexpr std::uint32_t ContainerSanityLimit = 40;

// Equipment slots: cell address and the slot number that move messages use.
inline constexpr Address LeftHandSlotAddress = 0x5CED9C;
inline constexpr Address RingSlotAddress = 0x5CEDBC;
inline constexpr Address AmmoSlotAddress = 0x5CEDCC;
inline constexpr std::uint32_t LeftHandSlotNumber = 6;
inline constexpr std::uint32_t RingSlotNumber = 9;
inline constexpr std::uint32_t AmmoSlotNumber = 10;

// Map tiles: a ring of 8 floor layers of 14 rows by 18 columns.
inline constexpr Address MapPointerAddress = 0x5D4C20;
inline constexpr std::uint32_t TileStride = 172;
inline constexpr int MapTileCount = 2016;
inline constexpr int MapLayerTiles = 252;
inline constexpr int MapRows = 14;
inline constexpr int MapColumns = 18;
inline constexpr Offset TileThingCountOffset = 0;
inline constexpr Offset TileThingsOffset = 4;
inline constexpr std::uint32_t TileThingStride = 12;
inline constexpr Offset ThingIdOffset = 0;
inline constexpr Offset ThingDataOffset = 4;
inline constexpr std::uint32_t CreatureThingId = 99;

// Address rules.
constexpr Address CreatureRecordAddress(int index) {
  return CreatureListAddress + CreatureStride * static_cast<std::uint32_t>(index);
}
constexpr Address ContainerRecordAddress(int container) {
  return ContainerListAddress + ContainerStride * static_cast<std::uint32_t>(container);
}
constexpr Address ContainerSlotAddress(int container, int slot) {
  return ContainerRecordAddress(container) + ContainerItemsOffset +
         ContainerItemStride * static_cast<std::uint32_t>(slot);
}
constexpr Address TileAddress(Address tile0, int tile) {
  return tile0 + TileStride * static_cast<std::uint32_t>(tile);
}

// Text cells are read as at most this many bytes, ending before 0x00 or 0x0F.
inline constexpr int TextReadSize = 255;

} // namespace vandrel::ClientMemoryMap
