// The control interface: commands change the world, and bad input gets an error, never a crash.
#include "PracticeTestWorld.h"
#include "world/ControlCommands.h"

#include <gtest/gtest.h>

namespace vandrel::practice {
namespace {

using nlohmann::json;

// Runs request lines straight through ControlCommands on a world of its own, without a socket or a
// process. The hooks record what they were asked, so a test can check both the answer and the
// effect.
class ControlTest : public ::testing::Test {
protected:
  // hooks() runs here before movedTo, unmapped and quit are initialised. Its lambdas merely
  // capture this, so none of them may be called until the fixture is fully built.
  ControlTest() : world(testing::TestWorldScenario()), commands(world, hooks()) {}

  ControlHooks hooks() {
    ControlHooks h;
    h.describe = [] { return json{{"window", 42}}; };
    h.moveBlock = [this](std::optional<std::uint32_t> offset) -> std::optional<std::uint32_t> {
      // Keeps the optional as it came, so a test can tell a given offset from a missing one.
      movedTo = offset;
      return 0x20000900;
    };
    h.unmap = [this](const std::string& region) {
      unmapped = region;
      // Just one region name succeeds; any other makes the unmap command take its error path.
      return region == "map";
    };
    h.quit = [this] { quit = true; };
    return h;
  }
  // Parsing is part of the check: an answer that is not valid JSON throws here and fails the test.
  json run(const std::string& line) { return json::parse(commands.handleLine(line)); }
  // Without this overload a string literal would convert equally well to std::string and to json,
  // and the call would be ambiguous.
  json run(const char* line) { return run(std::string(line)); }
  json run(const json& request) { return run(request.dump()); }

  // Declared before commands because members are initialised in this order and commands is
  // constructed with world.
  World world;
  ControlCommands commands;
  std::optional<std::uint32_t> movedTo;
  std::string unmapped;
  bool quit = false;
};

TEST_F(ControlTest, BadInputGetsAnErrorObject) {
  // The lines go from broken JSON and wrong top-level types through missing, mistyped and unknown
  // values to bytes that are not UTF-8. The last one matters for the answer too: echoing those
  // bytes unescaped would make it unparsable.
  const std::string lines[] = {
      "",
      "{",
      "[1,2]",
      "\"state\"",
      R"({"cmd":5})",
      R"({"cmd":"fly"})",
      R"({"cmd":"spawn","x":102,"y":101,"z":7})",
      R"({"cmd":"spawn","name":"Rat","x":1,"y":1,"z":7})",
      R"({"cmd":"spawn","name":"Rat","kind":"dragon","x":102,"y":101,"z":7})",
      R"({"cmd":"kill","id":"seven"})",
      R"({"cmd":"kill","id":12345})",
      R"({"cmd":"move_player","x":1e30,"y":1,"z":7})",
      R"({"cmd":"move_player","x":102,"y":102,"z":7})",
      R"({"cmd":"events","since":"x"})",
      R"({"cmd":"set_status"})",
      R"({"cmd":"set_slot","slot":"elbow","id":1})",
      R"({"cmd":"add_item","container":3,"id":2148})",
      R"({"cmd":"add_item","container":0,"id":0})",
      R"({"cmd":"add_item","container":0,"id":2148,"items":5})",
      R"({"cmd":"load_scenario","text":"garbage"})",
      R"({"cmd":"load_scenario","file":"/nonexistent/scenario.txt"})",
      R"({"cmd":"unmap","region":"everything"})",
      R"({"cmd":"speed","value":0})",
      std::string("{\"cmd\":\"set_status\",\"text\":\"\xff\xfe\"}")};
  for (const auto& line : lines) {
    json answer;
    // Fatal on a throw, because answer would then still be null and the two checks below would say
    // nothing useful.
    ASSERT_NO_THROW(answer = run(line)) << line;
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_TRUE(answer["error"].is_string()) << line;
  }
  // The list holds two move_player requests, so an unchanged position shows that neither took
  // partial effect.
  EXPECT_EQ(world.player().pos, (Position{101, 101, 7}));
  EXPECT_EQ(run(R"({"cmd":"state"})")["ok"], true) << "still serving";
}

// Values the world multiplies, adds up or shows are checked at the door.
TEST_F(ControlTest, NumbersOutOfRangeGetAnErrorAndChangeNothing) {
  // The whole state as text, compared after all the refusals; a request that changed some fields
  // before failing would show up here.
  const std::string before = world.stateJson().dump();
  // Large values sit at the signed 32-bit maximum, where adding anything overflows. 4294967295
  // would turn into -1 if it were narrowed to 32 bits before being checked.
  const char* const lines[] = {
      R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"respawn":3000000})",
      R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"hp":2147483647})",
      R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"damage_max":2147483647})",
      R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"loot":[{"id":2148,"min":-4}]})",
      R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"loot":[{"id":2148,"chance":101}]})",
      R"({"cmd":"set_player","hp":2147483647})",
      R"({"cmd":"set_player","max_hp":2147483647})",
      R"({"cmd":"set_player","max_hp":0})",
      R"({"cmd":"set_player","mp":-1})",
      R"({"cmd":"set_player","cap":2147483647})",
      R"({"cmd":"set_slot","slot":"ammo","id":2543,"count":-5})",
      R"({"cmd":"set_slot","slot":"ammo","id":2543,"count":101})",
      R"({"cmd":"add_item","container":0,"id":2148,"count":-1})",
      R"({"cmd":"open_container","number":9,"items":[{"id":2148,"count":-3}]})",
      R"({"cmd":"move_player","x":-1,"y":101,"z":7})",
      R"({"cmd":"walk_to","x":101,"y":4294967295,"z":7})",
      R"({"cmd":"set_status","text":"x","seconds":-1})"};
  for (const char* line : lines) {
    const json answer = run(line);
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_TRUE(answer["error"].is_string()) << line;
  }
  EXPECT_EQ(world.stateJson().dump(), before);

  // The edges of the ranges are fine.
  EXPECT_EQ(run(R"({"cmd":"set_player","max_hp":1000000,"hp":1000000})")["ok"], true);
  // With both values at 1000000, a percentage taken as hp times 100 reaches 100,000,000, which
  // still fits in 32 bits.
  EXPECT_EQ(world.player().healthPercent(), 100);
  // Uses the same name and square as the refused spawns above, which shows that those failed
  // because of their numbers and not because of the place.
  EXPECT_EQ(
      run(R"({"cmd":"spawn","name":"Rat","x":102,"y":101,"z":7,"respawn":86400,"hp":1000000})")
          ["ok"],
      true);
}

