/*
 * Turns one JSON request into a call on the world or on a hook, and the outcome into one JSON
 * answer. handleLine() parses the text, handle() checks the request's shape, and dispatch() picks
 * a branch by the "cmd" string. The field helpers throw CommandError on bad input, and handle()
 * turns that into an error answer, so a branch can simply throw. A branch reads its fields before
 * it calls the world, and handle() adds "ok" to the object it returns.
 */
#include "ControlCommands.h"

#include "ClientImage.h"
#include "ValueRanges.h"

namespace vandrel::practice {

using nlohmann::json;

namespace {

class CommandError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

json Error(const std::string& text) {
  return {{"ok", false}, {"error", text}};
}

int IntField(const json& request, const char* name) {
  if (!request.contains(name)) throw CommandError(std::string("missing \"") + name + "\"");
  const json& value = request[name];
  if (!value.is_number_integer())
    throw CommandError(std::string("\"") + name + "\" must be an integer");
  const auto number = value.get<long long>();
  // The bounds cover signed and unsigned 32-bit numbers alike, because ids use the full unsigned
  // range. 4294967295 becomes -1 in the cast below and turns back into 4294967295 when a caller
  // casts it to std::uint32_t.
  if (number < -2147483648LL || number > 4294967295LL)
    throw CommandError(std::string("\"") + name + "\" is out of range");
  return static_cast<int>(number);
}

// Only a missing field takes the fallback; one that is present but wrong, even null, is still
// refused.
int IntField(const json& request, const char* name, int fallback) {
  return request.contains(name) ? IntField(request, name) : fallback;
}

// An integer the world multiplies or shows: refused outside its range.
int RangedField(const json& request, const char* name, ValueRange range) {
  const int value = IntField(request, name);
  if (!range.contains(value))
    throw CommandError(std::string("\"") + name + "\" is " + std::to_string(range.low) + " to " +
                       std::to_string(range.high));
  return value;
}

// The fallback is returned without a range check, so keeping it sensible is up to the caller.
int RangedField(const json& request, const char* name, int fallback, ValueRange range) {
  return request.contains(name) ? RangedField(request, name, range) : fallback;
}

std::string TextField(const json& request, const char* name) {
  if (!request.contains(name) || !request[name].is_string())
    throw CommandError(std::string("\"") + name + "\" must be a string");
  return request[name].get<std::string>();
}

Position PositionFields(const json& request) {
  return {RangedField(request, "x", Ranges::Coordinate),
          RangedField(request, "y", Ranges::Coordinate), RangedField(request, "z", Ranges::Floor)};
}

// The outermost item has depth 0, so items can sit at depths 0 to 8. One at depth 8 may carry an
// empty list but no further item.
constexpr int MaxItemNesting = 8; // containers inside containers

ItemPtr ItemFromJson(const json& value, int depth = 0);

// The "items" of `value`, if any, go into `item`.
void ContentsFromJson(const json& value, Item& item, int depth) {
  if (!value.contains("items")) return;
  const json& items = value["items"];
  if (!items.is_array()) throw CommandError("\"items\" must be a list");
  if (!items.empty() && depth >= MaxItemNesting) throw CommandError("items nested too deeply");
  for (const auto& inner : items)
    item.contents.push_back(ItemFromJson(inner, depth + 1));
}

// Recurses through ContentsFromJson(), which adds 1 to the depth per level. If an inner item is
// refused, the shared pointers release what was built so far.
ItemPtr ItemFromJson(const json& value, int depth) {
  if (!value.is_object()) throw CommandError("an item is an object with \"id\"");
  const int id = RangedField(value, "id", Ranges::ItemId);
  auto item = MakeItem(static_cast<ItemId>(id), RangedField(value, "count", 1, Ranges::ItemCount));
  ContentsFromJson(value, *item, depth);
  return item;
}

CreatureKind KindFromText(const std::string& kind) {
  if (kind == "monster") return CreatureKind::Monster;
  if (kind == "npc") return CreatureKind::Npc;
  if (kind == "character" || kind == "player") return CreatureKind::OtherPlayer;
  if (kind == "gm") return CreatureKind::GameMaster;
  throw CommandError("kind is monster, npc, character or gm");
}

// A string is looked up as a slot name, where 0 means no match; anything else must be an integer
// within the slot range.
int SlotField(const json& request) {
  if (request.contains("slot") && request["slot"].is_string()) {
    const int slot = SlotNumberFromName(request["slot"].get<std::string>());
    if (slot == 0) throw CommandError("unknown slot");
    return slot;
  }
  const int slot = IntField(request, "slot");
  if (slot < 1 || slot > EquipmentSlots) throw CommandError("slots are 1 to 10");
  return slot;
}

} // namespace

// Indent -1 keeps the JSON on one line, and line breaks inside strings are escaped, so the one
// added here is the only one and marks the end of the answer.
std::string DumpLine(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string ControlCommands::handleLine(const std::string& line) {
  // Set here as well as in handle(), because a line that fails to parse returns before reaching
  // it.
  lastOnlyRead_ = true;
  json request;
  try {
    request = json::parse(line);
  } catch (const json::exception& error) {
    return DumpLine(Error(std::string("bad JSON: ") + error.what()));
  }
  return DumpLine(handle(request));
}

json ControlCommands::handle(const json& request) {
  lastOnlyRead_ = true;
  try {
    if (!request.is_object()) return Error("a request is a JSON object");
    if (!request.contains("cmd") || !request["cmd"].is_string())
      return Error("a request needs \"cmd\" as a string");
    const std::string& command = request["cmd"].get_ref<const std::string&>();
    // Decided by name before dispatch() runs, so any other command counts as changing something,
    // even if dispatch() then refuses it. A new command that only reads must be added here.
    lastOnlyRead_ = command == "state" || command == "events" || command == "tile";
    json answer = dispatch(command, request);
    // Written last, so it overrides an "ok" that the describe hook may have supplied.
    answer["ok"] = true;
    return answer;
  } catch (const CommandError& error) {
    return Error(error.what());
  } catch (const std::exception& error) {
    // Also receives what the JSON library throws, such as the type error for a "wander" that is
    // not a boolean. CommandError has to be caught before this, since it derives from
    // std::exception too.
    return Error(std::string("bad request: ") + error.what());
  }
}

json ControlCommands::dispatch(const std::string& command, const json& request) {
  if (command == "state") {
    json state = world_.stateJson();
    // Keys from the hook replace keys of the same name from the world.
    if (hooks_.describe) state.update(hooks_.describe());
    return state;
  }
  if (command == "events") {
    const int since = IntField(request, "since", 0);
    return {{"events", world_.eventsSince(static_cast<std::uint64_t>(std::max(since, 0)))},
            {"last", world_.lastEvent()}};
  }
  if (command == "spawn") {
    CreatureSpec spec = CreatureDefaults(
        KindFromText(request.contains("kind") ? TextField(request, "kind") : "monster"));
    spec.name = TextField(request, "name").substr(0, 31);
    spec.at = PositionFields(request);
    spec.hp = RangedField(request, "hp", spec.hp, Ranges::MaxPoints);
    spec.damageMin = RangedField(request, "damage_min", 0, Ranges::Points);
    // The maximum is never below the minimum: damage_min 20 with damage_max 5, or with none given,
    // yields 20 to 20.
    spec.damageMax = std::max(spec.damageMin,
                              RangedField(request, "damage_max", spec.damageMin, Ranges::Points));
    spec.body = static_cast<ItemId>(
        RangedField(request, "body", static_cast<int>(spec.body), Ranges::BodyId));
    if (request.contains("loot")) {
      if (!request["loot"].is_array()) throw CommandError("\"loot\" must be a list");
      for (const auto& entry : request["loot"]) {
        if (!entry.is_object()) throw CommandError("a loot entry is an object with \"id\"");
        // Without "min" and "max" an entry drops a count of 1; a "max" below "min" is raised to
        // it, as with damage.
        const int min = RangedField(entry, "min", 1, Ranges::ItemCount);
        spec.loot.push_back({static_cast<ItemId>(RangedField(entry, "id", Ranges::ItemId)), min,
                             std::max(min, RangedField(entry, "max", min, Ranges::ItemCount)),
                             RangedField(entry, "chance", 100, Ranges::Percent)});
      }
    }
    // Requests give seconds and the spec holds milliseconds: "respawn" 60 is stored as 60000. The
    // default is divided first so that it passes through the same conversion.
    spec.respawnMs = RangedField(request, "respawn", spec.respawnMs / 1000, Ranges::Seconds) * 1000;
    spec.radius = RangedField(request, "radius", spec.radius, Ranges::Radius);
    spec.wanders = request.value("wander", spec.wanders);
    spec.typeCode =
        static_cast<std::uint32_t>(IntField(request, "type", static_cast<int>(spec.typeCode)));
    const std::uint32_t id = world_.spawnCreature(spec, true);
    if (id == 0)
      throw CommandError("no room: the creature list is full or the square is off the map");
    const Creature* creature = world_.creatureById(id);
    // The index is -1 if the new creature cannot be found again by its id.
    return {{"id", id}, {"index", creature ? creature->record : -1}};
  }
  if (command == "kill") {
    if (!world_.killCreature(static_cast<std::uint32_t>(IntField(request, "id"))))
      throw CommandError("no living creature with that id");
    return json::object();
  }
  if (command == "remove") {
    if (!world_.removeCreature(static_cast<std::uint32_t>(IntField(request, "id"))))
      throw CommandError("no creature with that id");
    return json::object();
  }
  if (command == "move_creature") {
    if (!world_.moveCreature(static_cast<std::uint32_t>(IntField(request, "id")),
                             PositionFields(request)))
      throw CommandError("no such creature or square");
    return json::object();
  }
  if (command == "move_player") {
    if (!world_.movePlayer(PositionFields(request)))
      throw CommandError("that square is not walkable");
    return json::object();
  }
  if (command == "walk_to") {
    world_.walkTo(PositionFields(request));
    return json::object();
  }
  if (command == "move_block") {
    std::optional<std::uint32_t> offset;
    // Without "offset" the hook gets an empty optional, which differs from an offset of 0. A
    // missing hook and a hook that returns nothing end in the same refusal.
    if (request.contains("offset"))
      offset = static_cast<std::uint32_t>(IntField(request, "offset"));
    const auto block = hooks_.moveBlock ? hooks_.moveBlock(offset) : std::nullopt;
    if (!block) throw CommandError("offset must be a multiple of 4 from 24 to 4092");
    return {{"player_block", *block}};
  }
  if (command == "set_status") {
    // The factor is a long long so that the product is not computed in int.
    world_.setStatusText(TextField(request, "text"),
                         RangedField(request, "seconds", 0, Ranges::Seconds) * 1000LL);
    return json::object();
  }
  if (command == "set_see_id") {
    world_.setSeeId(static_cast<std::uint32_t>(IntField(request, "value")));
    return json::object();
  }
  if (command == "set_player") {
    // These calls are made for their checks alone and their results are dropped; the fallbacks
    // just let absent fields pass. They must all come before setPlayerValues(), which gets the
    // whole request, so that one bad field refuses the command before any value changes.
    RangedField(request, "max_hp", 1, Ranges::MaxPoints);
    for (const char* key : {"hp", "mp", "max_mp"})
      RangedField(request, key, 0, Ranges::Points);
    RangedField(request, "cap", 0, Ranges::Capacity);
    if (request.contains("name")) TextField(request, "name");
    world_.setPlayerValues(request);
    return json::object();
  }
  if (command == "set_slot") {
    const int slot = SlotField(request);
    // Read without the item range, because 0 here means an empty slot. Any other id is read again
    // and range-checked by ItemFromJson().
    const int id = IntField(request, "id");
    world_.setSlot(slot, id == 0 ? nullptr : ItemFromJson(request));
    return json::object();
  }
  if (command == "add_item") {
    // The request itself doubles as the item, so "id", "count" and "items" stand beside
    // "container".
    if (!world_.addItem(IntField(request, "container"), ItemFromJson(request)))
      throw CommandError("that container is closed or full");
    return json::object();
  }
  if (command == "open_container") {
    auto item = MakeItem(static_cast<ItemId>(
        RangedField(request, "id", static_cast<int>(ItemIds::Bag), Ranges::ItemId)));
    // Depth 0 makes the request's own "items" the contents of the opened container, under the same
    // nesting limit as other items.
    ContentsFromJson(request, *item, 0);
    const std::string name = request.contains("name") ? TextField(request, "name") : "Container";
    if (!world_.openContainer(IntField(request, "number"), std::move(item), name.substr(0, 31)))
      throw CommandError("containers are 0 to 10");
    return json::object();
  }
  if (command == "close_container") {
    if (!world_.closeContainer(IntField(request, "number")))
      throw CommandError("containers are 0 to 10");
    return json::object();
  }
  if (command == "tile") {
    const Position at = PositionFields(request);
    json things = json::array();
    for (const auto& thing : world_.things(at))
      things.push_back({{"id", thing.id}, {"data", thing.data}});
    return {{"things", things}, {"ring_index", ClientImage::TileIndex(at)}};
  }
  if (command == "login") {
    world_.setLoggedIn(true);
    return json::object();
  }
  if (command == "pause") {
    // A bare pause request pauses; "on": false resumes.
    world_.setPaused(request.value("on", true));
    return json::object();
  }
  if (command == "speed") {
    if (!request.contains("value") || !request["value"].is_number())
      throw CommandError("\"value\" must be a number");
    const double speed = request["value"].get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(speed > 0 && speed <= 100)) throw CommandError("speed is above 0 and at most 100");
    if (hooks_.setSpeed) hooks_.setSpeed(speed);
    return json::object();
  }
  if (command == "load_scenario") {
    try {
      // "text" wins if both fields are given. The scenario is parsed in full before load() is
      // called, so text that fails to parse never reaches the world.
      if (request.contains("text"))
        world_.load(ParseScenario(TextField(request, "text")));
      else
        world_.load(LoadScenarioFile(TextField(request, "file")));
    } catch (const CommandError&) {
      // Passed on unchanged, so a missing "text" or "file" keeps its own message instead of
      // gaining the prefix below.
      throw;
    } catch (const std::exception& error) {
      throw CommandError(std::string("scenario not loaded: ") + error.what());
    }
    return json::object();
  }
  if (command == "unmap") {
    // A missing hook is refused like an unknown region, whereas speed, close_window, exit and quit
    // answer ok without their hook.
    if (!hooks_.unmap || !hooks_.unmap(TextField(request, "region")))
      throw CommandError("regions are pointer, cells, text, player and map");
    return json::object();
  }
  if (command == "close_window") {
    if (hooks_.closeWindow) hooks_.closeWindow();
    return json::object();
  }
  if (command == "exit") {
    if (hooks_.exitNow) hooks_.exitNow(IntField(request, "code", 3));
    return json::object();
  }
  if (command == "quit") {
    if (hooks_.quit) hooks_.quit();
    return json::object();
  }
  throw CommandError("unknown command '" + command + "'");
}

} // namespace vandrel::practice
