/*
 * Keeps a set of memory ranges at fixed addresses in step with the simulated world, in both
 * directions. After map has succeeded, push writes the world's state into the cells and pull
 * carries foreign writes to a few of them back into the world. Both rest on a shadow copy per
 * region: put skips bytes that equal the shadow, and changed reports a cell whose memory differs
 * from it. Callers should pull before they push, or a fresh foreign write may be overwritten
 * unseen. A region that is not mapped is silently passed over by reads and writes alike.
 */
#include "ClientImage.h"

#include "ClientLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace vandrel::practice {

using namespace ClientLayout;

namespace {
constexpr std::uint32_t PageSize = 0x1000;
// Mp is -24, so this is 28 bytes: the six cells below P and the four bytes of X at P itself.
constexpr std::uint32_t BlockSize = 4 - PlayerBlock::Mp; // P - 24 .. P + 3
constexpr std::uint32_t NameCapacity = 32;
constexpr std::uint32_t StatusCapacity = 256;
// The slots start at byte 60 of a 492-byte record and take 12 bytes each: (492 - 60) / 12 = 36.
// One more would run into the next record.
constexpr int ContainerSlots = 36; // what fits in a record
// A 4-byte count and 14 things of 12 bytes fill the 172-byte tile record exactly.
constexpr int TileThingSlots = 14;

// The % operator keeps the sign of its left side, so the modulus is added once more: Wrap(-3, 18)
// goes from -3 to 15. The modulus must be positive.
int Wrap(int value, int modulus) {
  return ((value % modulus) + modulus) % modulus;
}
} // namespace

ClientImage::ClientImage() {
  // Rounded up to whole pages: 2016 tiles of 172 bytes are 346752 bytes, which becomes 85 pages or
  // 348160 bytes.
  const std::uint32_t ringSize =
      (static_cast<std::uint32_t>(TileRecord::Count) * TileRecord::Size + PageSize - 1) &
      ~(PageSize - 1);
  regions_ = {{"pointer", 0x4BC000, 0x1000, nullptr, {}},
              {"cells", 0x5C6000, 0x5D5000 - 0x5C6000, nullptr, {}},
              {"text", 0x71C000, 0x71E000 - 0x71C000, nullptr, {}},
              {"player", PlayerBlockBase, 0x1000, nullptr, {}},
              {"map", TileRingBase, ringSize, nullptr, {}}};
}

ClientImage::~ClientImage() {
  for (auto& region : regions_)
    if (region.memory) UnmapRegion(region);
}

bool ClientImage::map(std::string& error) {
  for (auto& region : regions_) {
    region.memory = MapRegion(region, error);
    if (!region.memory) {
      // All or nothing: the regions mapped before the failing one are given back. UnmapRegion sets
      // memory to nullptr, so the destructor does not release them again.
      for (auto& other : regions_)
        if (other.memory) UnmapRegion(other);
      return false;
    }
    // New pages read as zero, so a zero shadow matches them. If the two differed, put would skip
    // writes that are needed and changed would report writes nobody made.
    region.shadow.assign(region.size, 0);
  }
  return true;
}

std::string ClientImage::MappingError(const Region& region, const std::string& reason) {
  char text[160];
  std::snprintf(text, sizeof(text),
                "cannot map the %s range at 0x%X (%u bytes): ", region.name.c_str(), region.base,
                region.size);
  return text + reason;
}

// False means only that no region has this name; asking twice for the same region gives true both
// times. The shadow stays, but regionOf no longer hands the region out.
bool ClientImage::unmap(const std::string& name) {
  for (auto& region : regions_) {
    if (region.name != name) continue;
    if (region.memory) UnmapRegion(region);
    return true;
  }
  return false;
}

// The whole span must lie in one region. Comparing with base first keeps the unsigned subtraction
// from wrapping. In "cells", 4 bytes at 0x5D4FFC just fit (0xEFFC + 4 = 0xF000), while at 0x5D4FFD
// they do not.
ClientImage::Region* ClientImage::regionOf(std::uint32_t address, std::uint32_t size) {
  for (auto& region : regions_)
    if (address >= region.base && address - region.base + size <= region.size)
      return region.memory ? &region : nullptr;
  return nullptr;
}

