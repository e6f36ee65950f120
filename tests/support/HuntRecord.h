#pragma once
// What a practice client's state and event log say about a hunt: the same reading for the
// Linux client and the Windows one.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vandrel::test {

struct HuntRecord {
  int floorChanges = 0;
  std::set<int> floorsVisited;
  std::vector<std::uint32_t> attacked; // ids in attack messages, in order
  std::vector<std::string> killedNames;
  int lootMoves = 0; // move messages that the world carried out into container 0
  std::set<std::tuple<int, int, int>> arrivedAt; // where the player's walks ended
  std::uint64_t last = 0;

  // Takes in the events logged since the last read.
  template <class Practice> void read(Practice& practice) {
    const nlohmann::json answer = practice.checked({{"cmd", "events"}, {"since", last}});
    for (const nlohmann::json& event : answer["events"]) {
      last = std::max(last, event.value("n", std::uint64_t{0}));
      const std::string kind = event.value("kind", "");
      if (kind == "world") {
        const std::string what = event.value("what", "");
        if (what == "floor_changed") {
          ++floorChanges;
          floorsVisited.insert(event["details"]["from"]["z"].get<int>());
          floorsVisited.insert(event["details"]["to"]["z"].get<int>());
        } else if (what == "arrived") {
          const nlohmann::json& at = event["details"];
          arrivedAt.emplace(at["x"].get<int>(), at["y"].get<int>(), at["z"].get<int>());
        } else if (what == "died") {
          killedNames.push_back(event["details"].value("name", ""));
        }
      } else if (kind == "packet") {
        const std::string name = event.value("name", "");
        if (name == "attack") attacked.push_back(event["id"].get<std::uint32_t>());
        if (name == "move" && event["to"].value("container", -1) == 0 &&
            event["from"].value("container", 0) != 0 &&
            event.value("effect", "").rfind("moved", 0) == 0)
          ++lootMoves;
      }
    }
  }
};

inline int CountIn(const nlohmann::json& item, std::uint32_t itemId) {
  if (!item.is_object()) return 0;
  int total = item.value("id", 0u) == itemId ? item.value("count", 1) : 0;
  if (item.contains("items"))
    for (const nlohmann::json& inner : item["items"])
      total += CountIn(inner, itemId);
  return total;
}

// Total count of one item id in the worn backpack, bags inside it included.
inline int CountWorn(const nlohmann::json& state, std::uint32_t itemId) {
  return CountIn(state["equipment"]["slots"]["3"], itemId);
}

inline std::set<std::uint32_t> IdsNamed(const nlohmann::json& state, const std::string& name) {
  std::set<std::uint32_t> ids;
  for (const nlohmann::json& creature : state["creatures"])
    if (creature.value("name", "") == name) ids.insert(creature["id"].get<std::uint32_t>());
  return ids;
}

} // namespace vandrel::test
