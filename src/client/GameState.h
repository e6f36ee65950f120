#pragma once
// Read-only questions about the game, each read afresh from the client's memory.
#include <cstdint>
#include <functional>
#include <string>

namespace vandrel {

class ClientLink;
struct TargetState;

// What a closed container (volume or item count 0 or above 40) does to a container scan.
enum class ClosedContainerRule {
  EndScan,  // every item action but UseWith, and the restacker
  PassOver, // UseWith
};

// The visitor's answer after seeing one item slot.
enum class ScanNext { NextSlot, NextContainer };

using ContainerVisitor =
    std::function<ScanNext(int container, int slot, std::uint32_t itemId, std::uint32_t count)>;

class GameState {
public:
  GameState(ClientLink& link, TargetState& target);

  std::uint32_t ReadPlayerX();
  std::uint32_t ReadPlayerY();
  std::uint32_t ReadPlayerZ();
  std::uint32_t ReadPlayerId();
  std::uint32_t ReadPlayerHp();
  std::uint32_t ReadPlayerMp();
  std::uint32_t ReadPlayerMaxHp();
  std::uint32_t ReadPlayerMaxMp();
  std::uint32_t ReadPlayerCap();
  std::uint32_t ReadTargetId();

  std::uint32_t ReadCreatureId(int index);
  std::string ReadCreatureName(int index);
  std::uint32_t ReadCreatureX(int index);
  std::uint32_t ReadCreatureY(int index);
  std::uint32_t ReadCreatureZ(int index);
  std::uint32_t ReadCreatureType(int index);
  std::uint32_t ReadCreatureHealth(int index);
  std::uint32_t ReadCreatureVisible(int index);

  std::string ReadContainerName(int container);
  std::uint32_t ReadContainerVolume(int container);
  std::uint32_t ReadContainerItemCount(int container);
  std::uint32_t ReadContainerItemId(int container, int slot);
  std::uint32_t ReadContainerItemCountAt(int container, int slot);
  // Both volume and item count between 1 and ContainerSanityLimit.
  static bool IsOpenContainer(std::uint32_t volume, std::uint32_t itemCount);
  // Name contains "Backpack" or "Bag", case-sensitive.
  static bool IsOwnContainerName(const std::string& name);

  std::uint32_t ReadLeftHandSlot();
  std::uint32_t ReadRingSlot();
  std::uint32_t ReadAmmoSlot();

  // Returns the character's name and refreshes SelfIndex (last matching record 0..150 wins).
  std::string LookUpSelf();
  // Sets TargetIndex to the first record 0..250 whose id equals the attacked-creature cell.
  void FindTargetIndex();
  // First container 0..10 whose name contains "Backpack" or "Bag"; 0 when none.
  int FindBackpack();
  // Visits the item slots of the open containers in scan order.
  void ScanOpenContainers(ClosedContainerRule rule, const ContainerVisitor& visitor);

private:
  std::uint32_t ReadPlayerCell(std::int32_t offset);
  ClientLink& link_;
  TargetState& target_;
};

} // namespace vandrel