void ClientImage::put(std::uint32_t address, const void* bytes, std::uint32_t size) {
  Region* region = regionOf(address, size);
  if (!region) return;
  const std::uint32_t offset = address - region->base;
  // The comparison is with the shadow, not with memory, so a foreign write stays in place as long
  // as the world's own value has not changed.
  if (std::memcmp(region->shadow.data() + offset, bytes, size) == 0) return;
  std::memcpy(region->memory + offset, bytes, size);
  // The shadow must follow each write, or the next pull would take our own value for one written
  // by the bot.
  std::memcpy(region->shadow.data() + offset, bytes, size);
}

// Text and clear run for every record and tile on every frame: no allocation there.
void ClientImage::putText(std::uint32_t address, const std::string& text, std::uint32_t capacity) {
  std::array<std::uint8_t, StatusCapacity> bytes{};
  capacity = std::min<std::uint32_t>(capacity, StatusCapacity);
  std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), capacity - 1));
  put(address, bytes.data(), capacity);
}

// Works in pieces of up to 512 bytes, so a container record of 492 goes in one. Bytes already
// known to be zero cost only a comparison in put.
void ClientImage::clear(std::uint32_t address, std::uint32_t size) {
  static constexpr std::array<std::uint8_t, 512> Zeros{};
  for (std::uint32_t done = 0; done < size;) {
    const std::uint32_t piece = std::min<std::uint32_t>(size - done, Zeros.size());
    put(address + done, Zeros.data(), piece);
    done += piece;
  }
}

// Takes cells of at most 4 bytes; a shorter one lands in the low end of the zeroed value. The
// shadow takes over what was found, so each change is reported once. Without a mapped region the
// value is left untouched.
bool ClientImage::changed(std::uint32_t address, std::uint32_t size, std::uint32_t& value) {
  Region* region = regionOf(address, size);
  if (!region) return false;
  const std::uint32_t offset = address - region->base;
  value = 0;
  std::memcpy(&value, region->memory + offset, size);
  std::uint32_t known = 0;
  std::memcpy(&known, region->shadow.data() + offset, size);
  if (value == known) return false;
  std::memcpy(region->shadow.data() + offset, &value, size);
  return true;
}

void ClientImage::pull(World& world) {
  const int self = world.playerRecord();
  if (self != selfRecord_) return; // the record moved (new scenario): written fresh by push first
  const std::uint32_t record = CreatureAt(self);
  std::uint32_t value = 0;
  if (changed(record + CreatureRecord::Walking, 1, value)) world.setWalkingFlag(value != 0);
  std::uint32_t x = 0, y = 0, z = 0;
  const bool gx = changed(WalkToX, 4, x);
  const bool gy = changed(WalkToY, 4, y);
  const bool gz = changed(WalkToZ, 4, z);
  if (gx || gy || gz) {
    auto known = world.destination();
    // Coordinates the bot did not touch are taken from the world. If only the z cell changed, x
    // and y keep the world's present destination.
    world.setDestination(gx ? x : known[0], gy ? y : known[1], gz ? z : known[2]);
  }
  if (changed(AttackedCreature, 4, value)) world.setTargetCell(value);
  std::uint32_t light = 0, colour = 0;
  const bool gl = changed(record + CreatureRecord::Light, 4, light);
  const bool gc = changed(record + CreatureRecord::LightColour, 4, colour);
  if (gl || gc) {
    // The world takes light and colour as a pair, so both are read again from memory even if just
    // one changed. Push writes neither cell, so the shadow holds only what was read back earlier.
    Region* region = regionOf(record + CreatureRecord::Light, 8);
    if (region) {
      std::memcpy(&light, region->memory + (record + CreatureRecord::Light - region->base), 4);
      std::memcpy(&colour, region->memory + (record + CreatureRecord::LightColour - region->base),
                  4);
    }
    world.setSelfLight(light, colour);
  }
}

