/*
 * Turns scenario text into a Scenario, line by line, and stops at the first mistake with a
 * ScenarioError that carries the line number. Outside a floor, each line is cut into tokens, then
 * into positional words and key=value settings, and its first word picks the branch that fills the
 * result. Between "floor" and "end", lines are taken raw as map rows instead. Settings left out
 * keep the defaults from the spec structs or CreatureDefaults, and values given are mostly checked
 * against ValueRanges.
 */
#include "Scenario.h"

#include "ValueRanges.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace vandrel::practice {

namespace {

// Quotes are dropped and only switch off splitting, so they work in the middle of a token too:
// name="Big Rat" gives the one token name=Big Rat. A pair of quotes with nothing inside still
// gives an empty token, because the quote itself sets inToken.
std::vector<std::string> Tokens(const std::string& line, int lineNumber) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false, inToken = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inToken = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inToken) tokens.push_back(current);
      current.clear();
      inToken = false;
    } else {
      current += c;
      inToken = true;
    }
  }
  if (quoted) throw ScenarioError(lineNumber, "unclosed quote");
  if (inToken) tokens.push_back(current);
  return tokens;
}

long long Number(const std::string& text, int line) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops quietly at the first character it can't use, so "12x" is caught only by
  // comparing stop with end. A number too large for long long comes back through error.
  if (error != std::errc() || stop != end || text.empty())
    throw ScenarioError(line, "'" + text + "' is not a number");
  return value;
}

int Int(const std::string& text, int line) {
  const long long value = Number(text, line);
  // Both bounds fit a 32-bit int, so the cast below cannot change the value.
  if (value < -1000000000LL || value > 2000000000LL)
    throw ScenarioError(line, "'" + text + "' is out of range");
  return static_cast<int>(value);
}

int Ranged(const std::string& text, int line, ValueRange range, const std::string& what) {
  const int value = Int(text, line);
  if (!range.contains(value))
    throw ScenarioError(line, what + " is " + std::to_string(range.low) + " to " +
                                  std::to_string(range.high));
  return value;
}

std::pair<int, int> Range(const std::string& text, int line, ValueRange range,
                          const std::string& what) {
  // The search starts at the second character so that a leading minus stays part of the number.
  // "8-20" splits at index 1 into 8 and 20, while "5" has no dash and gives the pair 5, 5.
  const auto dash = text.find('-', 1);
  if (dash == std::string::npos) {
    const int value = Ranged(text, line, range, what);
    return {value, value};
  }
  const int low = Ranged(text.substr(0, dash), line, range, what),
            high = Ranged(text.substr(dash + 1), line, range, what);
  if (high < low) throw ScenarioError(line, "range '" + text + "' runs backwards");
  return {low, high};
}

// id[:count][[...contents...]], separated by commas.
class ItemListParser {
public:
  ItemListParser(const std::string& text, int line) : text_(text), line_(line) {}
  std::vector<ItemSpec> parse() {
    auto items = list();
    // The list must use up the whole text; a stray ']' or other trailing character ends list()
    // early and is caught here.
    if (at_ != text_.size()) fail();
    return items;
  }

private:
  std::vector<ItemSpec> list() {
    std::vector<ItemSpec> items;
    // Lets "[]" stand for empty contents. An empty text does not take this way out: it goes on to
    // entry(), where number() finds no digit and fails.
    if (at_ < text_.size() && text_[at_] == ']') return items;
    for (;;) {
      items.push_back(entry());
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      return items;
    }
  }
  // Reads one item and calls list() again for its contents, so brackets nest. In
  // "2853[3031:10,3035]" the outer item is 2853 with count 1, and its contents are 3031 with count
  // 10 and 3035 with count 1. Each step leaves at_ on the first character it has not used.
  ItemSpec entry() {
    ItemSpec item;
    item.id = static_cast<ItemId>(number(Ranges::ItemId, "an item id"));
    if (at_ < text_.size() && text_[at_] == ':') {
      ++at_;
      item.count = number(Ranges::ItemCount, "an item count");
    }
    if (at_ < text_.size() && text_[at_] == '[') {
      ++at_;
      item.contents = list();
      if (at_ >= text_.size() || text_[at_] != ']') fail();
      ++at_;
    }
    return item;
  }
  int number(ValueRange range, const char* what) {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
      ++at_;
    // At most nine digits keeps the value below the limit in Int, so a longer run is reported as a
    // bad list rather than as a number out of range.
    if (start == at_ || at_ - start > 9) fail();
    return Ranged(text_.substr(start, at_ - start), line_, range, what);
  }
  [[noreturn]] void fail() { throw ScenarioError(line_, "bad item list '" + text_ + "'"); }

