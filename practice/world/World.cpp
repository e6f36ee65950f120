#include "World.h"

#include "Messages.h"

#include <algorithm>
#include <cstdlib>
#include <queue>

namespace vandrel::practice {

using nlohmann::json;

namespace {

constexpr int NoticeRange = 6;
constexpr int MonsterStepMs = 700;
constexpr int WanderMs = 2500;
constexpr int ClientTextMs = 4000;
constexpr int SpeechMs = 3000;
constexpr std::size_t EventLimit = 20000;

int Chebyshev(Position a, Position b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

json PositionJson(Position at) {
  return {{"x", at.x}, {"y", at.y}, {"z", at.z}};
}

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
  return "monster";
}

ItemPtr BuildItem(const ItemSpec& spec) {
  auto item = MakeItem(spec.id, spec.count);
  for (const auto& inner : spec.contents)
    item->contents.push_back(BuildItem(inner));
  return item;
}

const std::array<std::pair<int, int>, 8> LandingOffsets{
    {{0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}}};

} // namespace

int Creature::healthPercent() const {
  if (dead || hp <= 0 || maxHp <= 0) return 0;
  return std::clamp((hp * 100 + maxHp - 1) / maxHp, 1, 100);
}

World::World(const Scenario& scenario) {
  load(scenario);
}

void World::load(const Scenario& scenario) {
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
    if (container.inside >= 0 && containers_[static_cast<std::size_t>(container.inside)].item)
      containers_[static_cast<std::size_t>(container.inside)].item->contents.push_back(item);
    else if (container.number == 0 && container.inside < 0 && !equipment_[3])
      equipment_[3] = item;
    items_.define(container.id, {container.name, Container, container.volume,
                                 items_.kind(container.id).weight, 0});
    containers_[static_cast<std::size_t>(container.number)] = {item, container.name, false, {}};
  }
  for (const auto& ground : scenario.groundItems) {
    if (Tile* tile = findTile(ground.at))
      tile->down.insert(tile->down.begin(), BuildItem(ground.item));
  }
  // Free capacity at the start is what the scenario says; the load is added to the maximum.
  int load = 0;
  for (const auto& item : equipment_)
    load += weightOf(item);
  maxCapHundredths_ = spec.cap * 100 + load;

  for (const auto& creature : scenario.creatures) {
    if (creature.kind == CreatureKind::Monster) items_.defineBody(creature.body, creature.name, 10);
    spawnCreature(creature, true);
  }
  logWorld("loaded", {{"scenario", scenarioName_}});
}

// ---------------------------------------------------------------- map

Tile* World::findTile(Position at) {
  return const_cast<Tile*>(static_cast<const World*>(this)->findTile(at));
}

const Tile* World::findTile(Position at) const {
  const auto spec = floorSpecs_.find(at.z);
  if (spec == floorSpecs_.end()) return nullptr;
  const int column = at.x - spec->second.originX, row = at.y - spec->second.originY;
  const int height = static_cast<int>(spec->second.rows.size());
  const int width = height == 0 ? 0 : static_cast<int>(spec->second.rows[0].size());
  if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
  const Tile& tile = floors_.at(at.z)[static_cast<std::size_t>(row * width + column)];
  return tile.ground == 0 ? nullptr : &tile;
}

bool World::walkable(Position at) const {
  const Tile* tile = findTile(at);
  if (!tile) return false;
  for (const auto& item : tile->top)
    if (items_.has(item->id, BlocksWalk)) return false;
  return true;
}

bool World::occupied(Position at, std::uint32_t except) const {
  for (const auto& creature : creatures_) {
    if (creature.dead || creature.id == except) continue;
    if (creature.kind == CreatureKind::Player && !loggedIn_) continue;
    if (creature.pos == at) return true;
  }
  return false;
}

bool World::inView(Position at) const {
  const Position me = player().pos;
  return at.z == me.z && std::abs(at.x - me.x) <= ViewHalfWidth &&
         std::abs(at.y - me.y) <= ViewHalfHeight;
}