void ClientImage::push(const World& world) {
  const Creature& me = world.player();
  // Tells the next pull which record to read. It starts at -1, so a pull before the first push
  // finds no match and leaves the world alone.
  selfRecord_ = world.playerRecord();
  const std::uint32_t p = playerBlock();
  put32(PlayerPointer, p);
  put32(PlayerCell(p, PlayerBlock::X), static_cast<std::uint32_t>(me.pos.x));
  put32(PlayerCell(p, PlayerBlock::Y), static_cast<std::uint32_t>(me.pos.y));
  put32(PlayerCell(p, PlayerBlock::Z), static_cast<std::uint32_t>(me.pos.z));
  put32(PlayerCell(p, PlayerBlock::Id), me.id);
  // A negative value would turn into a huge unsigned one: -5 would show as 4294967291 instead of
  // 0.
  put32(PlayerCell(p, PlayerBlock::Hp), static_cast<std::uint32_t>(std::max(me.hp, 0)));
  put32(PlayerCell(p, PlayerBlock::Mp), static_cast<std::uint32_t>(world.mp()));

  put32(AttackedCreature, world.targetCell());
  put32(Capacity, static_cast<std::uint32_t>(world.cap()));
  put32(MaxMana, static_cast<std::uint32_t>(world.maxMp()));
  put32(MaxHitPoints, static_cast<std::uint32_t>(me.maxHp));
  put32(OwnId, me.id);
  const auto destination = world.destination();
  put32(WalkToX, destination[0]);
  put32(WalkToY, destination[1]);
  put32(WalkToZ, destination[2]);
  put32(SeeId, world.seeId());
  putText(StatusText, world.statusText(), StatusCapacity);

  auto slotId = [&](int slot) { return world.slot(slot) ? world.slot(slot)->id : 0u; };
  put32(LeftHandSlot, slotId(LeftHandSlotNumber));
  put32(RingSlot, slotId(RingSlotNumber));
  put32(AmmoSlot, slotId(AmmoSlotNumber));

  pushCreatures(world);
  pushContainers(world);
  put32(MapPointer, tileRing());
  pushTiles(world);
}

void ClientImage::pushCreatures(const World& world) {
  for (int index = 0; index < MaxCreatureRecords; ++index) {
    const std::uint32_t record = CreatureAt(index);
    const Creature* creature = world.creatureAtRecord(index);
    // An empty record is zeroed field by field, so nothing of a creature that has gone stays
    // readable, its visible flag included.
    if (!creature) {
      put32(record + CreatureRecord::Id, 0);
      putText(record + CreatureRecord::Name, "", NameCapacity);
      put32(record + CreatureRecord::X, 0);
      put32(record + CreatureRecord::Y, 0);
      put32(record + CreatureRecord::Z, 0);
      put8(record + CreatureRecord::Walking, 0);
      put32(record + CreatureRecord::Type, 0);
      put32(record + CreatureRecord::Health, 0);
      put32(record + CreatureRecord::Visible, 0);
      continue;
    }
    const bool isSelf = creature->kind == CreatureKind::Player;
    const Position me = world.player().pos;
    // Visible means on the player's own floor and inside the view rectangle, edges included; the
    // player's own record also needs a login.
    const bool visible =
        creature->pos.z == me.z && std::abs(creature->pos.x - me.x) <= ViewHalfWidth &&
        std::abs(creature->pos.y - me.y) <= ViewHalfHeight && (!isSelf || world.loggedIn());
    put32(record + CreatureRecord::Id, creature->id);
    putText(record + CreatureRecord::Name, creature->name, NameCapacity);
    put32(record + CreatureRecord::X, static_cast<std::uint32_t>(creature->pos.x));
    put32(record + CreatureRecord::Y, static_cast<std::uint32_t>(creature->pos.y));
    put32(record + CreatureRecord::Z, static_cast<std::uint32_t>(creature->pos.z));
    put8(record + CreatureRecord::Walking, isSelf && world.walking() ? 1 : 0);
    put32(record + CreatureRecord::Type, creature->typeCode);
    put32(record + CreatureRecord::Health, static_cast<std::uint32_t>(creature->healthPercent()));
    put32(record + CreatureRecord::Visible, visible ? 1 : 0);
  }
}

void ClientImage::pushContainers(const World& world) {
  for (int c = 0; c < ContainerRecords; ++c) {
    const std::uint32_t record = ContainerAt(c);
    const OpenContainer& open = world.containers()[static_cast<std::size_t>(c)];
    if (!open.item) {
      // Zeroing the whole record also sets its Open cell to 0, which is how a reader tells that it
      // is closed.
      clear(record, ContainerRecord::Size);
      continue;
    }
    // Volume and count are both held to the 36 slots that are really written, so a reader that
    // trusts them stays inside the record.
    const int volume = std::min(world.items().kind(open.item->id).volume, ContainerSlots);
    const int count = std::min(static_cast<int>(open.item->contents.size()), ContainerSlots);
    put32(record + ContainerRecord::Open, 1);
    put32(record + ContainerRecord::ItemId, open.item->id);
    putText(record + ContainerRecord::Name, open.name, NameCapacity);
    put32(record + ContainerRecord::Volume, static_cast<std::uint32_t>(volume));
    put32(record + ContainerRecord::ItemCount, static_cast<std::uint32_t>(count));
    for (int k = 0; k < ContainerSlots; ++k) {
      const std::uint32_t slot = ContainerSlotAt(c, k);
      if (k < count) {
        const ItemPtr& item = open.item->contents[static_cast<std::size_t>(k)];
        put32(slot + ContainerRecord::SlotItemId, item->id);
        put32(slot + ContainerRecord::SlotCount, static_cast<std::uint32_t>(item->count));
        put32(slot + 8, 0);
      } else {
        // Slots past the count are wiped: when a third item is taken out, slot 2 would otherwise
        // still show it.
        clear(slot, ContainerRecord::SlotSize);
      }
    }
  }
}

