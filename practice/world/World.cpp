// The world's setup from a scenario, its creatures, the cells the bot writes, the status text
// and the event log.
#include "World.h"

#include <algorithm>

namespace vandrel::practice {

using nlohmann::json;

namespace {

constexpr int ClientTextMs = 4000;
constexpr std::size_t EventLimit = 20000;

// Works down through the contents, so a nested spec becomes an equally nested item.
ItemPtr BuildItem(const ItemSpec& spec) {
  auto item = MakeItem(spec.id, spec.count);
  for (const auto& inner : spec.contents)
    item->contents.push_back(BuildItem(inner));
  return item;
}

} // namespace

int Creature::healthPercent() const {
  if (dead || hp <= 0 || maxHp <= 0) return 0;
  // Rounds up, so a living creature never shows 0: 1 of 185 gives (100 + 184) / 185 = 1. The clamp
  // keeps hit points above the maximum at 100. With the scenario limit of 1000000 points the
  // product still fits an int.
  return std::clamp((hp * 100 + maxHp - 1) / maxHp, 1, 100);
}

World::World(const Scenario& scenario) {
  load(scenario);
}

// Also serves to load another scenario into a world already in use, hence the resets. The order
// matters: tiles come first because ground items and creatures look them up, equipment before
// containers because container 0 may take an empty slot, and the player before other creatures so
// that its record is already taken.
void World::load(const Scenario& scenario) {
  // Containers and bodies add definitions to the table further down, so those of an earlier
  // scenario are dropped here.
  items_ = ItemTable();
  scenarioName_ = scenario.name;
  rng_.seed(scenario.seed);
  stepMs_ = scenario.stepMs;
  bodyDecayMs_ = scenario.bodyDecayMs;
  lingerMs_ = scenario.lingerMs;
  attackMs_ = scenario.attackMs;

  floorSpecs_.clear();
  floors_.clear();
  for (const auto& floor : scenario.floors) {
    floorSpecs_[floor.z] = floor;
    std::size_t width = 0;
    // The longest row sets the width and shorter ones are padded with blanks, which makes r *
    // width + c valid for every square: with width 5, row 2 and column 3 are tile 13.
    for (const auto& row : floor.rows)
      width = std::max(width, row.size());
    floorSpecs_[floor.z].rows.resize(floor.rows.size());
    auto& tiles = floors_[floor.z];
    tiles.assign(width * floor.rows.size(), Tile{});
    for (std::size_t r = 0; r < floor.rows.size(); ++r) {
      std::string row = floor.rows[r];
      row.resize(width, ' ');
      floorSpecs_[floor.z].rows[r] = row;
      for (std::size_t c = 0; c < width; ++c) {
        Tile& tile = tiles[r * width + c];
        switch (row[c]) {
        case '.':
          tile.ground = ItemIds::CaveFloor;
          break;
        case '#':
          tile.ground = ItemIds::CaveFloor;
          tile.top.push_back(MakeItem(ItemIds::CaveWall));
          break;
        case 'L':
          tile.ground = ItemIds::CaveFloor;
          tile.top.push_back(MakeItem(ItemIds::Ladder));
          break;
        case 'R':
          tile.ground = ItemIds::RopeSpot;
          break;
        case 'H':
          tile.ground = ItemIds::Hole;
          break;
        case 'G':
          tile.ground = ItemIds::Grate;
          break;
        default:
          break; // nothing there
        }
      }
    }
  }

  creatures_.clear();
  spawns_.clear();
  bodies_.clear();
  containers_ = {};
  equipment_ = {};
  events_.clear();
  eventCount_ = 0;
  // The clock starts again, and so does everything timed by it.
  now_ = 0;
  carried_ = 0;
  nextStepAt_ = nextPlayerAttackAt_ = nextRegenerationAt_ = 0;
  walking_ = false;
  loggedIn_ = true;
  goTo_ = {0, 0, 0};
  targetCell_ = attackTarget_ = seeId_ = 0;
  statusText_.clear();
  statusUntil_ = 0;
  foodTicks_ = 0;
  // Monsters and NPCs count up from the first number, characters and game masters from the second,
  // which starts above the player's default id.
  nextMonsterId_ = 0x40000001;
  nextCharacterId_ = 0x10000100;

  const auto& spec = scenario.player;
  Creature player;
  player.id = spec.id;
  player.name = spec.name;
  player.kind = CreatureKind::Player;
  player.pos = player.home = start_ = spec.at;
  player.hp = spec.hp;
  player.maxHp = spec.maxHp;
  player.record = spec.recordIndex;
  player.wanders = false;
  // The player has to be the first entry: removeCreature begins its search at the second one.
  creatures_.push_back(player);
  mp_ = spec.mp;
  maxMp_ = spec.maxMp;
  playerDamageMin_ = spec.damageMin;
  playerDamageMax_ = spec.damageMax;

  for (const auto& slot : scenario.slots)
    equipment_[static_cast<std::size_t>(slot.slot)] = BuildItem(slot.item);
  for (const auto& container : scenario.containers) {
    auto item = MakeItem(container.id);
    for (const auto& inner : container.items)
      item->contents.push_back(BuildItem(inner));
    // The outer container must come earlier in the scenario, since its item is looked up here; if
    // it has none yet, this one is attached to nothing. Container 0 without an outer one goes to
    // slot 3, the backpack, unless a slot line has filled it.
    if (container.inside >= 0 && containers_[static_cast<std::size_t>(container.inside)].item)
      containers_[static_cast<std::size_t>(container.inside)].item->contents.push_back(item);
    else if (container.number == 0 && container.inside < 0 && !equipment_[3])
      equipment_[3] = item;
    items_.define(container.id, {container.name, Container, container.volume,
                                 items_.kind(container.id).weight, 0});
    containers_[static_cast<std::size_t>(container.number)] = {item, container.name, false, {}};
  }
  for (const auto& ground : scenario.groundItems) {
    // Items for a place without a tile are skipped. Each one goes to the front, so those listed
    // later on a line come before the earlier ones.
    if (Tile* tile = findTile(ground.at))
      tile->down.insert(tile->down.begin(), BuildItem(ground.item));
  }
  // Free capacity at the start is what the scenario says; the load is added to the maximum.
  int load = 0;
  for (const auto& item : equipment_)
    load += weightOf(item);
  // With cap=400 and a load of 1800 hundredths the maximum is 41800, which leaves exactly 40000
  // free.
  maxCapHundredths_ = spec.cap * 100 + load;

  for (const auto& creature : scenario.creatures) {
    if (creature.kind == CreatureKind::Monster) items_.defineBody(creature.body, creature.name, 10);
    spawnCreature(creature, true);
  }
  logWorld("loaded", {{"scenario", scenarioName_}});
}

// ---------------------------------------------------------------- creatures

int World::freeRecord() const {
  // Picks the lowest free record. A dead creature keeps its record for as long as it is in
  // creatures_; -1 means that all are in use.
  std::array<bool, MaxCreatureRecords> used{};
  for (const auto& creature : creatures_)
    if (creature.record >= 0 && creature.record < MaxCreatureRecords)
      used[static_cast<std::size_t>(creature.record)] = true;
  for (int i = 0; i < MaxCreatureRecords; ++i)
    if (!used[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// Returns the new id, or 0 when no record is free or the place has no tile; nothing is changed in
// that case. withSpawn also stores the spec in spawns_ and links the creature to it by index.
std::uint32_t World::spawnCreature(const CreatureSpec& spec, bool withSpawn) {
  const int record = freeRecord();
  if (record < 0 || !findTile(spec.at)) return 0;
  Creature creature;
  creature.id = spec.kind == CreatureKind::Monster || spec.kind == CreatureKind::Npc
                    ? nextMonsterId_++
                    : nextCharacterId_++;
  creature.name = spec.name;
  creature.kind = spec.kind;
  creature.typeCode = spec.typeCode;
  creature.pos = creature.home = spec.at;
  creature.hp = creature.maxHp = spec.hp;
  creature.damageMin = spec.damageMin;
  creature.damageMax = spec.damageMax;
  creature.radius = spec.radius;
  creature.wanders = spec.wanders;
  creature.record = record;
  creature.nextMoveAt = now_ + random(500, 2500);
  if (withSpawn) {
    spawns_.push_back({spec, -1});
    creature.spawn = static_cast<int>(spawns_.size() - 1);
    if (spec.kind == CreatureKind::Monster) items_.defineBody(spec.body, spec.name, 10);
  }
  creatures_.push_back(creature);
  return creature.id;
}

// The pointer leads into creatures_, so it must not be kept across a removal.
Creature* World::findCreature(std::uint32_t id) {
  for (auto& creature : creatures_)
    if (creature.id == id) return &creature;
  return nullptr;
}

const Creature* World::creatureById(std::uint32_t id) const {
  // The cast is sound because findCreature changes nothing itself.
  return const_cast<World*>(this)->findCreature(id);
}

const Creature* World::creatureAtRecord(int record) const {
  for (const auto& creature : creatures_)
    if (creature.record == record) return &creature;
  return nullptr;
}

bool World::killCreature(std::uint32_t id) {
  Creature* creature = findCreature(id);
  // Dead creatures can still be found by id, so the flag keeps one from dying twice.
  if (!creature || creature->kind == CreatureKind::Player || creature->dead) return false;
  die(*creature);
  return true;
}

bool World::removeCreature(std::uint32_t id) {
  // Starting at the second entry keeps the player from being removed.
  for (auto it = creatures_.begin() + 1; it != creatures_.end(); ++it) {
    if (it->id != id) continue;
    if (attackTarget_ == id || targetCell_ == id) attackTarget_ = targetCell_ = 0;
    // The spawn entry is kept, as creatures refer to spawns_ by index and erasing one would shift
    // the others; only its respawn time is cleared.
    if (it->spawn >= 0) spawns_[static_cast<std::size_t>(it->spawn)].respawnAt = -1;
    creatures_.erase(it);
    return true;
  }
  return false;
}

bool World::moveCreature(std::uint32_t id, Position to) {
  Creature* creature = findCreature(id);
  // Any existing tile will do here, while movePlayer insists on a walkable one.
  if (!creature || creature->kind == CreatureKind::Player || !findTile(to)) return false;
  creature->pos = to;
  return true;
}

bool World::movePlayer(Position to) {
  if (!walkable(to)) return false;
  self().pos = to;
  walking_ = false;
  return true;
}

int World::random(int low, int high) {
  // The distribution requires low <= high. A range of one value returns early and draws nothing,
  // so it does not advance the seeded sequence.
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(rng_);
}

// ---------------------------------------------------------------- cells written by the bot

void World::setWalkingFlag(bool walking) {
  // Only the change from standing to walking starts the timer; writing the flag again during a
  // walk does not put off the next step. Started at 1000 with 300 ms per step, the first step is
  // due at 1300.
  if (walking && !walking_) nextStepAt_ = now_ + stepMs_;
  walking_ = walking && loggedIn_;
}

void World::setDestination(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  goTo_ = {x, y, z};
}

void World::setTargetCell(std::uint32_t id) {
  targetCell_ = id;
  // The client shows no attack any more, so it stops fighting.
  if (id == 0) attackTarget_ = 0;
}

void World::setSelfLight(std::uint32_t intensity, std::uint32_t colour) {
  light_ = intensity;
  lightColour_ = colour;
}

void World::walkTo(Position destination) {
  goTo_ = {static_cast<std::uint32_t>(destination.x), static_cast<std::uint32_t>(destination.y),
           static_cast<std::uint32_t>(destination.z)};
  setWalkingFlag(true);
}

// ---------------------------------------------------------------- status, events

void World::setStatusText(const std::string& text, std::int64_t forMs) {
  statusText_ = text.substr(0, 250);
  // Zero or a negative time stores 0 rather than a moment that has already passed.
  statusUntil_ = forMs > 0 ? now_ + forMs : 0;
}

void World::clientStatus(const std::string& text) {
  setStatusText(text, ClientTextMs);
  // The log gets the full text, although the status text itself is cut at 250 characters.
  logWorld("status", {{"text", text}});
}

void World::setLoggedIn(bool loggedIn) {
  loggedIn_ = loggedIn;
  if (!loggedIn) stopAll();
}

void World::setPlayerValues(const json& values) {
  Creature& me = self();
  // Each maximum is set before its current value, so a request with both max_hp and hp is clamped
  // against the new maximum.
  if (values.contains("max_hp")) me.maxHp = std::max(1, values["max_hp"].get<int>());
  if (values.contains("hp")) me.hp = std::clamp(values["hp"].get<int>(), 0, me.maxHp);
  if (values.contains("max_mp")) maxMp_ = std::max(0, values["max_mp"].get<int>());
  if (values.contains("mp")) mp_ = std::clamp(values["mp"].get<int>(), 0, maxMp_);
  if (values.contains("cap")) {
    int load = 0;
    for (const auto& item : equipment_)
      load += weightOf(item);
    // As in load, the given figure is free capacity, so what the player carries now is added on
    // top.
    maxCapHundredths_ = std::max(0, values["cap"].get<int>()) * 100 + load;
  }
  if (values.contains("name")) me.name = values["name"].get<std::string>().substr(0, 31);
}

void World::record(json event) {
  // Numbers start at 1 after a load and go on rising when old events are dropped: once event 20001
  // is recorded, the oldest one kept is number 2.
  event["n"] = ++eventCount_;
  event["t"] = now_;
  events_.push_back(std::move(event));
  while (events_.size() > EventLimit)
    events_.pop_front();
}

void World::logWorld(const std::string& what, json details) {
  json event{{"kind", "world"}, {"what", what}};
  if (!details.is_null()) event["details"] = std::move(details);
  record(std::move(event));
}

// Strictly greater, so passing the last number seen gives just the newer events and 0 gives all
// that are kept. Loading a scenario restarts the numbers, so one remembered from before no longer
// fits.
json World::eventsSince(std::uint64_t since) const {
  json list = json::array();
  for (const auto& event : events_)
    if (event["n"].get<std::uint64_t>() > since) list.push_back(event);
  return list;
}
} // namespace vandrel::practice
