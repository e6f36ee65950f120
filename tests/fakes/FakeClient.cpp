/*
 * Builds a game client's state in the fake memory of process Pid. The constructor registers the
 * process, its window and two pointer cells; setPlayer and setTile follow those cells to find
 * where to write, so moving a pointer moves later writes too. The setters end in
 * FakeMemory::setBytes, which leaves the write log and the call counters alone, so test setup
 * never shows up there.
 */
#include "FakeClient.h"

namespace vandrel::fakes {
namespace M = ClientMemoryMap;

FakeClient::FakeClient(FakePlatform& platform, std::string title) : fake(platform) {
  fake.memory.addProcess(Pid);
  fake.windows.add({Window, std::move(title), Pid, {0, 0, 800, 600}});
  // setPlayer and setTile read these cells back; unwritten bytes read as 0, so without them both
  // would write from base 0.
  setU32(M::PlayerPointerAddress, PlayerBlock);
  setU32(M::MapPointerAddress, MapBase);
}

// The low byte goes first: PlayerBlock, 0x00600100, is stored as 00 01 60 00.
void FakeClient::setU32(std::uint32_t address, std::uint32_t value) {
  fake.memory.setBytes(Pid, address,
                       {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                        static_cast<std::uint8_t>(value >> 16),
                        static_cast<std::uint8_t>(value >> 24)});
}

std::uint32_t FakeClient::u32(std::uint32_t address) const {
  const auto b = fake.memory.bytes(Pid, address, 4);
  // The top byte is cast before the shift because it would otherwise promote to a signed int,
  // where 0x80 or more shifted by 24 reaches the sign bit.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void FakeClient::setText(std::uint32_t address, const std::string& text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  fake.memory.setBytes(Pid, address, data);
}

std::vector<std::uint8_t> FakeClient::bytes(std::uint32_t address, std::size_t n) const {
  return fake.memory.bytes(Pid, address, n);
}

void FakeClient::setPlayer(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t id,
                           std::uint32_t hp, std::uint32_t mp) {
  const std::uint32_t p = u32(M::PlayerPointerAddress);
  setU32(p + M::PlayerXOffset, x);
  setU32(p + M::PlayerYOffset, y);
  setU32(p + M::PlayerZOffset, z);
  setU32(p + M::PlayerIdOffset, id);
  setU32(p + M::PlayerHpOffset, hp);
  setU32(p + M::PlayerMpOffset, mp);
  setU32(M::PlayerIdAddress, id);
}

void FakeClient::setCreature(int index, const FakeCreature& c) {
  const std::uint32_t r = M::CreatureRecordAddress(index);
  setU32(r + M::CreatureIdOffset, c.id);
  setText(r + M::CreatureNameOffset, c.name);
  setU32(r + M::CreatureXOffset, c.x);
  setU32(r + M::CreatureYOffset, c.y);
  setU32(r + M::CreatureZOffset, c.z);
  setU32(r + M::CreatureTypeOffset, c.type);
  setU32(r + M::CreatureHealthOffset, c.health);
  setU32(r + M::CreatureVisibleOffset, c.visible);
}

void FakeClient::setContainer(int container, const std::string& name, std::uint32_t volume,
                              const std::vector<FakeItem>& items) {
  const std::uint32_t r = M::ContainerRecordAddress(container);
  setText(r + M::ContainerNameOffset, name);
  setU32(r + M::ContainerVolumeOffset, volume);
  // Slots past this count keep their old contents: after three items and then one, slots 1 and 2
  // still hold ids.
  setU32(r + M::ContainerItemCountOffset, static_cast<std::uint32_t>(items.size()));
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::uint32_t slot = M::ContainerSlotAddress(container, static_cast<int>(k));
    setU32(slot + M::ItemIdOffset, items[k].id);
    setU32(slot + M::ItemCountOffset, items[k].count);
  }
}

// Name and slots stay in memory, so a reader has to go by volume and count.
void FakeClient::closeContainer(int container) {
  const std::uint32_t r = M::ContainerRecordAddress(container);
  setU32(r + M::ContainerVolumeOffset, 0);
  setU32(r + M::ContainerItemCountOffset, 0);
}

void FakeClient::setTile(int tile,
                         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& things) {
  const std::uint32_t t = M::TileAddress(u32(M::MapPointerAddress), tile);
  setU32(t + M::TileThingCountOffset, static_cast<std::uint32_t>(things.size()));
  for (std::size_t k = 0; k < things.size(); ++k) {
    // Thing 0, the ground, sits at TileThingsOffset itself, and thing k lies k strides further on.
    const std::uint32_t thing =
        t + M::TileThingsOffset + M::TileThingStride * static_cast<std::uint32_t>(k);
    setU32(thing + M::ThingIdOffset, things[k].first);
    setU32(thing + M::ThingDataOffset, things[k].second);
  }
}

} // namespace vandrel::fakes