// A place has the same index wherever the player stands. For (100, 200, 7): floor 7 * 252 = 1764,
// row 200 mod 14 = 4 gives 72, column 100 mod 18 = 10, together 1846.
int ClientImage::TileIndex(Position at) {
  return Wrap(at.z, TileRecord::Floors) * TileRecord::PerFloor +
         Wrap(at.y, TileRecord::Rows) * TileRecord::Columns + Wrap(at.x, TileRecord::Columns);
}

// The inverse of TileIndex for the window around the player. With the player at (100, 200, 7),
// tile 1846 is layer 7, row 4, column 10; lowX is 92, Wrap(10 - 92, 18) is 8, and x is 100 again.
// A step east changes just the column that held x 92, which now holds 110.
Position ClientImage::TilePosition(Position player, int tile) {
  const int layer = tile / TileRecord::PerFloor;
  const int row = (tile % TileRecord::PerFloor) / TileRecord::Columns;
  const int column = tile % TileRecord::Columns;
  // The ring holds floors z-3..z+4, columns x-8..x+9 and rows y-6..y+7 around the player.
  const int lowZ = player.z - 3, lowX = player.x - 8, lowY = player.y - 6;
  return {lowX + Wrap(column - lowX, TileRecord::Columns),
          lowY + Wrap(row - lowY, TileRecord::Rows), lowZ + Wrap(layer - lowZ, TileRecord::Floors)};
}

void ClientImage::pushTiles(const World& world) {
  const Position me = world.player().pos;
  for (int tile = 0; tile < TileRecord::Count; ++tile) {
    const std::uint32_t address = TileAt(tileRing(), tile);
    const auto stack = world.things(TilePosition(me, tile));
    put32(address + TileRecord::ThingCount, static_cast<std::uint32_t>(stack.size()));
    for (int k = 0; k < TileThingSlots; ++k) {
      const std::uint32_t thing = ThingAt(address, k);
      if (k < static_cast<int>(stack.size())) {
        put32(thing + TileRecord::ThingId, stack[static_cast<std::size_t>(k)].id);
        put32(thing + TileRecord::ThingData, stack[static_cast<std::size_t>(k)].data);
        put32(thing + 8, 0);
      } else {
        // Wipes what an earlier, higher stack left in these places.
        clear(thing, TileRecord::ThingSize);
      }
    }
  }
}

std::optional<std::uint32_t> ClientImage::moveBlock(std::optional<std::uint32_t> offset) {
  // Without an offset the block moves on by 0x100 and starts over at the region's end: 0x800 gives
  // 0x900, while 0xF00 gives 0, which is raised to 0x100 to leave room for the cells below P.
  std::uint32_t next = offset.value_or((blockOffset_ + 0x100) % 0x1000);
  if (!offset && next < 0x100) next = 0x100;
  // An offset under 24 would put the Mp cell before the region, and P must be a multiple of 4. A
  // refusal changes nothing.
  if (next < 24 || next + 4 > 0x1000 || (next & 3) != 0) return std::nullopt;
  // Must run before blockOffset_ changes, since playerBlock() is computed from it. The new place
  // and the pointer cell are filled by the next push.
  clear(playerBlock() - 24, BlockSize);
  blockOffset_ = next;
  return playerBlock();
}

nlohmann::json ClientImage::describe() const {
  nlohmann::json regions = nlohmann::json::array();
  for (const auto& region : regions_)
    regions.push_back({{"name", region.name},
                       {"base", region.base},
                       {"size", region.size},
                       {"mapped", region.memory != nullptr}});
  return {{"player_block", playerBlock()}, {"tile_ring", tileRing()}, {"regions", regions}};
}

} // namespace vandrel::practice
