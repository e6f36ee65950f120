// The world as the control interface's "state" shows it.
#include "World.h"

#include <algorithm>

namespace vandrel::practice {

using nlohmann::json;

namespace {
const char* KindName(CreatureKind kind) {
  switch (kind) {
  case CreatureKind::Player:
    return "player";
  case CreatureKind::Monster:
    return "monster";
  case CreatureKind::Npc:
    return "npc";
  case CreatureKind::OtherPlayer:
    return "character";
  case CreatureKind::GameMaster:
    return "gm";
  }
  // Reached only by a value that matches no enumerator; the switch has no default.
  return "monster";
}
} // namespace

// ---------------------------------------------------------------- state

json World::ItemJson(const ItemPtr& item) {
  // A null item becomes JSON null, so an empty slot still shows up under its key.
  if (!item) return nullptr;
  json value{{"id", item->id}, {"count", item->count}};
  // The "items" key exists only when something is inside, so a reader can't tell an empty
  // container from a plain item by this value. Nested containers are followed to their full depth.
  if (!item->contents.empty()) {
    value["items"] = json::array();
    for (const auto& inner : item->contents)
      value["items"].push_back(ItemJson(inner));
  }
  return value;
}

json World::stateJson() const {
  const Creature& me = player();
  json state;
  state["scenario"] = scenarioName_;
  state["time_ms"] = now_;
  state["paused"] = paused_;
  // The facing is wrapped in a one-letter string because the JSON library would store a bare char
  // as a number.
  state["player"] = {{"name", me.name},
                     {"id", me.id},
                     {"x", me.pos.x},
                     {"y", me.pos.y},
                     {"z", me.pos.z},
                     {"hp", me.hp},
                     {"max_hp", me.maxHp},
                     {"mp", mp_},
                     {"max_mp", maxMp_},
                     {"cap", cap()},
                     {"health", me.healthPercent()},
                     {"logged_in", loggedIn_},
                     {"walking", walking_},
                     {"facing", std::string(1, me.facing)},
                     {"index", me.record},
                     {"light", light_},
                     {"light_color", lightColour_},
                     {"speech", me.speech}};
  json creatures = json::array();
  // Sorts pointers, not the creatures themselves, so the order of creatures_ stays as it is. The
  // time step relies on that order when it leaves out entry 0.
  std::vector<const Creature*> sorted;
  for (const auto& creature : creatures_)
    sorted.push_back(&creature);
  std::sort(sorted.begin(), sorted.end(),
            [](const Creature* a, const Creature* b) { return a->record < b->record; });
  for (const Creature* creature : sorted) {
    // Dead creatures stay in the list until stepDecay erases them, with hp held at 0 however far
    // the last blow went below it. "visible" depends on position alone, so it can be true for a
    // dead creature.
    creatures.push_back({{"id", creature->id},
                         {"name", creature->name},
                         {"kind", KindName(creature->kind)},
                         {"type", creature->typeCode},
                         {"x", creature->pos.x},
                         {"y", creature->pos.y},
                         {"z", creature->pos.z},
                         {"hp", std::max(creature->hp, 0)},
                         {"max_hp", creature->maxHp},
                         {"health", creature->healthPercent()},
                         {"dead", creature->dead},
                         {"visible", inView(creature->pos)},
                         {"index", creature->record},
                         {"self", creature->kind == CreatureKind::Player},
                         {"speech", creature->speech}});
  }
  state["creatures"] = creatures;
  json containers = json::array();
  for (std::size_t c = 0; c < containers_.size(); ++c) {
    const auto& open = containers_[c];
    // Closed entries are skipped but the numbers are not closed up: with 0 and 2 open, the list
    // has two entries numbered 0 and 2. A reader must go by "number", not by the place in the
    // list.
    if (!open.item) continue;
    json items = json::array();
    for (const auto& item : open.item->contents)
      items.push_back(ItemJson(item));
    containers.push_back({{"number", c},
                          {"name", open.name},
                          {"id", open.item->id},
                          {"volume", items_.kind(open.item->id).volume},
                          {"on_map", open.onMap},
                          {"items", items}});
  }
  state["containers"] = containers;
  // Keys are the slot numbers as text, starting at "1"; index 0 is not shown. Keys sort as text,
  // so "10" comes before "2".
  json slots = json::object();
  for (int s = 1; s <= EquipmentSlots; ++s)
    slots[std::to_string(s)] = ItemJson(equipment_[static_cast<std::size_t>(s)]);
  // Slots 6, 9 and 10 appear here by name and again under "slots". Slot 10 is the one
  // stepPlayerAttack takes arrows from, so a change of numbering must be made in both places.
  state["equipment"] = {{"left_hand", ItemJson(equipment_[6])},
                        {"ring", ItemJson(equipment_[9])},
                        {"ammo", ItemJson(equipment_[10])},
                        {"slots", slots}};
  state["target"] = attackTarget_;
  state["target_cell"] = targetCell_;
  state["goto"] = {{"x", goTo_[0]}, {"y", goTo_[1]}, {"z", goTo_[2]}};
  state["status_text"] = statusText_;
  state["see_id"] = seeId_;
  // Each body's contents are read at the time of the call, so loot already taken out no longer
  // appears. The entry itself lasts until stepDecay removes the body.
  json bodies = json::array();
  for (const auto& body : bodies_)
    bodies.push_back(
        {{"x", body.pos.x}, {"y", body.pos.y}, {"z", body.pos.z}, {"item", ItemJson(body.item)}});
  state["bodies"] = bodies;
  state["last_event"] = eventCount_;
  return state;
}

} // namespace vandrel::practice
