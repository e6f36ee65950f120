#include "HuntHarness.h"

#include "bot/Bot.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vandrel::e2e {
namespace {

using test::PracticeClient;

using test::GoldCoin;
using test::Worm;
constexpr Square Start = test::DemoStart;

// The demo cave, recorded with the route buttons: floor 7 past the rotworms, up the rope spot,
// down through the grate, up the ladder, and down the hole by a step to the west.
void RecordDemoRoute(HuntHarness& hunt, PracticeClient& practice) {
  struct Stop {
    Square at;
    const char* button;
  };
  const Stop stops[] = {
      {Start, "Button3"},
      {{32008, 32006, 7}, "Button3"},
      {{32012, 32006, 7}, "Button3"},
      {{32010, 32004, 7}, "Button8"}, // "Rope" on the rope spot
      {{32012, 32006, 6}, "Button3"},
      {{32006, 32006, 6}, "Button3"},
      {{32006, 32003, 6}, "Button12"}, // "Use on left": the grate
      {{32004, 32004, 7}, "Button3"},
      {{32004, 32003, 7}, "Button9"}, // "Ladder", standing on it
      {{32006, 32005, 6}, "Button3"},
      {{32011, 32006, 6}, "Button3"},
      {{32011, 32004, 6}, "Button19"}, // "Left": a step into the hole
      {Start, "Button3"},              // the last line, never walked to
  };
  for (const Stop& stop : stops) {
    hunt.placePlayer(practice, stop.at);
    if (std::string(stop.button) == "Button8")
      hunt.clickAndAnswer(stop.button, QStringLiteral("384"));
    else
      hunt.clickButton(stop.button);
  }
}

void ListMonstersAndLoot(HuntHarness& hunt) {
  hunt.clickAndAnswer("Button4", QStringLiteral("Rotworm"));
  hunt.clickAndAnswer("Button7", QString::number(GoldCoin));
  hunt.clickAndAnswer("Button7", QString::number(Worm));
}

// The demo cave at twice its pace. Its backpack holds no bag on purpose: the body step uses
// item 1987 in every open container, and a bag there would open in the backpack's place.
test::PracticeClientOptions FastDemo() {
  test::PracticeClientOptions options;
  options.speed = 2.0;
  return options;
}

// On failure the practice client's log and state go to a file beside the test's output.
void DumpForDiagnosis(const std::vector<Json>& events, const Json& state, HuntHarness& hunt) {
  const std::string path =
      "cavebot-e2e-" +
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log";
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  for (const Json& event : events)
    std::fprintf(out, "%s\n", event.dump().c_str());
  std::fprintf(out, "STATE %s\n", state.dump().c_str());
  std::fprintf(out, "ROUTE row %d\n", hunt.bot().way.selected());
  for (const auto& entry : hunt.window().debugLog().lines())
    std::fprintf(out, "DEBUG %s\n", entry.c_str());
  std::fclose(out);
  std::printf("Diagnosis written to %s\n", path.c_str());
}

int Loot(const Json& state) {
  return CountWorn(state, GoldCoin) + CountWorn(state, Worm);
}

TEST(CavebotHunt, WalksTheDemoCaveKillingAndLootingListedMonsters) {
  PracticeClient practice(FastDemo());
  HuntHarness hunt;
  hunt.chooseClient(practice.windowId());
  hunt.showPage("BCButton4");

  // Creatures the bot must leave alone: a name that only starts like a listed one, and Sam.
  test::SpawnRotwormQueen(practice);
  practice.checked({{"cmd", "pause"}, {"on", true}});
  RecordDemoRoute(hunt, practice);
  ASSERT_EQ(hunt.bot().way.count(), 17);
  EXPECT_EQ(hunt.bot().way.at(0), "007D06007D04000007");
  EXPECT_EQ(hunt.bot().way.at(4), "rope384");
  EXPECT_EQ(hunt.bot().way.at(8), "use_left");
  EXPECT_EQ(hunt.bot().way.at(11), "ladder");
  EXPECT_EQ(hunt.bot().way.at(15), "ll");
  ListMonstersAndLoot(hunt);
  hunt.placePlayer(practice, Start);

  const Json before = practice.state();
  const int lootBefore = Loot(before);
  std::set<std::uint32_t> spared = IdsNamed(before, "Rotworm Queen");
  const std::set<std::uint32_t> sam = IdsNamed(before, "Sam");
  spared.insert(sam.begin(), sam.end());
  ASSERT_EQ(spared.size(), 2u);

  hunt.tick("CheckBox2");
  hunt.tick("CheckBox3");
  hunt.tick("CheckBox4");
  practice.checked({{"cmd", "pause"}, {"on", false}});

  // One lap: all four floor changes of the route, at least two kills and loot moved over.
  HuntRecord record;
  const bool lapDone = RunUntil(
      [&] {
        record.read(practice);
        return record.floorChanges >= 4 && record.killedNames.size() >= 2 && record.lootMoves >= 1;
      },
      200s);
  const Json after = practice.state();
  EXPECT_TRUE(lapDone) << "floor changes " << record.floorChanges << ", kills "
                       << record.killedNames.size() << ", loot moves " << record.lootMoves
                       << "; player at " << after["player"].dump();

  EXPECT_EQ(record.floorsVisited, (std::set<int>{6, 7}));
  EXPECT_GE(record.killedNames.size(), 2u);
  for (const std::string& name : record.killedNames)
    EXPECT_EQ(name, "Rotworm");
  EXPECT_FALSE(record.attacked.empty());
  for (const std::uint32_t id : record.attacked)
    EXPECT_EQ(spared.count(id), 0u) << "attacked an unlisted creature " << id;
  EXPECT_GT(Loot(after), lootBefore);
  EXPECT_GT(after["player"]["hp"].get<int>(), 0);
  EXPECT_TRUE(hunt.errorBoxesShown().isEmpty()) << hunt.errorBoxesShown().join("; ").toStdString();

  // The route's actions reached the client as the client's own inputs.
  bool roped = false, climbed = false;
  const std::vector<Json> events = practice.events();
  if (::testing::Test::HasFailure()) DumpForDiagnosis(events, after, hunt);
  for (const Json& event : events) {
    if (event.value("name", "") == "use_with" && event.value("effect", "") == "roped up")
      roped = true;
    if (event.value("what", "") == "floor_changed" && event["details"]["to"]["z"] == 6 &&
        event["details"]["from"]["x"] == 32004 && event["details"]["from"]["y"] == 32003)
      climbed = true;
  }
  EXPECT_TRUE(roped);
  EXPECT_TRUE(climbed);
}

} // namespace
} // namespace vandrel::e2e