std::vector<Thing> World::things(Position at) const {
  std::vector<Thing> stack;
  const Tile* tile = findTile(at);
  if (!tile) return stack;
  stack.push_back({tile->ground, 1});
  for (const auto& item : tile->top)
    stack.push_back({item->id, static_cast<std::uint32_t>(item->count)});
  std::vector<const Creature*> here;
  for (const auto& creature : creatures_) {
    if (creature.dead || !(creature.pos == at)) continue;
    if (creature.kind == CreatureKind::Player && !loggedIn_) continue;
    here.push_back(&creature);
  }
  std::sort(here.begin(), here.end(),
            [](const Creature* a, const Creature* b) { return a->record < b->record; });
  for (const Creature* creature : here)
    stack.push_back({ClientLayout::CreatureThingId, creature->id});
  for (const auto& item : tile->down)
    stack.push_back({item->id, static_cast<std::uint32_t>(item->count)});
  if (stack.size() > MaxThingsPerTile) stack.resize(MaxThingsPerTile);
  return stack;
}

// Breadth-first search over the floor, four directions; creatures and holes are in the way.
std::optional<Position> World::nextStep(const Creature& walker, Position goal,
                                        bool adjacentOk) const {
  const Position from = walker.pos;
  if (goal.z != from.z) return std::nullopt;
  auto isGoal = [&](Position at) {
    return adjacentOk ? (Chebyshev(at, goal) <= 1 && !(at == goal)) : at == goal;
  };
  const auto spec = floorSpecs_.find(from.z);
  if (spec == floorSpecs_.end()) return std::nullopt;
  const int width = static_cast<int>(spec->second.rows[0].size());
  const int height = static_cast<int>(spec->second.rows.size());
  auto index = [&](Position at) {
    return (at.y - spec->second.originY) * width + (at.x - spec->second.originX);
  };
  std::vector<int> cameFrom(static_cast<std::size_t>(width * height), -1);
  std::queue<Position> open;
  open.push(from);
  cameFrom[static_cast<std::size_t>(index(from))] = index(from);
  static constexpr std::array<std::pair<int, int>, 4> Directions{
      {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  while (!open.empty()) {
    const Position at = open.front();
    open.pop();
    if (isGoal(at) && !(at == from)) {
      Position back = at;
      while (cameFrom[static_cast<std::size_t>(index(back))] != index(from)) {
        const int previous = cameFrom[static_cast<std::size_t>(index(back))];
        back = {spec->second.originX + previous % width, spec->second.originY + previous / width,
                from.z};
      }
      return back;
    }
    for (const auto& [dx, dy] : Directions) {
      const Position next{at.x + dx, at.y + dy, at.z};
      const Tile* tile = findTile(next);
      if (!tile || !walkable(next)) continue;
      auto& seen = cameFrom[static_cast<std::size_t>(index(next))];
      if (seen != -1) continue;
      const bool isDestination = next == goal;
      if (items_.has(tile->ground, FallDown) && !isDestination) continue;
      if (occupied(next, walker.id)) continue;
      seen = index(at);
      open.push(next);
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- time

void World::advance(std::int64_t milliseconds) {
  if (milliseconds <= 0) return;
  if (paused_) return;
  carried_ += milliseconds;
  while (carried_ > 0) {
    const std::int64_t slice = std::min<std::int64_t>(carried_, 50);
    carried_ -= slice;
    now_ += slice;
    step(slice);
  }
}

void World::step(std::int64_t) {
  if (statusUntil_ != 0 && now_ >= statusUntil_) {
    statusText_.clear();
    statusUntil_ = 0;
  }
  for (auto& creature : creatures_)
    if (!creature.speech.empty() && now_ >= creature.speechUntil) creature.speech.clear();
  if (loggedIn_) {
    stepPlayer();
    stepPlayerAttack();
    stepRegeneration();
  }
  for (std::size_t i = 1; i < creatures_.size(); ++i)
    stepCreature(creatures_[i]);
  stepDecay();
}

void World::stepPlayer() {
  if (!walking_ || now_ < nextStepAt_) return;
  Creature& me = self();
  const Position goal{static_cast<int>(goTo_[0]), static_cast<int>(goTo_[1]),
                      static_cast<int>(goTo_[2])};
  if (goal.x == me.pos.x && goal.y == me.pos.y && goal.z == me.pos.z) {
    walking_ = false;
    logWorld("arrived", PositionJson(me.pos));
    return;
  }
  if (goal.z != me.pos.z) {
    walking_ = false;
    clientStatus(goal.z < me.pos.z ? StatusTexts::FirstUp : StatusTexts::FirstDown);
    return;
  }
  const auto next = nextStep(me, goal, false);
  if (!next) {
    walking_ = false;
    clientStatus(StatusTexts::NoWay);
    return;
  }
  moveOne(me, *next);
  nextStepAt_ = now_ + stepMs_;
  if (me.pos == goal) {
    walking_ = false;
    logWorld("arrived", PositionJson(me.pos));
  }
}

void World::stepPlayerAttack() {
  if (attackTarget_ == 0) return;
  Creature* target = findCreature(attackTarget_);
  if (!target || target->dead || !inView(target->pos)) {
    attackTarget_ = 0;
    targetCell_ = 0;
    clientStatus(StatusTexts::TargetLost);
    return;
  }
  if (now_ < nextPlayerAttackAt_) return;
  nextPlayerAttackAt_ = now_ + attackMs_;
  if (Chebyshev(target->pos, player().pos) <= 1) {
    damageCreature(*target, random(playerDamageMin_, playerDamageMax_));
    return;
  }
  ItemPtr& ammo = equipment_[10];
  if (ammo && ammo->id == ItemIds::Arrow && ammo->count > 0) {
    if (--ammo->count == 0) ammo.reset();
    damageCreature(*target, random(playerDamageMin_, playerDamageMax_));
  }
}

void World::stepRegeneration() {
  if (now_ < nextRegenerationAt_) return;
  nextRegenerationAt_ = now_ + 1000;
  if (foodTicks_ <= 0) return;
  --foodTicks_;
  Creature& me = self();
  me.hp = std::min(me.maxHp, me.hp + 1);
  mp_ = std::min(maxMp_, mp_ + 1);
}

void World::stepCreature(Creature& creature) {
  if (creature.dead) return;
  const Creature& me = player();
  const bool hunting = creature.kind == CreatureKind::Monster && loggedIn_ &&
                       creature.pos.z == me.pos.z && Chebyshev(creature.pos, me.pos) <= NoticeRange;
  if (hunting) {
    if (Chebyshev(creature.pos, me.pos) <= 1) {
      if (now_ >= creature.nextAttackAt) {
        creature.nextAttackAt = now_ + attackMs_;
        if (creature.damageMax > 0)
          damagePlayer(random(creature.damageMin, creature.damageMax), creature);
      }
      return;
    }
    if (now_ < creature.nextMoveAt) return;
    creature.nextMoveAt = now_ + MonsterStepMs;
    if (const auto next = nextStep(creature, me.pos, true)) moveOne(creature, *next);
    return;
  }
  if (!creature.wanders || now_ < creature.nextMoveAt) return;
  creature.nextMoveAt = now_ + WanderMs + random(0, 1000);
  static constexpr std::array<std::pair<int, int>, 4> Directions{
      {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  const auto [dx, dy] = Directions[static_cast<std::size_t>(random(0, 3))];
  const Position next{creature.pos.x + dx, creature.pos.y + dy, creature.pos.z};
  if (Chebyshev(next, creature.home) > creature.radius) return;
  const Tile* tile = findTile(next);
  if (!tile || items_.has(tile->ground, FallDown)) return;
  moveOne(creature, next);
}

void World::stepDecay() {
  for (auto it = creatures_.begin() + 1; it != creatures_.end();) {
    if (it->dead && now_ >= it->diedAt + lingerMs_) {
      logWorld("record_freed", {{"id", it->id}, {"index", it->record}});
      it = creatures_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t i = 0; i < spawns_.size(); ++i) {
    Spawn& spawn = spawns_[i];
    if (spawn.respawnAt < 0 || now_ < spawn.respawnAt) continue;
    if (freeRecord() < 0) continue;
    Position at = spawn.spec.at;
    bool found = false;
    for (const auto& [dx, dy] : LandingOffsets) {
      const Position candidate{at.x + dx, at.y + dy, at.z};
      if (walkable(candidate) && !occupied(candidate)) {
        at = candidate;
        found = true;
        break;
      }
    }
    if (!found) continue;
    CreatureSpec spec = spawn.spec;
    spec.at = at;
    spawn.respawnAt = -1;
    const std::uint32_t id = spawnCreature(spec, false);
    if (Creature* born = findCreature(id)) {
      born->spawn = static_cast<int>(i);
      born->home = spawn.spec.at;
    }
    logWorld("respawned", {{"id", id}, {"name", spec.name}});
  }
  for (auto it = bodies_.begin(); it != bodies_.end();) {
    if (now_ < it->decayAt) {
      ++it;
      continue;
    }
    closeContainersOf(it->item);
    if (Tile* tile = findTile(it->pos)) std::erase(tile->down, it->item);
    logWorld("body_decayed", PositionJson(it->pos));
    it = bodies_.erase(it);
  }
  // A container on the ground closes once the player is out of sight of it.
  for (std::size_t c = 0; c < containers_.size(); ++c) {
    if (containers_[c].item && containers_[c].onMap && !inView(containers_[c].mapPos))
      containers_[c] = {};
  }
}

bool World::moveOne(Creature& creature, Position to) {
  if (!walkable(to) || occupied(to, creature.id)) return false;
  if (to.x > creature.pos.x)
    creature.facing = 'e';
  else if (to.x < creature.pos.x)
    creature.facing = 'w';
  else if (to.y > creature.pos.y)
    creature.facing = 's';
  else if (to.y < creature.pos.y)
    creature.facing = 'n';
  creature.pos = to;
  if (creature.kind == CreatureKind::Player) {
    const Tile* tile = findTile(to);
    if (tile && items_.has(tile->ground, FallDown)) changeFloor({to.x, to.y, to.z + 1});
  }
  return true;
}

void World::changeFloor(Position wanted) {
  Creature& me = self();
  for (const auto& [dx, dy] : LandingOffsets) {
    const Position at{wanted.x + dx, wanted.y + dy, wanted.z};
    const Tile* tile = findTile(at);
    if (!tile || !walkable(at) || occupied(at, me.id) || items_.has(tile->ground, FallDown))
      continue;
    const Position before = me.pos;
    me.pos = at;
    walking_ = false;
    logWorld("floor_changed", {{"from", PositionJson(before)}, {"to", PositionJson(at)}});
    return;
  }
  clientStatus(StatusTexts::NotPossible);
}

void World::die(Creature& creature) {
  if (creature.dead) return;
  creature.hp = 0;
  creature.dead = true;
  creature.diedAt = now_;
  if (attackTarget_ == creature.id || targetCell_ == creature.id) {
    attackTarget_ = 0;
    targetCell_ = 0;
  }
  json details{{"id", creature.id}, {"name", creature.name}, {"at", PositionJson(creature.pos)}};
  if (creature.kind == CreatureKind::Monster) {
    std::uint32_t bodyId = ItemIds::DefaultBody;
    std::vector<LootSpec> loot;
    if (creature.spawn >= 0) {
      bodyId = spawns_[static_cast<std::size_t>(creature.spawn)].spec.body;
      loot = spawns_[static_cast<std::size_t>(creature.spawn)].spec.loot;
    }
    auto body = MakeItem(bodyId);
    for (const auto& entry : loot) {
      if (random(1, 100) > entry.chance) continue;
      const int count = random(entry.min, entry.max);
      if (count <= 0) continue;
      if (static_cast<int>(body->contents.size()) >= items_.kind(bodyId).volume) break;
      body->contents.push_back(MakeItem(entry.id, items_.has(entry.id, Stackable) ? count : 1));
    }
    if (Tile* tile = findTile(creature.pos)) {
      tile->down.insert(tile->down.begin(), body);
      bodies_.push_back({body, creature.pos, now_ + bodyDecayMs_});
      details["body"] = ItemJson(body);
    }
  }
  if (creature.spawn >= 0) {
    Spawn& spawn = spawns_[static_cast<std::size_t>(creature.spawn)];
    if (spawn.spec.respawnMs > 0) spawn.respawnAt = now_ + spawn.spec.respawnMs;
  }
  logWorld("died", details);
}

void World::damagePlayer(int amount, const Creature& from) {
  Creature& me = self();
  me.hp -= amount;
  logWorld("player_hit", {{"by", from.id}, {"damage", amount}, {"hp", std::max(me.hp, 0)}});
  if (me.hp > 0) return;
  logWorld("player_died", PositionJson(me.pos));
  clientStatus(StatusTexts::Dead);
  me.hp = me.maxHp;
  mp_ = maxMp_;
  stopAll();
  me.pos = start_;
}

void World::damageCreature(Creature& creature, int amount) {
  if (creature.dead) return;
  creature.hp -= std::max(amount, 0);
  logWorld("creature_hit",
           {{"id", creature.id}, {"damage", amount}, {"hp", std::max(creature.hp, 0)}});
  if (creature.hp <= 0) die(creature);
}

// ---------------------------------------------------------------- creatures

int World::freeRecord() const {
  std::array<bool, MaxCreatureRecords> used{};
  for (const auto& creature : creatures_)
    if (creature.record >= 0 && creature.record < MaxCreatureRecords)
      used[static_cast<std::size_t>(creature.record)] = true;
  for (int i = 0; i < MaxCreatureRecords; ++i)
    if (!used[static_cast<std::size_t>(i)]) return i;
  return -1;
}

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

Creature* World::findCreature(std::uint32_t id) {
  for (auto& creature : creatures_)
    if (creature.id == id) return &creature;
  return nullptr;
}

const Creature* World::creatureById(std::uint32_t id) const {
  return const_cast<World*>(this)->findCreature(id);
}

const Creature* World::creatureAtRecord(int record) const {
  for (const auto& creature : creatures_)
    if (creature.record == record) return &creature;
  return nullptr;
}

bool World::killCreature(std::uint32_t id) {
  Creature* creature = findCreature(id);
  if (!creature || creature->kind == CreatureKind::Player || creature->dead) return false;
  die(*creature);
  return true;
}

bool World::removeCreature(std::uint32_t id) {
  for (auto it = creatures_.begin() + 1; it != creatures_.end(); ++it) {
    if (it->id != id) continue;
    if (attackTarget_ == id || targetCell_ == id) attackTarget_ = targetCell_ = 0;
    if (it->spawn >= 0) spawns_[static_cast<std::size_t>(it->spawn)].respawnAt = -1;
    creatures_.erase(it);
    return true;
  }
  return false;
}

bool World::moveCreature(std::uint32_t id, Position to) {
  Creature* creature = findCreature(id);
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
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(rng_);
}

// ---------------------------------------------------------------- cells written by the bot

void World::setWalkingFlag(bool walking) {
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
  statusUntil_ = forMs > 0 ? now_ + forMs : 0;
}

void World::clientStatus(const std::string& text) {
  setStatusText(text, ClientTextMs);
  logWorld("status", {{"text", text}});
}

void World::setLoggedIn(bool loggedIn) {
  loggedIn_ = loggedIn;
  if (!loggedIn) stopAll();
}

void World::setPlayerValues(const json& values) {
  Creature& me = self();
  if (values.contains("max_hp")) me.maxHp = std::max(1, values["max_hp"].get<int>());
  if (values.contains("hp")) me.hp = std::clamp(values["hp"].get<int>(), 0, me.maxHp);
  if (values.contains("max_mp")) maxMp_ = std::max(0, values["max_mp"].get<int>());
  if (values.contains("mp")) mp_ = std::clamp(values["mp"].get<int>(), 0, maxMp_);
  if (values.contains("cap")) {
    int load = 0;
    for (const auto& item : equipment_)
      load += weightOf(item);
    maxCapHundredths_ = std::max(0, values["cap"].get<int>()) * 100 + load;
  }
  if (values.contains("name")) me.name = values["name"].get<std::string>().substr(0, 31);
}

void World::record(json event) {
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

json World::eventsSince(std::uint64_t since) const {
  json list = json::array();
  for (const auto& event : events_)
    if (event["n"].get<std::uint64_t>() > since) list.push_back(event);
  return list;
}

// ---------------------------------------------------------------- keys and clicks

void World::key(const std::string& name, bool down, bool control) {
  json event{{"kind", "key"}, {"key", name}, {"down", down}, {"ctrl", control}};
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
      walking_ = false;
      const Position to{me.pos.x + arrow->second.first, me.pos.y + arrow->second.second, me.pos.z};
      if (moveOne(me, to)) {
        event["effect"] = "stepped";
      } else {
        me.facing = facing;
        event["effect"] = "blocked";
      }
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
  record(std::move(event));
  // The click acts when the button comes up, on the square under the pointer then.
  if (!down && square && loggedIn_) useSquare(square->first, square->second);
}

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
      changeFloor({at.x, at.y, at.z - 1});
      return;
    }
    if (items_.has(item->id, Container)) {
      int number = 0;
      while (number < ContainerRecords - 1 && containers_[static_cast<std::size_t>(number)].item)
        ++number;
      json ignored;
      useItem(item, std::nullopt, number, at, true, ignored);
      return;
    }
  }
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

void World::stopAll() {
  attackTarget_ = 0;
  targetCell_ = 0;
  walking_ = false;
}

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
  if (lower != "hi" && lower != "hello") return;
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

void World::removeFromContainer(int container, int slot) {
  auto& contents = containers_[static_cast<std::size_t>(container)].item->contents;
  contents.erase(contents.begin() + slot);
}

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
    if (index == 0) {
      item = nullptr;
    } else if (index - 1 < tile->top.size()) {
      item = tile->top[index - 1];
    } else {
      std::size_t creaturesHere = 0;
      for (const auto& thing : stack)
        creaturesHere += thing.id == ClientLayout::CreatureThingId ? 1 : 0;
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

bool World::useItem(const ItemPtr& item, std::optional<std::pair<int, int>> inContainer, int openAs,
                    Position mapPos, bool onMap, json& event) {
  const ItemKind& kind = items_.kind(item->id);
  if (kind.flags & Container) {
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
    if (foodTicks_ + kind.power > 1200) {
      event["effect"] = "full";
      clientStatus(StatusTexts::Full);
      return false;
    }
    foodTicks_ += kind.power;
    event["effect"] = "ate";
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

void World::applyUseWith(const UseWithMessage& message, json& event) {
  const ItemPlace& from = message.from;
  const ItemPlace& to = message.to;
  const ItemId itemId = message.item;
  ItemPtr item;
  if (from.kind == ItemPlace::InContainer && from.container >= 0 &&
      from.container < ContainerRecords &&
      containers_[static_cast<std::size_t>(from.container)].item) {
    auto& contents = containers_[static_cast<std::size_t>(from.container)].item->contents;
    if (from.slot < static_cast<int>(contents.size()))
      item = contents[static_cast<std::size_t>(from.slot)];
  } else if (from.kind == ItemPlace::InSlot && from.equipment >= 1 &&
             from.equipment <= EquipmentSlots) {
    item = equipment_[static_cast<std::size_t>(from.equipment)];
  }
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
    for (const auto& thing : things(to.map))
      if (thing.id == ClientLayout::CreatureThingId) {
        creature = findCreature(thing.data);
        break;
      }
  }
  if ((kind.flags & (DamageRune | HealRune)) && creature) {
    if (kind.flags & DamageRune) {
      damageCreature(*creature, random(kind.power / 2, kind.power));
      event["effect"] = "rune hit " + std::to_string(creature->id);
    } else {
      creature->hp = std::min(creature->maxHp, creature->hp + random(kind.power / 2, kind.power));
      event["effect"] = "rune healed " + std::to_string(creature->id);
    }
    if (--item->count <= 0) {
      if (from.kind == ItemPlace::InContainer)
        removeFromContainer(from.container, from.slot);
      else
        equipment_[static_cast<std::size_t>(from.equipment)].reset();
    }
    return;
  }
  if ((kind.flags & Fluid) && creature && creature->kind == CreatureKind::Player) {
    drink(item, event);
    return;
  }
  event["effect"] = "cannot use";
  clientStatus(StatusTexts::CannotUse);
}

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
  ItemPtr source;
  if (from.kind == ItemPlace::InContainer && from.container >= 0 &&
      from.container < ContainerRecords &&
      containers_[static_cast<std::size_t>(from.container)].item) {
    auto& contents = containers_[static_cast<std::size_t>(from.container)].item->contents;
    if (from.slot < static_cast<int>(contents.size()))
      source = contents[static_cast<std::size_t>(from.slot)];
  } else if (from.kind == ItemPlace::InSlot && from.equipment >= 1 &&
             from.equipment <= EquipmentSlots) {
    source = equipment_[static_cast<std::size_t>(from.equipment)];
  }
  if (!source || source->id != itemId) {
    event["effect"] = "no such item";
    return clientStatus(StatusTexts::NotPossible);
  }
  const bool stackable = items_.has(source->id, Stackable);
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
    if (occupant && !(occupant->id == source->id && stackable && occupant != source &&
                      occupant->count + count <= 100)) {
      event["effect"] = "slot taken";
      return clientStatus(StatusTexts::NotPossible);
    }
  }
  // Weight: things coming in from outside the player's own belongings.
  const bool fromOutside = !carried(source);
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
    source->count -= count;
    moving = MakeItem(source->id, count);
  }
  // Put it in.
  if (destinationContainer) {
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

bool World::holds(const ItemPtr& outer, const ItemPtr& inner) const {
  if (!outer || !inner) return false;
  if (outer == inner) return true;
  for (const auto& item : outer->contents)
    if (holds(item, inner)) return true;
  return false;
}

bool World::carried(const ItemPtr& item) const {
  if (!item) return false;
  for (const auto& slot : equipment_)
    if (holds(slot, item)) return true;
  return false;
}

int World::weightOf(const ItemPtr& item) const {
  if (!item) return 0;
  const ItemKind& kind = items_.kind(item->id);
  int weight = kind.weight * (kind.flags & Stackable ? std::max(item->count, 1) : 1);
  for (const auto& inner : item->contents)
    weight += weightOf(inner);
  return weight;
}

int World::cap() const {
  int load = 0;
  for (const auto& item : equipment_)
    load += weightOf(item);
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
  open.item->contents.push_back(std::move(item));
  return true;
}

bool World::openContainer(int number, ItemPtr item, const std::string& name) {
  if (number < 0 || number >= ContainerRecords || !item) return false;
  if (!items_.has(item->id, Container)) items_.define(item->id, {name, Container, 20, 1000, 0});
  containers_[static_cast<std::size_t>(number)] = {std::move(item), name, false, {}};
  return true;
}

bool World::closeContainer(int number) {
  if (number < 0 || number >= ContainerRecords) return false;
  containers_[static_cast<std::size_t>(number)] = {};
  return true;
}

// ---------------------------------------------------------------- state

json World::ItemJson(const ItemPtr& item) {
  if (!item) return nullptr;
  json value{{"id", item->id}, {"count", item->count}};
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
  std::vector<const Creature*> sorted;
  for (const auto& creature : creatures_)
    sorted.push_back(&creature);
  std::sort(sorted.begin(), sorted.end(),
            [](const Creature* a, const Creature* b) { return a->record < b->record; });
  for (const Creature* creature : sorted) {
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
  json slots = json::object();
  for (int s = 1; s <= EquipmentSlots; ++s)
    slots[std::to_string(s)] = ItemJson(equipment_[static_cast<std::size_t>(s)]);
  state["equipment"] = {{"left_hand", ItemJson(equipment_[6])},
                        {"ring", ItemJson(equipment_[9])},
                        {"ammo", ItemJson(equipment_[10])},
                        {"slots", slots}};
  state["target"] = attackTarget_;
  state["target_cell"] = targetCell_;
  state["goto"] = {{"x", goTo_[0]}, {"y", goTo_[1]}, {"z", goTo_[2]}};
  state["status_text"] = statusText_;
  state["see_id"] = seeId_;
  json bodies = json::array();
  for (const auto& body : bodies_)
    bodies.push_back(
        {{"x", body.pos.x}, {"y", body.pos.y}, {"z", body.pos.z}, {"item", ItemJson(body.item)}});
  state["bodies"] = bodies;
  state["last_event"] = eventCount_;
  return state;
}

} // namespace vandrel::practice
