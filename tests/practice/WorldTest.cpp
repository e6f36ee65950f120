// Rules of the practice world: walking, floor changes, messages, fights, bodies and respawns.
#include "PracticeTestWorld.h"
#include "world/Messages.h"

#include <gtest/gtest.h>
#include <set>

namespace vandrel::practice {
namespace {

using nlohmann::json;
using testing::Frame;

class WorldTest : public ::testing::Test {
protected:
  WorldTest() : world(testing::TestWorldScenario()) {}

  void send(const Frame& frame) {
    const auto bytes = frame.bytes();
    world.receiveFrame(bytes);
  }
  json lastEvent() const { return world.events().back(); }
  Position at() const { return world.player().pos; }
  json container(int number) const {
    const json state = world.stateJson();
    for (const auto& c : state["containers"])
      if (c["number"] == number) return c;
    return nullptr;
  }
  std::uint32_t spawnRotworm(Position where, int hp = 60, int respawnSeconds = 5) {
    CreatureSpec spec;
    spec.name = "Rotworm";
    spec.at = where;
    spec.hp = hp;
    spec.body = 3073;
    spec.damageMin = spec.damageMax = 0;
    spec.wanders = false;
    spec.respawnMs = respawnSeconds * 1000;
    spec.loot = {{3976, 2, 2, 100}, {2148, 5, 5, 100}};
    return world.spawnCreature(spec, true);
  }
  void walkTo(Position goal) {
    world.setDestination(static_cast<std::uint32_t>(goal.x), static_cast<std::uint32_t>(goal.y),
                         static_cast<std::uint32_t>(goal.z));
    world.setWalkingFlag(true);
  }

