// Time passing: the player's walk and blows, regeneration, monsters, respawns and decay,
// damage and death.
#include "World.h"

#include "Squares.h"

#include <algorithm>

namespace vandrel::practice {

using nlohmann::json;

namespace {
// Counted in squares with diagonals as one, so a monster notices the player within a 13 by 13 area
// around it.
constexpr int NoticeRange = 6;
constexpr int MonsterStepMs = 700;
// The base wait between idle steps. stepCreature adds a random 0 to 1000 ms, so wanderers don't
// all move at once.
constexpr int WanderMs = 2500;
} // namespace

// ---------------------------------------------------------------- time

void World::advance(std::int64_t milliseconds) {
  if (milliseconds <= 0) return;
  // Time that passes while paused is dropped, not saved up, because this returns before carried_
  // grows.
  if (paused_) return;
  carried_ += milliseconds;
  while (carried_ > 0) {
    // Long spans are cut up so that timers fire close to their due time and in turn: 120 ms runs
    // as 50, 50 and 20.
    const std::int64_t slice = std::min<std::int64_t>(carried_, 50);
    carried_ -= slice;
    now_ += slice;
    step(slice);
  }
}

// The slice length goes unused because now_ has already moved on and each timer compares itself
// with now_.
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
  // Starts at 1, as stepDecay does, so entry 0 is neither driven as a creature nor erased there.
  // Erasing and spawning wait for stepDecay, after this loop has finished with its references.
  for (std::size_t i = 1; i < creatures_.size(); ++i)
    stepCreature(creatures_[i]);
  stepDecay();
}

void World::stepPlayer() {
  if (!walking_ || now_ < nextStepAt_) return;
  Creature& me = self();
  const Position goal{static_cast<int>(goTo_[0]), static_cast<int>(goTo_[1]),
                      static_cast<int>(goTo_[2])};
  // Must come before the search: nextStep never accepts the start, so a player already at the goal
  // would be told there is no way.
  if (goal.x == me.pos.x && goal.y == me.pos.y && goal.z == me.pos.z) {
    walking_ = false;
    logWorld("arrived", PositionJson(me.pos));
    return;
  }
  // The search covers one floor only, so a goal on another floor ends the walk with a hint. A
  // smaller z is higher up.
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
  // If the step led into a hole, changeFloor has already stopped the walk and the position differs
  // from the goal, so no arrival is logged.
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
  // The wait starts even when no blow follows, for instance when the target is out of reach and
  // there are no arrows.
  nextPlayerAttackAt_ = now_ + attackMs_;
  if (Chebyshev(target->pos, player().pos) <= 1) {
    damageCreature(*target, random(playerDamageMin_, playerDamageMax_));
    return;
  }
  // Only a target more than one square away costs an arrow. The last arrow empties the slot, so a
  // stack of 0 is not left behind.
  ItemPtr& ammo = equipment_[10];
  if (ammo && ammo->id == ItemIds::Arrow && ammo->count > 0) {
    if (--ammo->count == 0) ammo.reset();
    damageCreature(*target, random(playerDamageMin_, playerDamageMax_));
  }
}

void World::stepRegeneration() {
  if (now_ < nextRegenerationAt_) return;
  nextRegenerationAt_ = now_ + 1000;
  // Each food tick buys one hp and one mp per second and is used up even at full health: 12 ticks
  // last 12 seconds.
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
    // Beside the player a monster stands and strikes, even while its attack is still waiting.
    // Attack and movement have separate timers.
    if (Chebyshev(creature.pos, me.pos) <= 1) {
      if (now_ >= creature.nextAttackAt) {
        creature.nextAttackAt = now_ + attackMs_;
        if (creature.damageMax > 0)
          damagePlayer(random(creature.damageMin, creature.damageMax), creature);
      }
      return;
    }
    if (now_ < creature.nextMoveAt) return;
    // Set before the search, so a monster with no path tries again after 700 ms and not in every
    // slice.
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
  // The leash is measured from home, not from the current square, so a series of idle steps can't
  // carry the creature away.
  if (Chebyshev(next, creature.home) > creature.radius) return;
  const Tile* tile = findTile(next);
  // moveOne doesn't refuse holes, so they are ruled out here. Walls and other creatures are left
  // to moveOne.
  if (!tile || items_.has(tile->ground, FallDown)) return;
  moveOne(creature, next);
}

