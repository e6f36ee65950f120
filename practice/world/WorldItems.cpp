// What the player carries: containers inside each other, weight and free capacity, slots.
#include "World.h"

#include <algorithm>

namespace vandrel::practice {

using nlohmann::json;

// Answers questions about item ownership by walking the tree of items that starts at the equipment
// slots, and lets the control interface fill slots and containers directly. Container records
// point into the same item objects, so a change made through an open record also changes the load
// that cap computes. Unlike moves requested by messages, direct placement checks no weight.
ItemPtr World::itemAt(const ItemPlace& place) const {
  if (place.kind == ItemPlace::InContainer && place.container >= 0 &&
      place.container < ContainerRecords &&
      containers_[static_cast<std::size_t>(place.container)].item) {
    const auto& contents = containers_[static_cast<std::size_t>(place.container)].item->contents;
    if (place.slot >= 0 && place.slot < static_cast<int>(contents.size()))
      return contents[static_cast<std::size_t>(place.slot)];
  } else if (place.kind == ItemPlace::InSlot && place.equipment >= 1 &&
             place.equipment <= EquipmentSlots) {
    return equipment_[static_cast<std::size_t>(place.equipment)];
  }
  return nullptr;
}

// An item holds itself, which lets applyMove refuse a direct move into itself and
// closeContainersOf match the item's own record.
bool World::holds(const ItemPtr& outer, const ItemPtr& inner) const {
  if (!outer || !inner) return false;
  if (outer == inner) return true;
  for (const auto& item : outer->contents)
    if (holds(item, inner)) return true;
  return false;
}

bool World::carried(const ItemPtr& item) const {
  if (!item) return false;
  // Index 0 is never filled by setSlot; an empty entry simply holds nothing.
  for (const auto& slot : equipment_)
    if (holds(slot, item)) return true;
  return false;
}

int World::weightOf(const ItemPtr& item) const {
  if (!item) return 0;
  const ItemKind& kind = items_.kind(item->id);
  // Only stackable items multiply by count, since a fluid's count is its kind. A bag of 800 with
  // 50 coins of 10 weighs 1300.
  int weight = kind.weight * (kind.flags & Stackable ? std::max(item->count, 1) : 1);
  for (const auto& inner : item->contents)
    weight += weightOf(inner);
  return weight;
}

int World::cap() const {
  int load = 0;
  for (const auto& item : equipment_)
    load += weightOf(item);
  // Rounded down to whole units: a maximum of 40000 with a load of 12345 leaves 276.
  return std::max(0, (maxCapHundredths_ - load) / 100);
}

void World::closeContainersOf(const ItemPtr& item) {
  for (auto& container : containers_)
    if (container.item && holds(item, container.item)) container = {};
}

bool World::setSlot(int slot, ItemPtr item) {
  if (slot < 1 || slot > EquipmentSlots) return false;
  equipment_[static_cast<std::size_t>(slot)] = std::move(item);
  return true;
}

bool World::addItem(int container, ItemPtr item) {
  if (container < 0 || container >= ContainerRecords) return false;
  auto& open = containers_[static_cast<std::size_t>(container)];
  if (!open.item ||
      static_cast<int>(open.item->contents.size()) >= items_.kind(open.item->id).volume)
    return false;
  // Appends at the end, whereas applyMove inserts at the front.
  open.item->contents.push_back(std::move(item));
  return true;
}

bool World::openContainer(int number, ItemPtr item, const std::string& name) {
  if (number < 0 || number >= ContainerRecords || !item) return false;
  // Must precede the move below, which empties item.
  if (!items_.has(item->id, Container)) items_.define(item->id, {name, Container, 20, 1000, 0});
  containers_[static_cast<std::size_t>(number)] = {std::move(item), name, false, {}};
  return true;
}

bool World::closeContainer(int number) {
  if (number < 0 || number >= ContainerRecords) return false;
  containers_[static_cast<std::size_t>(number)] = {};
  return true;
}

} // namespace vandrel::practice