// A creature left unspecified is the same whether a scenario line or a spawn request makes it.
TEST_F(ControlTest, ScenariosAndSpawnsShareTheCreatureDefaults) {
  // The word serves twice: as the keyword of a scenario line and as the kind of a spawn request.
  // The other columns pin the defaults to fixed values, so the two paths cannot agree on a wrong
  // one.
  const struct {
    const char* word;
    CreatureKind kind;
    bool wanders;
    std::uint32_t type;
  } kinds[] = {{"monster", CreatureKind::Monster, true, 1},
               {"npc", CreatureKind::Npc, false, 2},
               {"character", CreatureKind::OtherPlayer, false, 0},
               {"gm", CreatureKind::GameMaster, false, 75}};
  // Counts up with each spawn, giving the four creatures squares 102 to 105 in row 104, so none
  // asks for a square already taken by the one before.
  int x = 102;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.word);
    const CreatureSpec defaults = CreatureDefaults(k.kind);
    EXPECT_EQ(defaults.wanders, k.wanders);
    EXPECT_EQ(defaults.typeCode, k.type);
    EXPECT_EQ(defaults.respawnMs, 0);
    EXPECT_EQ(defaults.hp, 100);

    // The smallest scenario this needs: three squares in one row, the player on the middle one and
    // the creature on the first. Nothing but the position is given, so the rest must come from the
    // defaults.
    const Scenario parsed =
        ParseScenario(std::string("floor 7 0 0\n...\nend\nplayer P x=1 y=0 z=7\n") + k.word +
                      " Someone x=0 y=0 z=7\n");
    ASSERT_EQ(parsed.creatures.size(), 1u);
    const CreatureSpec& fromFile = parsed.creatures[0];
    EXPECT_EQ(fromFile.kind, k.kind);
    EXPECT_EQ(fromFile.wanders, defaults.wanders);
    EXPECT_EQ(fromFile.radius, defaults.radius);
    EXPECT_EQ(fromFile.respawnMs, defaults.respawnMs);
    EXPECT_EQ(fromFile.typeCode, defaults.typeCode);
    EXPECT_EQ(fromFile.hp, defaults.hp);

    const json spawned = run(json{
        {"cmd", "spawn"}, {"kind", k.word}, {"name", "Someone"}, {"x", x++}, {"y", 104}, {"z", 7}});
    ASSERT_EQ(spawned["ok"], true) << spawned;
    const Creature* creature = world.creatureById(spawned["id"].get<std::uint32_t>());
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->wanders, defaults.wanders);
    EXPECT_EQ(creature->radius, defaults.radius);
    EXPECT_EQ(creature->typeCode, defaults.typeCode);
    // A spawned creature has no spec to compare, so the default hp is looked for in its maximum.
    EXPECT_EQ(creature->maxHp, defaults.hp);
  }
}

