// Input from the bot: keys, right clicks and the game messages (attack, use, use with, move,
// stop, logout, say).
#include "World.h"

#include "Squares.h"

#include <algorithm>
#include <cctype>

namespace vandrel::practice {

using nlohmann::json;

namespace {
// Turns keys, mouse buttons and decoded frames into changes of the world and records each input as
// an event, in which "effect" names the outcome where there is one. Frames pass through
// receiveFrame and apply to one handler per message type, which checks the request against the
// current containers, slots or map stack before it changes anything. Clicks take a shorter path
// through useSquare, but meet use messages again in useItem and changeFloor. Refused item requests
// also show a status text. Deadlines for speech, steps and attacks are set relative to now_, the
// world's own clock.
constexpr int SpeechMs = 3000;
} // namespace

// ---------------------------------------------------------------- keys and clicks

void World::key(const std::string& name, bool down, bool control) {
  // Key releases and names outside Arrows are recorded as well, just without an effect.
  json event{{"kind", "key"}, {"key", name}, {"down", down}, {"ctrl", control}};
  // Map y grows towards the south, so "up" subtracts one: from (100, 100) it leads to (100, 99).
  static const std::map<std::string, std::pair<int, int>> Arrows{
      {"up", {0, -1}}, {"down", {0, 1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
  const auto arrow = Arrows.find(name);
  if (down && arrow != Arrows.end() && loggedIn_) {
    Creature& me = self();
    const char facing = name == "up" ? 'n' : name == "down" ? 's' : name == "left" ? 'w' : 'e';
    if (control) {
      me.facing = facing;
      event["effect"] = "turned";
    } else {
      // The arrow key takes over from a walk in progress, so the flag is cleared even if the step
      // then fails.
      walking_ = false;
      const Position to{me.pos.x + arrow->second.first, me.pos.y + arrow->second.second, me.pos.z};
      if (moveOne(me, to)) {
        event["effect"] = "stepped";
      } else {
        // A failed step still turns the player towards the square it was meant for.
        me.facing = facing;
        event["effect"] = "blocked";
      }
      // The delay is charged for blocked steps too: at now_ 1000 with stepMs_ 300, the next step
      // time becomes 1300.
      nextStepAt_ = now_ + stepMs_;
    }
  }
  record(std::move(event));
}

void World::rightButton(bool down, int x, int y, std::optional<std::pair<int, int>> square) {
  json event{{"kind", "click"}, {"button", "right"}, {"down", down}, {"x", x}, {"y", y}};
  if (square) {
    event["dx"] = square->first;
    event["dy"] = square->second;
    const Position me = player().pos;
    event["square"] = PositionJson({me.x + square->first, me.y + square->second, me.z});
  }
  // Recorded before useSquare runs, so that whatever the click sets off is logged after the click
  // itself.
  record(std::move(event));
  // The click acts when the button comes up, on the square under the pointer then.
  if (!down && square && loggedIn_) useSquare(square->first, square->second);
}

// A click carries no stack position, so this searches the tile for the first item that climbs or
// opens. Creatures are passed over and other items, food for example, don't respond. Offset (1,
// -1) is within reach, (2, 0) is not.
void World::useSquare(int dx, int dy) {
  const Position me = player().pos;
  const Position at{me.x + dx, me.y + dy, me.z};
  if (std::max(std::abs(dx), std::abs(dy)) > 1) return; // out of reach: nothing happens
  const Tile* tile = findTile(at);
  if (!tile) return;
  json effect;
  // The topmost usable thing answers: top items, then other items, then the ground.
  std::vector<ItemPtr> order(tile->top.begin(), tile->top.end());
  order.insert(order.end(), tile->down.begin(), tile->down.end());
  for (const auto& item : order) {
    if (items_.has(item->id, ClimbUp)) {
      // A smaller z is a higher floor: climbing from z 8 leads to z 7, while the holes in the
      // ground below add one.
      changeFloor({at.x, at.y, at.z - 1});
      return;
    }
    if (items_.has(item->id, Container)) {
      // Takes the lowest closed record: with 0 and 1 open, the container becomes number 2. The
      // search stops at the last record without testing it, so when all are open the last one is
      // replaced.
      int number = 0;
      while (number < ContainerRecords - 1 && containers_[static_cast<std::size_t>(number)].item)
        ++number;
      // The click's event has already been recorded, so the effect that useItem writes has nowhere
      // to go.
      json ignored;
      useItem(item, std::nullopt, number, at, true, ignored);
      return;
    }
  }
  // Reached only if no item answered, so a ladder or container lying on a hole takes precedence
  // over it.
  if (items_.has(tile->ground, UseDown) || items_.has(tile->ground, FallDown))
    changeFloor({at.x, at.y, at.z + 1});
}

// ---------------------------------------------------------------- messages

void World::receiveFrame(std::span<const std::uint8_t> bytes) {
  const Frame frame = DecodeFrame(bytes);
  json event = FrameJson(frame);
  event["kind"] = "packet";
  const bool ignoredAnyway = std::holds_alternative<MalformedMessage>(frame.message) ||
                             std::holds_alternative<UnknownMessage>(frame.message);
  // Malformed and unknown messages go on to apply even when logged out and get its plain
  // "ignored"; the longer text marks messages that would have acted if the player were logged in.
  if (!loggedIn_ && !ignoredAnyway)
    event["effect"] = "ignored: logged out";
  else
    apply(frame.message, event);
  record(std::move(event));
}

void World::apply(const Message& message, json& event) {
  if (const auto* attack = std::get_if<AttackMessage>(&message)) {
    applyAttack(attack->id, event);
  } else if (const auto* use = std::get_if<UseMessage>(&message)) {
    applyUse(*use, event);
  } else if (const auto* useWith = std::get_if<UseWithMessage>(&message)) {
    applyUseWith(*useWith, event);
  } else if (const auto* move = std::get_if<MoveMessage>(&message)) {
    applyMove(*move, event);
  } else if (std::holds_alternative<StopMessage>(message)) {
    stopAll();
    event["effect"] = "stopped";
  } else if (std::holds_alternative<LogoutMessage>(message)) {
    setLoggedIn(false);
    event["effect"] = "logged out";
  } else if (const auto* say = std::get_if<SayMessage>(&message)) {
    applySay(say->text, event);
  } else {
    event["effect"] = "ignored";
  }
}

// Both target values are cleared together, as applyAttack sets them together; otherwise the
// client's cell would still name a creature the player no longer attacks.
void World::stopAll() {
  attackTarget_ = 0;
  targetCell_ = 0;
  walking_ = false;
}

// A refused target also ends the attack already in progress, instead of leaving the old target in
// place.
void World::applyAttack(std::uint32_t id, json& event) {
  const Creature* target = findCreature(id);
  if (!target || target->dead || target->kind == CreatureKind::Player || !inView(target->pos)) {
    attackTarget_ = 0;
    targetCell_ = 0;
    event["effect"] = "no such creature in view";
    return;
  }
  attackTarget_ = id;
  targetCell_ = id;
  // Switching targets can't shorten a running delay. At now_ 4000, a next attack due at 5000 stays
  // at 5000, while one due since 3000 moves to 4200.
  nextPlayerAttackAt_ = std::max(nextPlayerAttackAt_, now_ + 200);
  event["effect"] = "attacking";
}

void World::applySay(const std::string& text, json& event) {
  Creature& me = self();
  me.speech = text.substr(0, 200);
  me.speechUntil = now_ + SpeechMs;
  event["effect"] = "said";
  std::string lower = text;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the whole text counts as a greeting, in upper or lower case: "Hi" does, "hi there"
  // doesn't.
  if (lower != "hi" && lower != "hello") return;
  // The first living Npc in list order on the same floor and within 3 squares answers, even if
  // another stands nearer.
  for (auto& creature : creatures_) {
    if (creature.kind != CreatureKind::Npc || creature.dead || creature.pos.z != me.pos.z ||
        Chebyshev(creature.pos, me.pos) > 3)
      continue;
    creature.speech = "Hello, " + me.name + ".";
    creature.speechUntil = now_ + SpeechMs;
    event["effect"] = "greeted";
    return;
  }
}

// Does no checking: the caller must have verified that the record is open and the slot exists, and
// must not have changed the contents since.
void World::removeFromContainer(int container, int slot) {
  auto& contents = containers_[static_cast<std::size_t>(container)].item->contents;
  contents.erase(contents.begin() + slot);
}

// Finds the item by its place and then compares its id with the one in the message, so a request
// based on an outdated view is refused instead of using whatever lies there now.
void World::applyUse(const UseMessage& message, json& event) {
  const ItemPlace& place = message.from;
  const ItemId itemId = message.item;
  const int openAs = message.index;
  if (place.kind == ItemPlace::InContainer) {
    if (place.container < 0 || place.container >= ContainerRecords ||
        !containers_[static_cast<std::size_t>(place.container)].item) {
      event["effect"] = "no such container";
      return clientStatus(StatusTexts::NotPossible);
    }
    auto& contents = containers_[static_cast<std::size_t>(place.container)].item->contents;
    if (place.slot >= static_cast<int>(contents.size()) ||
        contents[static_cast<std::size_t>(place.slot)]->id != itemId) {
      event["effect"] = "no such item";
      return clientStatus(StatusTexts::NotPossible);
    }
    useItem(contents[static_cast<std::size_t>(place.slot)],
            std::make_pair(place.container, place.slot), openAs, {}, false, event);
  } else if (place.kind == ItemPlace::InSlot) {
    if (place.equipment < 1 || place.equipment > EquipmentSlots ||
        !equipment_[static_cast<std::size_t>(place.equipment)] ||
        equipment_[static_cast<std::size_t>(place.equipment)]->id != itemId) {
      event["effect"] = "no such item";
      return clientStatus(StatusTexts::NotPossible);
    }
    useItem(equipment_[static_cast<std::size_t>(place.equipment)], std::nullopt, openAs, {}, false,
            event);
  } else {
    if (!inView(place.map)) {
      event["effect"] = "too far";
      return clientStatus(StatusTexts::TooFar);
    }
    const auto stack = things(place.map);
    const auto stackPosition = static_cast<std::size_t>(message.stack);
    if (stackPosition >= stack.size() || stack[stackPosition].id != itemId) {
      event["effect"] = "no such thing";
      return clientStatus(StatusTexts::NotPossible);
    }
    Tile* tile = findTile(place.map);
    ItemPtr item;
    // Map the stack position back onto the tile's lists.
    std::size_t index = stackPosition;
    // Position 0 is the ground, which is an id and not an item, so it leaves item null for the
    // check below.
    if (index == 0) {
      item = nullptr;
    } else if (index - 1 < tile->top.size()) {
      item = tile->top[index - 1];
    } else {
      std::size_t creaturesHere = 0;
      for (const auto& thing : stack)
        creaturesHere += thing.id == ClientLayout::CreatureThingId ? 1 : 0;
      // Skips ground, top items and creatures. With one ladder and one creature, position 3 gives
      // 3 - 1 - 1 - 1 = 0, the newest other item. For a creature's own position the unsigned
      // result can wrap around, so the id is tested first.
      const std::size_t downIndex = index - 1 - tile->top.size() - creaturesHere;
      if (stack[index].id != ClientLayout::CreatureThingId && downIndex < tile->down.size())
        item = tile->down[downIndex];
    }
    if (!item) {
      if (index == 0 && (items_.has(tile->ground, UseDown) || items_.has(tile->ground, FallDown)) &&
          Chebyshev(place.map, player().pos) <= 1) {
        event["effect"] = "went down";
        return changeFloor({place.map.x, place.map.y, place.map.z + 1});
      }
      event["effect"] = "cannot use";
      return clientStatus(StatusTexts::CannotUse);
    }
    useItem(item, std::nullopt, openAs, place.map, true, event);
  }
}

// The order of the branches decides for items with several flags: a container opens whatever else
// it is. Returns true if the item did something; each path writes the effect.
bool World::useItem(const ItemPtr& item, std::optional<std::pair<int, int>> inContainer, int openAs,
                    Position mapPos, bool onMap, json& event) {
  const ItemKind& kind = items_.kind(item->id);
  if (kind.flags & Container) {
    // A requested number outside the records falls back to the last one. Whatever the chosen
    // record showed before is replaced.
    const int number = openAs >= 0 && openAs < ContainerRecords ? openAs : ContainerRecords - 1;
    containers_[static_cast<std::size_t>(number)] = {item, kind.name, onMap, mapPos};
    event["effect"] = "opened as container " + std::to_string(number);
    return true;
  }
  if (onMap && (kind.flags & ClimbUp)) {
    if (Chebyshev(mapPos, player().pos) > 1) {
      event["effect"] = "too far";
      clientStatus(StatusTexts::TooFar);
      return false;
    }
    event["effect"] = "climbed";
    changeFloor({mapPos.x, mapPos.y, mapPos.z - 1});
    return true;
  }
  if (kind.flags & Food) {
    // Food is refused whole if it would pass 1200: with power 300, a player at 900 ticks can still
    // eat and one at 901 can't.
    if (foodTicks_ + kind.power > 1200) {
      event["effect"] = "full";
      clientStatus(StatusTexts::Full);
      return false;
    }
    foodTicks_ += kind.power;
    event["effect"] = "ate";
    // The last piece must be removed from wherever it lay. item may refer to the very element
    // being erased or reset, so don't use it after this block.
    if (--item->count <= 0) {
      if (inContainer)
        removeFromContainer(inContainer->first, inContainer->second);
      else if (onMap) {
        if (Tile* tile = findTile(mapPos)) std::erase(tile->down, item);
      } else {
        for (auto& slot : equipment_)
          if (slot == item) slot.reset();
      }
    }
    return true;
  }
  // The item object is changed in place, so the platinum coin keeps the container slot or square
  // of the gold.
  if (item->id == ItemIds::GoldCoin && item->count == 100) {
    item->id = ItemIds::PlatinumCoin;
    item->count = 1;
    event["effect"] = "changed gold";
    return true;
  }
  if (kind.flags & Fluid) return drink(item, event);
  event["effect"] = "cannot use";
  clientStatus(StatusTexts::CannotUse);
  return false;
}

// For a fluid item, count holds the kind of fluid, not an amount. Kinds other than mana, life and
// empty are used up without changing hp or mp.
bool World::drink(const ItemPtr& vial, json& event) {
  if (vial->count == FluidMana) {
    mp_ = std::min(maxMp_, mp_ + random(70, 130));
  } else if (vial->count == FluidLife) {
    Creature& me = self();
    me.hp = std::min(me.maxHp, me.hp + random(40, 80));
  } else if (vial->count == FluidEmpty) {
    event["effect"] = "empty";
    clientStatus("It is empty.");
    return false;
  }
  event["effect"] = "drank fluid " + std::to_string(vial->count);
  vial->count = FluidEmpty;
  return true;
}

// Since itemAt returns null for map squares, a tool or rune must lie in an open container or an
// equipment slot to be used on a target.
void World::applyUseWith(const UseWithMessage& message, json& event) {
  const ItemPlace& from = message.from;
  const ItemPlace& to = message.to;
  const ItemId itemId = message.item;
  const ItemPtr item = itemAt(from);
  if (!item || item->id != itemId) {
    event["effect"] = "no such item";
    return clientStatus(StatusTexts::NotPossible);
  }
  if (to.kind != ItemPlace::OnMap) {
    event["effect"] = "target is not on the map";
    return clientStatus(StatusTexts::NotPossible);
  }
  const Tile* tile = findTile(to.map);
  if (!tile || !inView(to.map)) {
    event["effect"] = "too far";
    return clientStatus(StatusTexts::TooFar);
  }
  const std::uint32_t targetThing = message.target;
  const ItemKind& kind = items_.kind(item->id);
  if (kind.flags & RopeTool) {
    // The message must name the ground itself as target; naming another thing on a rope spot is
    // refused.
    const bool ropeSpot = items_.has(tile->ground, RopeSpot) && targetThing == tile->ground;
    if (!ropeSpot || Chebyshev(to.map, player().pos) > 1) {
      event["effect"] = "not a rope spot";
      return clientStatus(StatusTexts::NotPossible);
    }
    event["effect"] = "roped up";
    return changeFloor({to.map.x, to.map.y, to.map.z - 1});
  }
  Creature* creature = nullptr;
  if (targetThing == ClientLayout::CreatureThingId) {
    // If several creatures share the square, the first in stack order is the target.
    for (const auto& thing : things(to.map))
      if (thing.id == ClientLayout::CreatureThingId) {
        creature = findCreature(thing.data);
        break;
      }
  }
  if ((kind.flags & (DamageRune | HealRune)) && creature) {
    if (kind.flags & DamageRune) {
      // The roll runs from half power to full power, so a rune of power 150 rolls between 75 and
      // 150. An item with both rune flags does damage.
      damageCreature(*creature, random(kind.power / 2, kind.power));
      event["effect"] = "rune hit " + std::to_string(creature->id);
    } else {
      creature->hp = std::min(creature->maxHp, creature->hp + random(kind.power / 2, kind.power));
      event["effect"] = "rune healed " + std::to_string(creature->id);
    }
    // count serves as the rune's charges. itemAt found the item, so its place is either a
    // container or an equipment slot. The local pointer keeps the item alive after removal.
    if (--item->count <= 0) {
      if (from.kind == ItemPlace::InContainer)
        removeFromContainer(from.container, from.slot);
      else
        equipment_[static_cast<std::size_t>(from.equipment)].reset();
    }
    return;
  }
  // drink writes its own effect, including "empty", so returning here keeps it from being
  // overwritten below.
  if ((kind.flags & Fluid) && creature && creature->kind == CreatureKind::Player) {
    drink(item, event);
    return;
  }
  event["effect"] = "cannot use";
  clientStatus(StatusTexts::CannotUse);
}

// All checks come before the first change, so a refused move leaves source and destination as they
// were.
void World::applyMove(const MoveMessage& message, json& event) {
  const ItemPlace& from = message.from;
  const ItemPlace& to = message.to;
  const ItemId itemId = message.item;
  const int wanted = message.count;
  if (from.kind == ItemPlace::OnMap || to.kind == ItemPlace::OnMap) {
    event["effect"] = "moves on the map are not supported";
    return clientStatus(StatusTexts::NotPossible);
  }
  // Find the source.
  const ItemPtr source = itemAt(from);
  if (!source || source->id != itemId) {
    event["effect"] = "no such item";
    return clientStatus(StatusTexts::NotPossible);
  }
  const bool stackable = items_.has(source->id, Stackable);
  // Zero, a negative or too large a count means the whole stack: from 80 coins, 30 moves 30, but 0
  // or 200 moves 80.
  const int count =
      !stackable ? 1 : (wanted <= 0 || wanted > source->count ? source->count : wanted);
  const bool whole = !stackable || count == source->count;

  // Check the destination.
  ItemPtr destinationContainer;
  if (to.kind == ItemPlace::InContainer) {
    if (to.container < 0 || to.container >= ContainerRecords ||
        !containers_[static_cast<std::size_t>(to.container)].item) {
      event["effect"] = "no such container";
      return clientStatus(StatusTexts::NotPossible);
    }
    destinationContainer = containers_[static_cast<std::size_t>(to.container)].item;
    // Without this a bag could end up inside itself, directly or through an inner bag, and the
    // recursive walks in holds and weightOf would never end.
    if (holds(source, destinationContainer)) {
      event["effect"] = "into itself";
      return clientStatus(StatusTexts::Impossible);
    }
    const int volume = items_.kind(destinationContainer->id).volume;
    if (static_cast<int>(destinationContainer->contents.size()) >= std::min(volume, 36)) {
      event["effect"] = "container full";
      return clientStatus(StatusTexts::ContainerFull);
    }
  } else if (to.equipment < 1 || to.equipment > EquipmentSlots) {
    event["effect"] = "no such slot";
    return clientStatus(StatusTexts::NotPossible);
  } else {
    const ItemPtr& occupant = equipment_[static_cast<std::size_t>(to.equipment)];
    // An occupied slot accepts only more of the same stackable item, up to 100 together: 60 and 40
    // fit, 60 and 41 don't.
    if (occupant && !(occupant->id == source->id && stackable && occupant != source &&
                      occupant->count + count <= 100)) {
      event["effect"] = "slot taken";
      return clientStatus(StatusTexts::NotPossible);
    }
  }
  // Weight: things coming in from outside the player's own belongings.
  const bool fromOutside = !carried(source);
  // Rearranging belongings adds no load, so capacity matters only for items entering from outside.
  // Must be worked out before the item is taken out, because removal changes what carried finds.
  const bool intoInventory = to.kind == ItemPlace::InSlot || carried(destinationContainer);
  const int movedWeight = whole ? weightOf(source) : items_.kind(source->id).weight * count;
  if (fromOutside && intoInventory && movedWeight > cap() * 100) {
    event["effect"] = "too heavy";
    return clientStatus(StatusTexts::TooHeavy);
  }
  // Take it out.
  ItemPtr moving;
  if (whole) {
    moving = source;
    if (from.kind == ItemPlace::InContainer)
      removeFromContainer(from.container, from.slot);
    else
      equipment_[static_cast<std::size_t>(from.equipment)].reset();
  } else {
    // The rest of the stack keeps its place, and the part taken becomes an item of its own.
    source->count -= count;
    moving = MakeItem(source->id, count);
  }
  // Put it in.
  if (destinationContainer) {
    // The newest item goes to the front whatever slot the message named, and stacks are not merged
    // inside containers.
    destinationContainer->contents.insert(destinationContainer->contents.begin(), moving);
  } else {
    ItemPtr& occupant = equipment_[static_cast<std::size_t>(to.equipment)];
    if (occupant)
      occupant->count += moving->count;
    else
      occupant = moving;
  }
  event["effect"] = "moved " + std::to_string(count);
}

} // namespace vandrel::practice