  // Held by reference, so the string must outlive the parser.
  const std::string& text_;
  int line_;
  std::size_t at_ = 0;
};

// Entries are id[:count or min-max[:chance]], separated by commas. "3031:1-10:50" gives id 3031, 1
// to 10 pieces, 50 percent; "3031" alone keeps the LootSpec defaults of one piece at 100 percent.
// An empty entry between two commas has no parts and is refused.
std::vector<LootSpec> ParseLoot(const std::string& text, int line) {
  std::vector<LootSpec> loot;
  std::stringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    std::vector<std::string> parts;
    std::stringstream fields(entry);
    std::string field;
    while (std::getline(fields, field, ':'))
      parts.push_back(field);
    if (parts.empty() || parts.size() > 3) throw ScenarioError(line, "bad loot '" + entry + "'");
    LootSpec spec;
    spec.id = static_cast<ItemId>(Ranged(parts[0], line, Ranges::ItemId, "a loot id"));
    if (parts.size() > 1)
      std::tie(spec.min, spec.max) = Range(parts[1], line, Ranges::ItemCount, "a loot count");
    if (parts.size() > 2) spec.chance = Ranged(parts[2], line, Ranges::Percent, "a loot chance");
    loot.push_back(spec);
  }
  return loot;
}

struct Line {
  int number;
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;

  bool has(const std::string& key) const { return named.count(key) != 0; }
  int integer(const std::string& key, int fallback) const {
    const auto found = named.find(key);
    return found == named.end() ? fallback : Int(found->second, number);
  }
  // Only a value written on the line is checked; the fallback is returned as it is, so defaults
  // have to lie in range already.
  int ranged(const std::string& key, int fallback, ValueRange range) const {
    const auto found = named.find(key);
    return found == named.end() ? fallback : Ranged(found->second, number, range, key);
  }
  Position position(Position fallback) const {
    return {ranged("x", fallback.x, Ranges::Coordinate),
            ranged("y", fallback.y, Ranges::Coordinate), ranged("z", fallback.z, Ranges::Floor)};
  }
};

// Starts at 1 because token 0 is the keyword. Only the first '=' splits, so a value may contain
// more of them; a token that begins with '=' has no key and stays positional. When a key is
// repeated, the last value wins.
Line Split(const std::vector<std::string>& tokens, int number) {
  Line line{number, {}, {}};
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const auto equals = tokens[i].find('=');
    if (equals == std::string::npos || equals == 0)
      line.positional.push_back(tokens[i]);
    else
      line.named[tokens[i].substr(0, equals)] = tokens[i].substr(equals + 1);
  }
  return line;
}

// Without this a misspelt key would be ignored and its default used unnoticed.
void CheckKeys(const Line& line, std::initializer_list<const char*> allowed) {
  for (const auto& [key, value] : line.named) {
    bool known = false;
    for (const char* name : allowed)
      known = known || key == name;
    if (!known) throw ScenarioError(line.number, "unknown setting '" + key + "'");
  }
}

} // namespace

// Sets just the fields that depend on the kind; the rest come from the initialisers in
// CreatureSpec.
CreatureSpec CreatureDefaults(CreatureKind kind) {
  CreatureSpec spec;
  spec.kind = kind;
  spec.wanders = kind == CreatureKind::Monster;
  spec.typeCode = kind == CreatureKind::GameMaster ? 75
                  : kind == CreatureKind::Monster  ? 1
                  : kind == CreatureKind::Npc      ? 2
                                                   : 0;
  return spec;
}

namespace {

CreatureSpec ParseCreature(CreatureKind kind, const Line& line) {
  CheckKeys(line,
            {"x", "y", "z", "hp", "damage", "body", "loot", "respawn", "radius", "wander", "type"});
  if (line.positional.size() != 1) throw ScenarioError(line.number, "expected one name");
  CreatureSpec spec = CreatureDefaults(kind);
  spec.name = line.positional[0];
  spec.at = line.position({0, 0, 7});
  spec.hp = line.ranged("hp", spec.hp, Ranges::MaxPoints);
  if (line.has("damage"))
    std::tie(spec.damageMin, spec.damageMax) =
        Range(line.named.at("damage"), line.number, Ranges::Points, "damage");
  spec.body = static_cast<ItemId>(line.ranged("body", static_cast<int>(spec.body), Ranges::BodyId));
  if (line.has("loot")) spec.loot = ParseLoot(line.named.at("loot"), line.number);
  // Scenario files give seconds and the spec holds milliseconds, so the fallback is divided before
  // the result is multiplied: respawn=60 is stored as 60000. The one-day limit gives at most
  // 86400000, which fits an int.
  spec.respawnMs = line.ranged("respawn", spec.respawnMs / 1000, Ranges::Seconds) * 1000;
  spec.radius = line.ranged("radius", spec.radius, Ranges::Radius);
  spec.wanders = line.integer("wander", spec.wanders ? 1 : 0) != 0;
  spec.typeCode = static_cast<std::uint32_t>(line.integer("type", static_cast<int>(spec.typeCode)));
  return spec;
}

} // namespace