  World world;
};

TEST_F(WorldTest, WalksOneSquarePerStepAroundWallsAndClearsTheFlagOnArrival) {
  world.movePlayer({103, 101, 7});
  walkTo({103, 103, 7}); // behind the wall row, reachable only around it
  Position previous = at();
  int steps = 0;
  for (int tick = 0; tick < 100 && world.walking(); ++tick) {
    world.advance(100);
    const Position now = at();
    const int moved = std::abs(now.x - previous.x) + std::abs(now.y - previous.y);
    ASSERT_LE(moved, 1) << "jumped from " << previous.x << "," << previous.y;
    ASSERT_TRUE(world.walkable(now));
    steps += moved;
    previous = now;
  }
  EXPECT_EQ(at(), (Position{103, 103, 7}));
  EXPECT_FALSE(world.walking());
  EXPECT_EQ(steps, 8); // the shortest way round the wall
  EXPECT_EQ(world.statusText(), "");
}

TEST_F(WorldTest, WalkingEndsWithAStatusTextWhenTheDestinationCannotBeReached) {
  struct Case {
    Position goal;
    std::string text;
  } cases[] = {{{102, 102, 7}, "There is no way."}, // a wall
               {{150, 150, 7}, "There is no way."}, // off the map
               {{101, 101, 6}, "First go upstairs."},
               {{101, 101, 8}, "First go downstairs."}};
  for (const auto& c : cases) {
    walkTo(c.goal);
    world.advance(300);
    EXPECT_FALSE(world.walking());
    EXPECT_EQ(world.statusText(), c.text);
    EXPECT_EQ(at(), (Position{101, 101, 7}));
  }
  world.advance(5000);
  EXPECT_EQ(world.statusText(), "") << "client texts fade";
}

TEST_F(WorldTest, WalkingStopsWhenTheFlagIsClearedAndSkipsAHoleOnTheWay) {
  world.movePlayer({106, 104, 7});
  walkTo({108, 104, 7}); // straight through the hole at 107 would drop us
  for (int i = 0; i < 30 && world.walking(); ++i)
    world.advance(100);
  EXPECT_EQ(at(), (Position{108, 104, 7}));
  walkTo({101, 105, 7});
  world.advance(250);
  world.setWalkingFlag(false);
  const Position stopped = at();
  world.advance(1000);
  EXPECT_EQ(at(), stopped);
}

TEST_F(WorldTest, ArrowKeysStepControlArrowsTurnAndWallsBlock) {
  world.key("right", true, false);
  EXPECT_EQ(at(), (Position{102, 101, 7}));
  world.key("right", false, false);
  world.key("down", true, true);
  EXPECT_EQ(at(), (Position{102, 101, 7}));
  EXPECT_EQ(world.player().facing, 's');
  world.key("down", true, false); // wall at (102,102)
  EXPECT_EQ(at(), (Position{102, 101, 7}));
  EXPECT_EQ(lastEvent()["effect"], "blocked");
  EXPECT_EQ(lastEvent()["kind"], "key");
}

TEST_F(WorldTest, FloorChanges) {
  // Ladder: right click on the player's own square.
  world.movePlayer({103, 103, 7});
  world.rightButton(true, 315, 212, std::make_pair(0, 0));
  EXPECT_EQ(at().z, 7) << "acts when the button comes up";
  world.rightButton(false, 315, 212, std::make_pair(0, 0));
  EXPECT_EQ(at(), (Position{103, 103, 6}));

  // Grate: right click beside it.
  world.movePlayer({104, 104, 7});
  world.rightButton(true, 315, 244, std::make_pair(0, 1));
  world.rightButton(false, 315, 244, std::make_pair(0, 1));
  EXPECT_EQ(at(), (Position{104, 105, 8}));

  // Hole: stepping in.
  world.movePlayer({106, 104, 7});
  world.key("right", true, false);
  EXPECT_EQ(at(), (Position{107, 104, 8}));

  // Rope spot: the rope (container 0, slot 0) used on the spot the player stands on.
  world.movePlayer({105, 104, 7});
  send(Frame(0x83).container(0, 0).u16(2120).u8(0).position(105, 104, 7).u16(384).u8(0));
  EXPECT_EQ(at(), (Position{105, 104, 6}));
  EXPECT_EQ(lastEvent()["effect"], "roped up");

  // The rope on plain ground does nothing.
  world.movePlayer({101, 101, 7});
  send(Frame(0x83).container(0, 0).u16(2120).u8(0).position(101, 101, 7).u16(351).u8(0));
  EXPECT_EQ(at(), (Position{101, 101, 7}));
  EXPECT_EQ(world.statusText(), "Sorry, not possible.");

  // A ladder beside the player is climbed too; one two squares away is out of reach.
  world.movePlayer({103, 105, 7});
  world.rightButton(false, 315, 148, std::make_pair(0, -2));
  EXPECT_EQ(at().z, 7);
  world.movePlayer({103, 104, 7});
  world.rightButton(false, 315, 180, std::make_pair(0, -1));
  EXPECT_EQ(at(), (Position{103, 103, 6}));
}

TEST_F(WorldTest, AttackKillsTheMonsterWhichLeavesABodyWithLootAndRespawns) {
  const std::uint32_t id = spawnRotworm({102, 101, 7}, 60, 5);
  ASSERT_NE(id, 0u);
  send(Frame(0xA1).u32(id));
  EXPECT_EQ(world.attackTarget(), id);
  EXPECT_EQ(world.targetCell(), id);
  world.advance(1100);
  const Creature* victim = world.creatureById(id);
  ASSERT_NE(victim, nullptr);
  EXPECT_EQ(victim->healthPercent(), 50);
  world.advance(1000);
  ASSERT_TRUE(victim->dead);
  EXPECT_EQ(victim->healthPercent(), 0);
  EXPECT_EQ(world.targetCell(), 0u) << "the client drops a dead target";

  // The body lies at stack position 1 and holds the loot.
  const auto stack = world.things({102, 101, 7});
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[1].id, 3073u);
  world.advance(2100);
  EXPECT_EQ(world.creatureById(id), nullptr) << "the record goes after a while";

  // Opening the body as container 10, as the victim tracker does.
  send(Frame(0x82).position(102, 101, 7).u16(3073).u8(1).u8(10));
  const json body = container(10);
  ASSERT_FALSE(body.is_null()) << lastEvent().dump();
  EXPECT_EQ(body["name"], "Dead Rotworm");
  EXPECT_EQ(body["items"], json::parse(R"([{"id":3976,"count":2},{"id":2148,"count":5}])"));

  // Looting: the worms go into the backpack's first slot.
  send(Frame(0x78).container(10, 0).u16(3976).u8(0).container(0, 0).u8(2));
  EXPECT_EQ(container(10)["items"].size(), 1u);
  EXPECT_EQ(container(0)["items"][0], json::parse(R"({"id":3976,"count":2})"));

