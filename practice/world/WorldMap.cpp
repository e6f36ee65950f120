// The map: tiles, what lies on a square, and the way from one square to another.
#include "World.h"

#include "Squares.h"

#include <algorithm>
#include <queue>

namespace vandrel::practice {

using nlohmann::json;

// ---------------------------------------------------------------- map

Tile* World::findTile(Position at) {
  // Reuses the const lookup, so the bounds rules live in one place. Casting const off the result
  // is legal because this overload only runs on a World that is not const.
  return const_cast<Tile*>(static_cast<const World*>(this)->findTile(at));
}

// Turns a map position into an index in the floor's row-by-row tile list. With origin (100, 200)
// and width 10, the position (103, 202) gives column 3, row 2 and index 23. Returns null for a
// floor without a spec, a square outside the rectangle and a tile whose ground is 0.
const Tile* World::findTile(Position at) const {
  const auto spec = floorSpecs_.find(at.z);
  if (spec == floorSpecs_.end()) return nullptr;
  const int column = at.x - spec->second.originX, row = at.y - spec->second.originY;
  const int height = static_cast<int>(spec->second.rows.size());
  // The width comes from the first row alone, so an empty floor must be caught before rows[0] is
  // read.
  const int width = height == 0 ? 0 : static_cast<int>(spec->second.rows[0].size());
  if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
  const Tile& tile = floors_.at(at.z)[static_cast<std::size_t>(row * width + column)];
  return tile.ground == 0 ? nullptr : &tile;
}

// Judges the tile by its top items only. Creatures are left to occupied(), and holes count as
// walkable, so callers that must avoid them test FallDown themselves.
bool World::walkable(Position at) const {
  const Tile* tile = findTile(at);
  if (!tile) return false;
  for (const auto& item : tile->top)
    if (items_.has(item->id, BlocksWalk)) return false;
  return true;
}

// Dead creatures don't block, nor does the player while logged out. A mover passes its own id as
// except so that it doesn't block itself.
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

// Builds the stack in a fixed order: ground, top items, living creatures by record, then down
// items. An empty result means there is no tile.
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
  // Cuts from the end, so down items are the first to be lost on a crowded square.
  if (stack.size() > MaxThingsPerTile) stack.resize(MaxThingsPerTile);
  return stack;
}

// Breadth-first search over the floor, four directions; creatures and holes are in the way.
std::optional<Position> World::nextStep(const Creature& walker, Position goal,
                                        bool adjacentOk) const {
  // The walker must stand inside its floor's rectangle, because its index is used without a
  // lookup.
  const Position from = walker.pos;
  if (goal.z != from.z) return std::nullopt;
  // With adjacentOk, each of the eight squares around the goal will do but not the goal itself,
  // which lets a hunter approach a square that its prey occupies.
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
  // Holds for each square the index it was reached from, with -1 for unseen. The start points to
  // itself so that the search never enters it again.
  std::vector<int> cameFrom(static_cast<std::size_t>(width * height), -1);
  std::queue<Position> open;
  open.push(from);
  cameFrom[static_cast<std::size_t>(index(from))] = index(from);
  static constexpr std::array<std::pair<int, int>, 4> Directions{
      {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  while (!open.empty()) {
    const Position at = open.front();
    open.pop();
    // The start is never accepted, so callers check for arrival before they ask for a step.
    if (isGoal(at) && !(at == from)) {
      Position back = at;
      // Walks back until the square's predecessor is the start. For a path 12, 13, 14 it begins at
      // 14, moves to 13, finds that 13 came from 12, and returns 13.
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
      // The tile check above has to come first, since it proves that next lies inside the floor
      // and that its index is valid.
      auto& seen = cameFrom[static_cast<std::size_t>(index(next))];
      if (seen != -1) continue;
      const bool isDestination = next == goal;
      // A hole may end a path but not be part of one, as stepping on it would take the player off
      // this floor.
      if (items_.has(tile->ground, FallDown) && !isDestination) continue;
      if (occupied(next, walker.id)) continue;
      seen = index(at);
      open.push(next);
    }
  }
  return std::nullopt;
}

} // namespace vandrel::practice