TEST_F(ControlTest, StateCarriesTheWholeWorld) {
  const json state = run(R"({"cmd":"state"})");
  // This comes from the describe hook: its object is merged into the top level of the state.
  EXPECT_EQ(state["window"], 42);
  for (const char* key : {"name", "id", "x", "y", "z", "hp", "mp", "logged_in"})
    EXPECT_TRUE(state["player"].contains(key)) << key;
  EXPECT_EQ(state["player"]["name"], "Tester");
  EXPECT_EQ(state["player"]["index"], 5);
  EXPECT_EQ(state["containers"][0]["name"], "Backpack");
  EXPECT_EQ(state["equipment"]["ring"]["id"], 2207);
  // The state is const, and nlohmann's const operator[] needs the key to exist, so an empty slot
  // has to be present as null rather than left out.
  EXPECT_TRUE(state["equipment"]["ammo"].is_null());
  EXPECT_EQ(state["target"], 0);
}

TEST_F(ControlTest, CommandsChangeTheWorld) {
  const json spawned =
      run(R"({"cmd":"spawn","kind":"gm","name":"GM Stone","x":104,"y":101,"z":7})");
  ASSERT_EQ(spawned["ok"], true) << spawned.dump();
  const auto id = spawned["id"].get<std::uint32_t>();
  EXPECT_EQ(world.creatureById(id)->typeCode, 75u);
  // Index 5 is the player's record in this scenario; a spawn that took it would overwrite the
  // player in the creature list.
  EXPECT_NE(spawned["index"], 5) << "the player's record stays its own";

  EXPECT_EQ(run(json{{"cmd", "move_player"}, {"x", 108}, {"y", 105}, {"z", 7}})["ok"], true);
  EXPECT_EQ(world.player().pos, (Position{108, 105, 7}));
  EXPECT_EQ(run(R"({"cmd":"set_status","text":"First go upstairs."})")["ok"], true);
  // A whole minute of world time, long enough to show that this text does not expire.
  world.advance(60000);
  EXPECT_EQ(world.statusText(), "First go upstairs.") << "set by hand, it stays";
  run(R"({"cmd":"set_see_id","value":1386})");
  EXPECT_EQ(world.seeId(), 1386u);
  run(R"({"cmd":"set_slot","slot":"ammo","id":2543,"count":33})");
  // The ammo slot is number 10 here, while the request names it by word.
  EXPECT_EQ(world.slot(10)->count, 33);
  run(R"({"cmd":"open_container","number":4,"name":"Dead Dragon","id":3104,"items":[{"id":2148,"count":9}]})");
  EXPECT_EQ(world.containers()[4].name, "Dead Dragon");
  EXPECT_EQ(run(R"({"cmd":"move_block","offset":2304})")["player_block"], 0x20000900);
  EXPECT_EQ(movedTo, 2304u);
  EXPECT_EQ(run(R"({"cmd":"unmap","region":"map"})")["ok"], true);
  EXPECT_EQ(unmapped, "map");
  EXPECT_EQ(run(json{{"cmd", "kill"}, {"id", id}})["ok"], true);
  // A killed creature can still be found by its id and is marked dead, so the pointer is valid
  // here.
  EXPECT_TRUE(world.creatureById(id)->dead);

  const json events = run(R"({"cmd":"events","since":0})");
  ASSERT_FALSE(events["events"].empty());
  // The number of the newest event works as a cursor. Asking again with since set to it returns
  // nothing, so since is exclusive and a reader can pass back the last value it got.
  const auto last = events["last"].get<std::uint64_t>();
  EXPECT_EQ(events["events"].back()["n"], last);
  EXPECT_TRUE(run(json{{"cmd", "events"}, {"since", last}})["events"].empty());

  // Comes after the checks that use the spawned id, since loading replaces the world's contents.
  // The World object itself stays, so the fixture's reference sees the new player.
  EXPECT_EQ(
      run(R"({"cmd":"load_scenario","text":"floor 7 0 0\n...\nend\nplayer Other x=1 y=0 z=7\n"})")
          ["ok"],
      true);
  EXPECT_EQ(world.player().name, "Other");
  run(R"({"cmd":"quit"})");
  EXPECT_TRUE(quit);
}

} // namespace
} // namespace vandrel::practice