// Accepts a name or the number itself, "1" to "10". Since slots begin at 1, 0 is free to mean
// unknown.
int SlotNumberFromName(const std::string& name) {
  static const std::map<std::string, int> slots{
      {"head", 1}, {"neck", 2}, {"backpack", 3}, {"armor", 4}, {"right", 5},
      {"left", 6}, {"legs", 7}, {"feet", 8},     {"ring", 9},  {"ammo", 10}};
  const auto found = slots.find(name);
  if (found != slots.end()) return found->second;
  int number = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error == std::errc() && end == name.data() + name.size() && number >= 1 && number <= 10)
    return number;
  return 0;
}

Scenario ParseScenario(const std::string& text) {
  Scenario scenario;
  std::stringstream input(text);
  std::string raw;
  int number = 0;
  // Points into scenario.floors, where another push_back could move the elements. It stays valid
  // because no floor line is interpreted while a floor is open.
  FloorSpec* openFloor = nullptr;
  bool sawPlayer = false;
  while (std::getline(input, raw)) {
    ++number;
    // Files with CRLF endings would otherwise never match "end", and each map row would gain an
    // extra column.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Comes before the tokens are cut, because inside a floor '#' is a map character and not a
    // comment, and blanks and empty lines count as part of the map. Only a line that is exactly
    // "end" closes it.
    if (openFloor) {
      if (raw == "end") {
        if (openFloor->rows.empty()) throw ScenarioError(number, "empty floor");
        openFloor = nullptr;
      } else {
        if (raw.size() > 512 || openFloor->rows.size() >= 512)
          throw ScenarioError(number, "floor too large");
        openFloor->rows.push_back(raw);
      }
      continue;
    }
    const auto tokens = Tokens(raw, number);
    if (tokens.empty() || tokens[0][0] == '#') continue;
    const std::string& word = tokens[0];
    const Line line = Split(tokens, number);
    if (word == "name") {
      scenario.name = raw.substr(raw.find("name") + 5);
    } else if (word == "seed") {
      if (line.positional.size() != 1) throw ScenarioError(number, "expected a number");
      scenario.seed = static_cast<std::uint64_t>(Number(line.positional[0], number));
    } else if (word == "floor") {
      if (line.positional.size() != 3) throw ScenarioError(number, "expected: floor Z X Y");
      FloorSpec floor;
      floor.z = Int(line.positional[0], number);
      if (floor.z < 0 || floor.z > 15) throw ScenarioError(number, "floors are 0 to 15");
      floor.originX = Int(line.positional[1], number);
      floor.originY = Int(line.positional[2], number);
      // World::load keys floors by z, so a second floor with the same z would replace the first.
      for (const auto& other : scenario.floors)
        if (other.z == floor.z) throw ScenarioError(number, "floor given twice");
      scenario.floors.push_back(floor);
      openFloor = &scenario.floors.back();
    } else if (word == "player") {
      CheckKeys(line,
                {"x", "y", "z", "hp", "maxhp", "mp", "maxmp", "cap", "id", "index", "damage"});
      if (line.positional.size() != 1) throw ScenarioError(number, "expected one name");
      auto& player = scenario.player;
      player.name = line.positional[0];
      player.at = line.position(player.at);
      player.maxHp = line.ranged("maxhp", player.maxHp, Ranges::MaxPoints);
      // The fallback is the maximum just read, so maxhp has to be handled first: maxhp=300 alone
      // gives a player with 300 of 300 hit points. Mana works the same way.
      player.hp = line.ranged("hp", player.maxHp, Ranges::Points);
      player.maxMp = line.ranged("maxmp", player.maxMp, Ranges::Points);
      player.mp = line.ranged("mp", player.maxMp, Ranges::Points);
      player.cap = line.ranged("cap", player.cap, Ranges::Capacity);
      if (line.has("id"))
        player.id = static_cast<std::uint32_t>(Number(line.named.at("id"), number));
      player.recordIndex = line.integer("index", player.recordIndex);
      if (player.recordIndex < 0 || player.recordIndex > 149)
        throw ScenarioError(number, "index is 0 to 149");
      if (line.has("damage"))
        std::tie(player.damageMin, player.damageMax) =
            Range(line.named.at("damage"), number, Ranges::Points, "damage");
      sawPlayer = true;
    } else if (word == "monster") {
      scenario.creatures.push_back(ParseCreature(CreatureKind::Monster, line));
    } else if (word == "npc") {
      scenario.creatures.push_back(ParseCreature(CreatureKind::Npc, line));
    } else if (word == "character") {
      scenario.creatures.push_back(ParseCreature(CreatureKind::OtherPlayer, line));
    } else if (word == "gm") {
      scenario.creatures.push_back(ParseCreature(CreatureKind::GameMaster, line));
    } else if (word == "container") {
      CheckKeys(line, {"id", "volume", "items", "in"});
      if (line.positional.size() != 2) throw ScenarioError(number, "expected: container N NAME");
      ContainerSpec spec;
      spec.number = Int(line.positional[0], number);
      if (spec.number < 0 || spec.number > 10) throw ScenarioError(number, "containers are 0-10");
      spec.name = line.positional[1];
      spec.id = static_cast<ItemId>(line.ranged("id", static_cast<int>(spec.id), Ranges::ItemId));
      spec.volume = line.integer("volume", spec.volume);
      if (spec.volume < 1 || spec.volume > 36) throw ScenarioError(number, "volume is 1 to 36");
      spec.inside = line.integer("in", -1);
      if (line.has("items")) spec.items = ItemListParser(line.named.at("items"), number).parse();
      // Counts only the items directly in the container; whatever lies in nested brackets does not
      // use up its volume.
      if (static_cast<int>(spec.items.size()) > spec.volume)
        throw ScenarioError(number, "more items than the volume");
      scenario.containers.push_back(spec);
    } else if (word == "slot") {
      if (line.positional.size() != 2) throw ScenarioError(number, "expected: slot NAME ITEM");
      SlotSpec spec;
      spec.slot = SlotNumberFromName(line.positional[0]);
      if (spec.slot == 0) throw ScenarioError(number, "unknown slot " + line.positional[0]);
      const auto items = ItemListParser(line.positional[1], number).parse();
      // Contents in brackets belong to their item, so a filled bag still counts as one.
      if (items.size() != 1) throw ScenarioError(number, "one item per slot");
      spec.item = items[0];
      scenario.slots.push_back(spec);
    } else if (word == "item") {
      CheckKeys(line, {"x", "y", "z", "items"});
      if (!line.has("items")) throw ScenarioError(number, "expected items=");
      for (auto& item : ItemListParser(line.named.at("items"), number).parse())
        scenario.groundItems.push_back({line.position({0, 0, 7}), item});
    } else if (word == "option") {
      CheckKeys(line, {"step", "decay", "linger", "attack"});
      // Step, linger and attack are written in milliseconds but decay in seconds, so this range
      // gives them the same one-day ceiling. It begins at 0 for linger; the check after the
      // settings raises the minimum for step and attack.
      constexpr ValueRange Milliseconds{0, Ranges::Seconds.high * 1000};
      scenario.stepMs = line.ranged("step", scenario.stepMs, Milliseconds);
      scenario.bodyDecayMs =
          line.ranged("decay", scenario.bodyDecayMs / 1000, Ranges::Seconds) * 1000;
      scenario.lingerMs = line.ranged("linger", scenario.lingerMs, Milliseconds);
      scenario.attackMs = line.ranged("attack", scenario.attackMs, Milliseconds);
      if (scenario.stepMs < 10 || scenario.attackMs < 10)
        throw ScenarioError(number, "step and attack are at least 10 ms");
    } else {
      throw ScenarioError(number, "unknown line '" + word + "'");
    }
  }
  // These checks need the whole text, so they report the number of the last line read, or 0 for an
  // empty text.
  if (openFloor) throw ScenarioError(number, "floor without 'end'");
  if (scenario.floors.empty()) throw ScenarioError(number, "no floor");
  if (!sawPlayer) throw ScenarioError(number, "no player");
  return scenario;
}

Scenario LoadScenarioFile(const std::string& path) {
  // Binary mode keeps the bytes as they are on every platform; ParseScenario strips the carriage
  // returns itself.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read scenario " + path);
  std::stringstream text;
  text << file.rdbuf();
  if (text.str().size() > 4 * 1024 * 1024) throw std::runtime_error("scenario too large");
  return ParseScenario(text.str());
}

} // namespace vandrel::practice