  // A new rotworm comes back at the spawn.
  world.advance(2500);
  int rotworms = 0;
  for (const auto& creature : world.creatures())
    rotworms += creature.name == "Rotworm" && !creature.dead;
  EXPECT_EQ(rotworms, 1);

  // The body decays and its container closes.
  world.advance(30000);
  EXPECT_TRUE(container(10).is_null());
  for (const auto& thing : world.things({102, 101, 7}))
    EXPECT_NE(thing.id, 3073u);
}

// A new world starts its clock at 0: blows, steps and regeneration must not wait for the times
// the old world had reached.
TEST_F(WorldTest, AHuntRightAfterALoad) {
  world.advance(600000);
  const std::uint32_t old = spawnRotworm({102, 101, 7}, 1000, 0);
  send(Frame(0xA1).u32(old));
  send(Frame(0x82).container(0, 4).u16(2666).u8(4).u8(0)); // eat: regeneration runs
  walkTo({105, 101, 7});
  world.advance(150);

  world.load(testing::TestWorldScenario());
  ASSERT_EQ(world.now(), 0);
  const std::uint32_t id = spawnRotworm({102, 101, 7}, 60, 0);
  send(Frame(0xA1).u32(id));
  world.advance(1100);
  ASSERT_NE(world.creatureById(id), nullptr);
  EXPECT_EQ(world.creatureById(id)->healthPercent(), 50) << "the first blow came";
  world.advance(1000);
  EXPECT_TRUE(world.creatureById(id)->dead);

  walkTo({103, 103, 7});
  world.advance(1000); // eight steps of 100 ms round the wall
  EXPECT_EQ(at(), (Position{103, 103, 7}));
  EXPECT_FALSE(world.walking());

  send(Frame(0x82).container(0, 4).u16(2666).u8(4).u8(0));
  const int hp = world.player().hp;
  world.advance(1100);
  EXPECT_EQ(world.player().hp, hp + 1) << "regeneration ticks every second from the start";
}

TEST_F(WorldTest, AMonsterNearbyComesCloserAndFightsBack) {
  CreatureSpec spec;
  spec.name = "Rat";
  spec.at = {106, 101, 7};
  spec.hp = 20;
  spec.damageMin = spec.damageMax = 7;
  const std::uint32_t id = world.spawnCreature(spec, false);
  world.advance(6000);
  const Creature* rat = world.creatureById(id);
  ASSERT_NE(rat, nullptr);
  EXPECT_LE(std::max(std::abs(rat->pos.x - 101), std::abs(rat->pos.y - 101)), 1);
  EXPECT_LT(world.player().hp, 100);
  EXPECT_EQ((100 - world.player().hp) % 7, 0);
}

TEST_F(WorldTest, UseMessagesFromContainers) {
  // Gold: a stack of exactly 100 becomes one platinum coin.
  send(Frame(0x82).container(0, 2).u16(2148).u8(2).u8(0));
  EXPECT_EQ(container(0)["items"][2], json::parse(R"({"id":2152,"count":1})"));
  send(Frame(0x82).container(0, 3).u16(2148).u8(3).u8(0));
  EXPECT_EQ(container(0)["items"][3]["count"], 57) << "57 coins stay";

  // Food is eaten one piece at a time.
  send(Frame(0x82).container(0, 4).u16(2666).u8(4).u8(0));
  EXPECT_EQ(container(0)["items"][4]["count"], 1);
  EXPECT_EQ(lastEvent()["effect"], "ate");

  // A mana fluid is drunk and the vial stays, empty.
  send(Frame(0x82).container(0, 1).u16(2006).u8(1).u8(0));
  EXPECT_GT(world.mp(), 10);
  EXPECT_EQ(container(0)["items"][1]["count"], 0);

  // The wrong id at a slot does nothing.
  send(Frame(0x82).container(0, 1).u16(2148).u8(1).u8(0));
  EXPECT_EQ(world.statusText(), "Sorry, not possible.");

  // A bag opens in place of the container named in the message.
  send(Frame(0x82).container(0, 5).u16(1987).u8(5).u8(0));
  EXPECT_EQ(container(0)["name"], "Bag");
  EXPECT_EQ(container(0)["items"], json::parse(R"([{"id":2152,"count":2}])"));
}

TEST_F(WorldTest, MovesBetweenContainersAndSlots) {
  // Container to the ammunition slot, part of a stack.
  send(Frame(0x78).container(0, 6).u16(2543).u8(6).slot(10).u8(15));
  EXPECT_EQ(World::ItemJson(world.slot(10)), json::parse(R"({"id":2543,"count":15})"));
  EXPECT_EQ(container(0)["items"][6]["count"], 5);
  // The rest joins the stack in the slot.
  send(Frame(0x78).container(0, 6).u16(2543).u8(6).slot(10).u8(5));
  EXPECT_EQ(world.slot(10)->count, 20);
  EXPECT_EQ(container(0)["items"].size(), 6u);

  // Slot to slot: the ring into the empty left hand; then onto a taken slot fails.
  send(Frame(0x78).slot(9).u16(2207).u8(9).slot(6).u8(1));
  EXPECT_EQ(world.slot(9), nullptr);
  EXPECT_EQ(world.slot(6)->id, 2207u);
  send(Frame(0x78).slot(10).u16(2543).u8(10).slot(6).u8(1));
  EXPECT_EQ(world.slot(10)->count, 20);
  EXPECT_EQ(world.statusText(), "Sorry, not possible.");

  // A container cannot go into itself.
  send(Frame(0x82).container(0, 5).u16(1987).u8(5).u8(1)); // the bag opens as container 1
  send(Frame(0x78).container(0, 5).u16(1987).u8(5).container(1, 0).u8(1));
  EXPECT_EQ(world.statusText(), "This is impossible.");

  // Into a closed container: nothing moves.
  send(Frame(0x78).container(0, 0).u16(2120).u8(0).container(7, 0).u8(1));
  EXPECT_EQ(container(0)["items"][0]["id"], 2120);
}

TEST_F(WorldTest, CapacityFallsWithLootAndRefusesWhatIsTooHeavy) {
  const int before = world.cap();
  ItemPtr loot = MakeItem(3073);
  loot->contents.push_back(MakeItem(2148, 100));
  world.openContainer(9, loot, "Dead Rat");
  send(Frame(0x78).container(9, 0).u16(2148).u8(0).container(0, 0).u8(100));
  EXPECT_EQ(world.cap(), before - 10);
  world.setPlayerValues({{"cap", 1}});
  world.addItem(9, MakeItem(2148, 50));
  send(Frame(0x78).container(9, 0).u16(2148).u8(0).container(0, 0).u8(50));
  EXPECT_EQ(world.statusText(), "This object is too heavy.");
}

TEST_F(WorldTest, UseWithRuneHitsTheCreatureOnTheSquare) {
  const std::uint32_t id = spawnRotworm({103, 101, 7}, 500);
  world.setSlot(5, MakeItem(2268, 2));
  send(Frame(0x83).slot(5).u16(2268).u8(0).position(103, 101, 7).u16(99).u8(1));
  EXPECT_LT(world.creatureById(id)->hp, 500);
  EXPECT_EQ(world.slot(5)->count, 1);
}

TEST_F(WorldTest, StopLogoutSayAndUnknownMessages) {
  const std::uint32_t id = spawnRotworm({102, 101, 7});
  send(Frame(0xA1).u32(id));
  walkTo({108, 101, 7});
  send(Frame(0xBE));
  EXPECT_EQ(world.attackTarget(), 0u);
  EXPECT_EQ(world.targetCell(), 0u);
  EXPECT_FALSE(world.walking());

  send(Frame(0x96).u8(1).u16(2).text("hi"));
  EXPECT_EQ(lastEvent()["name"], "say");
  EXPECT_EQ(lastEvent()["text"], "hi");
  EXPECT_EQ(world.player().speech, "hi");

  send(Frame(0x55).u8(1).u8(2));
  EXPECT_EQ(lastEvent()["name"], "unknown");
  EXPECT_EQ(lastEvent()["opcode"], 0x55);
  EXPECT_EQ(lastEvent()["raw"], "03 00 55 01 02");

  const std::uint8_t truncated[] = {0x05, 0x00, 0xA1, 0x01};
  world.receiveFrame(truncated);
  EXPECT_EQ(lastEvent()["name"], "malformed");
  const std::uint8_t shortUse[] = {0x03, 0x00, 0x82, 0xFF, 0xFF};
  world.receiveFrame(shortUse);
  EXPECT_EQ(lastEvent()["name"], "malformed");

  send(Frame(0x14));
  EXPECT_FALSE(world.loggedIn());
  EXPECT_EQ(lastEvent()["name"], "logout");
  world.key("right", true, false);
  EXPECT_EQ(at(), (Position{101, 101, 7})) << "a logged-out player does not move";
}

TEST_F(WorldTest, TargetCellWrittenToZeroStopsTheAttack) {
  const std::uint32_t id = spawnRotworm({102, 101, 7}, 1000);
  send(Frame(0xA1).u32(id));
  world.setTargetCell(0);
  world.advance(5000);
  EXPECT_EQ(world.creatureById(id)->hp, 1000);
  send(Frame(0xA1).u32(0x7777)); // nobody
  EXPECT_EQ(world.targetCell(), 0u);
}

TEST_F(WorldTest, ThingsFollowTibiasStackOrder) {
  const std::uint32_t id = spawnRotworm({103, 103, 7}); // on the ladder square
  const auto stack = world.things({103, 103, 7});
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack[0].id, 351u);  // ground
  EXPECT_EQ(stack[1].id, 1386u); // the ladder stays on top
  EXPECT_EQ(stack[2].id, 99u);   // then creatures
  EXPECT_EQ(stack[2].data, id);
  world.killCreature(id);
  const auto after = world.things({103, 103, 7});
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].id, 3073u); // the body below the top items
}

