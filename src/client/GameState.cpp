/*
 * Answers questions about the character, creatures, containers and equipment by turning an index
 * and an offset into a client address and reading it through ClientLink. Game values are not
 * cached, so two calls in a row may differ while the game runs. On top of the single reads stand
 * the scans: LookUpSelf and FindTargetIndex search the creature records and leave their result in
 * SelfIndex and TargetIndex, which other code uses as record numbers. FindBackpack and
 * ScanOpenContainers walk the containers in index order.
 */
#include "client/GameState.h"

#include "client/ClientLink.h"
#include "client/ClientMemoryMap.h"
#include "client/TargetState.h"

namespace vandrel {
namespace M = ClientMemoryMap;

GameState::GameState(ClientLink& link, TargetState& target) : link_(link), target_(target) {}

std::uint32_t GameState::ReadPlayerCell(std::int32_t offset) {
  // The pointer is fetched anew for each value, so a block that moves is followed. Offsets are
  // zero or negative; cast to unsigned, -4 becomes 0xFFFFFFFC, and the wrapping addition yields p
  // - 4.
  const std::uint32_t p = link_.ReadInt32(M::PlayerPointerAddress);
  return link_.ReadInt32(p + static_cast<std::uint32_t>(offset));
}

std::uint32_t GameState::ReadPlayerX() {
  return ReadPlayerCell(M::PlayerXOffset);
}
std::uint32_t GameState::ReadPlayerY() {
  return ReadPlayerCell(M::PlayerYOffset);
}
std::uint32_t GameState::ReadPlayerZ() {
  return ReadPlayerCell(M::PlayerZOffset);
}
std::uint32_t GameState::ReadPlayerId() {
  return ReadPlayerCell(M::PlayerIdOffset);
}
std::uint32_t GameState::ReadPlayerHp() {
  return ReadPlayerCell(M::PlayerHpOffset);
}
std::uint32_t GameState::ReadPlayerMp() {
  return ReadPlayerCell(M::PlayerMpOffset);
}
std::uint32_t GameState::ReadPlayerMaxHp() {
  return link_.ReadInt32(M::PlayerMaxHpAddress);
}
std::uint32_t GameState::ReadPlayerMaxMp() {
  return link_.ReadInt32(M::PlayerMaxMpAddress);
}
std::uint32_t GameState::ReadPlayerCap() {
  return link_.ReadInt32(M::PlayerCapAddress);
}
std::uint32_t GameState::ReadTargetId() {
  return link_.ReadInt32(M::TargetIdAddress);
}

namespace {
std::uint32_t Field(int index, std::int32_t offset) {
  // Record 2 starts 2 * 156 = 312 bytes into the list, at 0x5C69E8, so its name lies at 0x5C69EC.
  return M::CreatureRecordAddress(index) + static_cast<std::uint32_t>(offset);
}
std::uint32_t ContainerField(int container, std::int32_t offset) {
  // Container 1 starts 492 bytes into the list, at 0x5CEFC4, which puts its volume at 0x5CEFF4.
  return M::ContainerRecordAddress(container) + static_cast<std::uint32_t>(offset);
}
} // namespace

std::uint32_t GameState::ReadCreatureId(int i) {
  return link_.ReadInt32(Field(i, M::CreatureIdOffset));
}
std::string GameState::ReadCreatureName(int i) {
  return link_.ReadText(Field(i, M::CreatureNameOffset));
}
std::uint32_t GameState::ReadCreatureX(int i) {
  return link_.ReadInt32(Field(i, M::CreatureXOffset));
}
std::uint32_t GameState::ReadCreatureY(int i) {
  return link_.ReadInt32(Field(i, M::CreatureYOffset));
}
std::uint32_t GameState::ReadCreatureZ(int i) {
  return link_.ReadInt32(Field(i, M::CreatureZOffset));
}
std::uint32_t GameState::ReadCreatureType(int i) {
  return link_.ReadInt32(Field(i, M::CreatureTypeOffset));
}
std::uint32_t GameState::ReadCreatureHealth(int i) {
  return link_.ReadInt32(Field(i, M::CreatureHealthOffset));
}
std::uint32_t GameState::ReadCreatureVisible(int i) {
  return link_.ReadInt32(Field(i, M::CreatureVisibleOffset));
}

std::string GameState::ReadContainerName(int c) {
  return link_.ReadText(ContainerField(c, M::ContainerNameOffset));
}
std::uint32_t GameState::ReadContainerVolume(int c) {
  return link_.ReadInt32(ContainerField(c, M::ContainerVolumeOffset));
}
std::uint32_t GameState::ReadContainerItemCount(int c) {
  return link_.ReadInt32(ContainerField(c, M::ContainerItemCountOffset));
}
std::uint32_t GameState::ReadContainerItemId(int c, int k) {
  // Slots are 12 bytes apart and begin 60 bytes into the record: slot 2 of container 0 is at
  // 0x5CEDD8 + 60 + 24 = 0x5CEE2C, with its count four bytes later.
  return link_.ReadInt32(M::ContainerSlotAddress(c, k) + M::ItemIdOffset);
}
std::uint32_t GameState::ReadContainerItemCountAt(int c, int k) {
  return link_.ReadInt32(M::ContainerSlotAddress(c, k) + M::ItemCountOffset);
}

bool GameState::IsOpenContainer(std::uint32_t volume, std::uint32_t itemCount) {
  // An empty backpack (volume 20, no items) therefore counts as closed. The upper limit also keeps
  // the slot loop in ScanOpenContainers to 40 rounds.
  return volume != 0 && itemCount != 0 && volume <= M::ContainerSanityLimit &&
         itemCount <= M::ContainerSanityLimit;
}

bool GameState::IsOwnContainerName(const std::string& name) {
  return name.find("Backpack") != std::string::npos || name.find("Bag") != std::string::npos;
}

std::uint32_t GameState::ReadLeftHandSlot() {
  return link_.ReadInt32(M::LeftHandSlotAddress);
}
std::uint32_t GameState::ReadRingSlot() {
  return link_.ReadInt32(M::RingSlotAddress);
}
std::uint32_t GameState::ReadAmmoSlot() {
  return link_.ReadInt32(M::AmmoSlotAddress);
}

std::string GameState::LookUpSelf() {
  // Read once, so all records are compared with the same id.
  const std::uint32_t playerId = ReadPlayerId();
  std::string name;
  for (int i = 0; i <= M::CreatureSelfScanLast; ++i) {
    // The loop goes on after a match, so a later record replaces both index and name. Without a
    // match the name is empty and SelfIndex keeps its former value.
    if (ReadCreatureId(i) != playerId) continue;
    link_.SelfIndex = i;
    name = ReadCreatureName(i);
  }
  return name;
}

void GameState::FindTargetIndex() {
  for (int i = 0; i <= M::CreatureScanLast; ++i) {
    // The attacked-creature cell is read again for each record, so a change during the scan takes
    // effect at once. When nothing matches, TargetIndex stays as it was.
    if (ReadCreatureId(i) == ReadTargetId()) {
      target_.TargetIndex = i;
      return;
    }
  }
}

int GameState::FindBackpack() {
  // The match is on part of the name, and the lowest index wins. Since 0 is also the answer when
  // none matches, callers cannot tell the two cases apart.
  for (int c = 0; c < M::ContainerCount; ++c)
    if (IsOwnContainerName(ReadContainerName(c))) return c;
  return 0;
}

void GameState::ScanOpenContainers(ClosedContainerRule rule, const ContainerVisitor& visitor) {
  for (int c = 0; c < M::ContainerCount; ++c) {
    // Volume and item count are read once per container, while ids and counts are read slot by
    // slot. If the visitor causes items to move, later slots show the new contents but the loop
    // bound stays the old one.
    const std::uint32_t volume = ReadContainerVolume(c);
    const std::uint32_t itemCount = ReadContainerItemCount(c);
    if (!IsOpenContainer(volume, itemCount)) {
      // With containers 0 and 2 open and 1 closed, EndScan visits only 0, while PassOver visits 0
      // and 2.
      if (rule == ClosedContainerRule::EndScan) return;
      continue;
    }
    for (int k = 0; k < static_cast<int>(itemCount); ++k) {
      const std::uint32_t id = ReadContainerItemId(c, k);
      const std::uint32_t count = ReadContainerItemCountAt(c, k);
      // This leaves the slot loop only; a visitor has no answer that ends the whole scan.
      if (visitor(c, k, id, count) == ScanNext::NextContainer) break;
    }
  }
}

} // namespace vandrel
