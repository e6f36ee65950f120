#pragma once
// Where the game client keeps what the bot reads and writes: addresses, record sizes and field
// offsets of the supported Tibianic build, as the practice client lays them out. Kept apart from
// the bot's own table on purpose, so a wrong number on either side shows in the tests.
#include <cstdint>

namespace vandrel::practice::ClientLayout {

using Address = std::uint32_t;
using Offset = std::int32_t;

// The cell at PlayerPointer holds P; the player's values lie at and below P.
inline constexpr Address PlayerPointer = 0x4BC2F0;
namespace PlayerBlock {
inline constexpr Offset X = 0;
inline constexpr Offset Y = -4;
inline constexpr Offset Z = -8;
inline constexpr Offset Id = -16;
inline constexpr Offset Hp = -20;
inline constexpr Offset Mp = -24; // the lowest field
} // namespace PlayerBlock

// Fixed cells.
inline constexpr Address AttackedCreature = 0x5C681C;
inline constexpr Address Capacity = 0x5C6820;
inline constexpr Address MaxMana = 0x5C6828;
inline constexpr Address MaxHitPoints = 0x5C6844;
inline constexpr Address OwnId = 0x5C684C;
inline constexpr Address WalkToZ = 0x5C6888; // the bot writes 1 byte, we read 4
inline constexpr Address WalkToY = 0x5C688C;
inline constexpr Address WalkToX = 0x5C6890;
inline constexpr Address SeeId = 0x71C630;
inline constexpr Address StatusText = 0x71DBE0;

// Creature records (the battle list).
namespace CreatureRecord {
inline constexpr Address First = 0x5C68B0;
inline constexpr std::uint32_t Size = 156;
inline constexpr Offset Id = 0;
inline constexpr Offset Name = 4;
inline constexpr Offset X = 36;
inline constexpr Offset Y = 40;
inline constexpr Offset Z = 44;
inline constexpr Offset Walking = 76; // 1 byte
inline constexpr Offset Type = 96;
inline constexpr Offset Light = 116;
inline constexpr Offset LightColour = 120;
inline constexpr Offset Health = 132; // percent
inline constexpr Offset Visible = 140;
} // namespace CreatureRecord

// Container records (open backpacks, bags and bodies), numbered as the messages number them.
namespace ContainerRecord {
inline constexpr Address First = 0x5CEDD8;
inline constexpr std::uint32_t Size = 492;
inline constexpr int Count = 11;
inline constexpr Offset Open = 0;   // 1 while open (our own use of the record's first cells)
inline constexpr Offset ItemId = 4; // the container's own item
inline constexpr Offset Name = 16;
inline constexpr Offset Volume = 48;
inline constexpr Offset ItemCount = 56;
inline constexpr Offset Slots = 60;
inline constexpr std::uint32_t SlotSize = 12;
inline constexpr Offset SlotItemId = 0;
inline constexpr Offset SlotCount = 4;
} // namespace ContainerRecord

// Equipment cells: the item id held, 0 when empty.
inline constexpr Address LeftHandSlot = 0x5CED9C;
inline constexpr Address RingSlot = 0x5CEDBC;
inline constexpr Address AmmoSlot = 0x5CEDCC;
// The slot numbers messages use for them.
inline constexpr int LeftHandSlotNumber = 6;
inline constexpr int RingSlotNumber = 9;
inline constexpr int AmmoSlotNumber = 10;

// The map around the player: the cell at MapPointer holds the address of tile 0 of a ring of
// 8 floors of 14 rows of 18 columns.
inline constexpr Address MapPointer = 0x5D4C20;
namespace TileRecord {
inline constexpr std::uint32_t Size = 172;
inline constexpr int Columns = 18;
inline constexpr int Rows = 14;
inline constexpr int Floors = 8;
inline constexpr int PerFloor = Rows * Columns;
inline constexpr int Count = Floors * PerFloor;
inline constexpr Offset ThingCount = 0;
inline constexpr Offset Things = 4;
inline constexpr std::uint32_t ThingSize = 12;
inline constexpr Offset ThingId = 0;
inline constexpr Offset ThingData = 4;
} // namespace TileRecord
inline constexpr std::uint32_t CreatureThingId = 99; // its data is the creature's id

constexpr Address CreatureAt(int index) {
  return CreatureRecord::First + CreatureRecord::Size * static_cast<std::uint32_t>(index);
}
constexpr Address ContainerAt(int number) {
  return ContainerRecord::First + ContainerRecord::Size * static_cast<std::uint32_t>(number);
}
constexpr Address ContainerSlotAt(int number, int slot) {
  return ContainerAt(number) + ContainerRecord::Slots +
         ContainerRecord::SlotSize * static_cast<std::uint32_t>(slot);
}
constexpr Address TileAt(Address tile0, int tile) {
  return tile0 + TileRecord::Size * static_cast<std::uint32_t>(tile);
}
constexpr Address ThingAt(Address tile, int thing) {
  return tile + TileRecord::Things + TileRecord::ThingSize * static_cast<std::uint32_t>(thing);
}
constexpr Address PlayerCell(Address p, Offset field) {
  return p + static_cast<std::uint32_t>(field);
}

} // namespace vandrel::practice::ClientLayout