TEST(ScenarioTest, RejectsBrokenScenariosWithTheLine) {
  const std::string base = "floor 7 0 0\n...\nend\nplayer P x=1 y=0 z=7\n";
  struct Case {
    std::string text;
    int line;
  } cases[] = {{base + "wobble 3\n", 5},
               {"floor 7 0 0\n...\n", 2},
               {"floor 7 0 0\n...\nend\n", 3},
               {base + "container 0 Backpack items=2148:\n", 5},
               {base + "container 0 Backpack volume=0\n", 5},
               {base + "monster Rat hp=x\n", 5},
               {base + "monster Rat body=5\n", 5},
               {base + "slot elbow 2148\n", 5},
               {base + "player \"unclosed\n", 5},
               {base + "monster Rat colour=red\n", 5},
               // Numbers the world multiplies or adds up stay in range.
               {base + "monster Rat respawn=3000000\n", 5},
               {base + "monster Rat hp=2147483647\n", 5},
               {base + "monster Rat damage=1-2000000000\n", 5},
               {base + "monster Rat loot=2148:1-5000\n", 5},
               {base + "player P x=1 y=0 z=7 maxhp=2000000000\n", 5},
               {base + "player P x=1 y=0 z=7 cap=2000000000\n", 5},
               {base + "slot ammo 2543:500\n", 5},
               {base + "option decay=3000000\n", 5}};
  for (const auto& c : cases) {
    try {
      ParseScenario(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScenarioError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text << " -> " << error.what();
    }
  }
}

TEST(ScenarioTest, DemoScenarioLoads) {
  const Scenario demo = LoadScenarioFile(PRACTICE_DEMO_SCENARIO);
  World world(demo);
  EXPECT_EQ(world.player().name, "Knight Alpha");
  EXPECT_NE(world.player().record, 0);
  int rotworms = 0;
  for (const auto& creature : world.creatures())
    rotworms += creature.name == "Rotworm";
  EXPECT_GE(rotworms, 3);
  const auto state = world.stateJson();
  std::set<int> ids;
  for (const auto& item : state["containers"][0]["items"])
    ids.insert(item["id"].get<int>());
  for (int wanted : {2006, 2148, 2543, 2120, 2666})
    EXPECT_TRUE(ids.count(wanted)) << wanted;
  // No bag: the body step's use of item 1987 would open it in the backpack's place.
  EXPECT_FALSE(ids.count(1987));
}

} // namespace
} // namespace vandrel::practice