void World::stepDecay() {
  // Runs before the respawns, so a record released in this slice can serve a spawn that is due.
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
    // A respawnAt of -1 means nothing is pending. When no record or free square is found the time
    // is left as it is, so the spawn is tried again in the next slice.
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
      // The link lets die() find the body, loot and respawn time. Home is the spawn's own square,
      // even if the creature had to appear beside it, so its range doesn't drift.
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
    // Containers are closed while the item is still at hand; after that the body leaves both the
    // tile and the list.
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

// On refusal nothing changes, not even the facing. East and west win over north and south, so a
// diagonal move faces sideways.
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
    // Only the player falls, and down is z + 1.
    if (tile && items_.has(tile->ground, FallDown)) changeFloor({to.x, to.y, to.z + 1});
  }
  return true;
}

// Tries the squares around the wanted one in the order of LandingOffsets and takes the first free
// one. Holes are refused, so one fall never leads into the next. If none fits, the player stays
// put and gets a message.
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
  // Keeps a second call from dropping another body or restarting the respawn time.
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
    // A monster without a spawn entry leaves the default body with no loot.
    std::uint32_t bodyId = ItemIds::DefaultBody;
    std::vector<LootSpec> loot;
    if (creature.spawn >= 0) {
      bodyId = spawns_[static_cast<std::size_t>(creature.spawn)].spec.body;
      loot = spawns_[static_cast<std::size_t>(creature.spawn)].spec.loot;
    }
    auto body = MakeItem(bodyId);
    for (const auto& entry : loot) {
      // The chance is a percentage: an entry with 30 drops on rolls 1 to 30. Loot stops once the
      // body is full, and an item that doesn't stack drops once whatever count was rolled.
      if (random(1, 100) > entry.chance) continue;
      const int count = random(entry.min, entry.max);
      if (count <= 0) continue;
      if (static_cast<int>(body->contents.size()) >= items_.kind(bodyId).volume) break;
      body->contents.push_back(MakeItem(entry.id, items_.has(entry.id, Stackable) ? count : 1));
    }
    if (Tile* tile = findTile(creature.pos)) {
      // Put at the front, so things() lists the body before older down items.
      tile->down.insert(tile->down.begin(), body);
      bodies_.push_back({body, creature.pos, now_ + bodyDecayMs_});
      details["body"] = ItemJson(body);
    }
  }
  if (creature.spawn >= 0) {
    Spawn& spawn = spawns_[static_cast<std::size_t>(creature.spawn)];
    // A respawnMs of 0 or less means the creature doesn't come back.
    if (spawn.spec.respawnMs > 0) spawn.respawnAt = now_ + spawn.spec.respawnMs;
  }
  logWorld("died", details);
}

void World::damagePlayer(int amount, const Creature& from) {
  Creature& me = self();
  me.hp -= amount;
  logWorld("player_hit", {{"by", from.id}, {"damage", amount}, {"hp", std::max(me.hp, 0)}});
  if (me.hp > 0) return;
  // Logged before the reset so that the event holds the place of death. The player does not go
  // through die(): hp and mp are refilled, actions stopped, and the position set back to the
  // start.
  logWorld("player_died", PositionJson(me.pos));
  clientStatus(StatusTexts::Dead);
  me.hp = me.maxHp;
  mp_ = maxMp_;
  stopAll();
  me.pos = start_;
}

void World::damageCreature(Creature& creature, int amount) {
  if (creature.dead) return;
  // A negative amount counts as 0, so a blow can't heal.
  creature.hp -= std::max(amount, 0);
  logWorld("creature_hit",
           {{"id", creature.id}, {"damage", amount}, {"hp", std::max(creature.hp, 0)}});
  if (creature.hp <= 0) die(creature);
}

} // namespace vandrel::practice
