// A hunt against the practice client with a small backpack, watched on the Info page: the
// activity list shows the kills and the loot, the counters agree with the practice client's
// state and event log, and "backpack full" is listed once the backpack is full.
#include "HuntHarness.h"

#include "bot/Bot.h"

#include <QListView>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <map>

namespace vandrel::e2e {
namespace {

using test::PracticeClient;

using test::GoldCoin;
using test::Worm;

// Two rotworms that always carry worms and coins, in a closed room; a backpack with room for
// two more items, so the first body fills it.
const char* const SmallBackpackRoom = R"(name Small backpack
seed 11
floor 7 32000 32000
############
#..........#
#..........#
#..........#
#..........#
#..........#
############
end
player "Knight Alpha" x=32005 y=32003 z=7 hp=900 maxhp=900 mp=35 maxmp=90 cap=400 index=3 damage=20-30
monster Rotworm x=32007 y=32003 z=7 hp=40 damage=1-2 body=3073 loot=3976:1-3:100,2148:1-15:100 respawn=6
monster Rotworm x=32003 y=32004 z=7 hp=40 damage=1-2 body=3073 loot=3976:1-3:100,2148:1-15:100 respawn=6
container 0 Backpack id=1988 volume=3 items=2120
)";

struct PracticeTally {
  int kills = 0;
  int bodiesOpened = 0;
  int fullAnswers = 0;
  std::map<std::uint32_t, std::uint64_t> moved; // into the backpack, by item id
};

PracticeTally Tally(const std::vector<Json>& events) {
  PracticeTally t;
  for (const Json& event : events) {
    const std::string effect = event.value("effect", "");
    if (event.value("kind", "") == "world" && event.value("what", "") == "died") ++t.kills;
    if (event.value("name", "") == "use" && effect.rfind("opened as container", 0) == 0)
      ++t.bodiesOpened;
    if (event.value("name", "") != "move" || event["to"].value("container", -1) != 0) continue;
    if (effect.rfind("moved", 0) == 0)
      t.moved[event["item"].get<std::uint32_t>()] += event["count"].get<std::uint32_t>();
    if (effect == "container full") ++t.fullAnswers;
  }
  return t;
}

std::vector<std::string> ListedLines(Bot& bot, const std::string& containing) {
  std::vector<std::string> out;
  for (const std::string& line : bot.activityList.lines())
    if (line.find(containing) != std::string::npos) out.push_back(line);
  return out;
}

TEST(ActivityHunt, TheListAndCountersFollowAHuntUntilTheBackpackIsFull) {
  test::PracticeClientOptions options;
  options.scenarioText = SmallBackpackRoom;
  options.speed = 2.0;
  PracticeClient practice(options);
  HuntHarness hunt;
  Bot& bot = hunt.bot();
  hunt.showPage("BCButton3"); // Info
  hunt.chooseClient(practice.windowId());
  ASSERT_TRUE(RunUntil([&] { return !ListedLines(bot, "Client chosen").empty(); }, 10s));
  const Json before = practice.state();

  hunt.showPage("BCButton4");
  hunt.clickAndAnswer("Button4", QStringLiteral("Rotworm"));
  hunt.clickAndAnswer("Button7", QString::number(GoldCoin));
  hunt.clickAndAnswer("Button7", QString::number(Worm));
  hunt.tick("CheckBox3");
  hunt.tick("CheckBox4");
  hunt.showPage("BCButton3");

  const bool full = RunUntil(
      [&] {
        return bot.activity.counters().kills >= 3 && !ListedLines(bot, "Backpack full").empty();
      },
      150s);
  if (const char* shot = std::getenv("VANDREL_ACTIVITY_SCREENSHOT"))
    hunt.window().grab().save(shot);
  EXPECT_TRUE(full) << "kills " << bot.activity.counters().kills;

  // Let the victim in hand be finished, then compare.
  hunt.showPage("BCButton4");
  hunt.clickButton("CheckBox3"); // untick the attacker
  RunUntil([&] { return !bot.target.TargetActive; }, 30s);
  hunt.clickButton("CheckBox4"); // and the looter: no new loot while the two sides are compared
  // A loot may still be on its way on a busy machine: give the client and the counters time to
  // agree, then compare (a real difference still fails below).
  const HuntCounters& counters = bot.activity.counters();
  RunUntil(
      [&] {
        const PracticeTally t = Tally(practice.events());
        return t.kills == counters.kills && t.bodiesOpened == counters.bodiesOpened &&
               t.moved == counters.looted;
      },
      30s);
  RunFor(1s);
  const Json after = practice.state();
  const PracticeTally tally = Tally(practice.events());

  EXPECT_EQ(counters.kills, tally.kills);
  EXPECT_EQ(counters.bodiesOpened, tally.bodiesOpened);
  EXPECT_EQ(counters.looted, tally.moved);
  for (const std::uint32_t id : {GoldCoin, Worm})
    EXPECT_EQ(CountWorn(after, id) - CountWorn(before, id),
              static_cast<int>(counters.looted.count(id) ? counters.looted.at(id) : 0))
        << id;
  EXPECT_GE(tally.fullAnswers, 1) << "the backpack was full when the bot said so";

  EXPECT_EQ(ListedLines(bot, "Rotworm died; opened the body at").size(),
            static_cast<std::size_t>(tally.bodiesOpened));
  EXPECT_FALSE(ListedLines(bot, " into the backpack").empty());
  const auto warnings = ListedLines(bot, "Warning: Backpack full: ");
  EXPECT_EQ(warnings.size(), 1u) << "one warning for the one time it filled";
  EXPECT_TRUE(hunt.errorBoxesShown().isEmpty()) << hunt.errorBoxesShown().join("; ").toStdString();

  // What the list shows on screen is the same lines.
  auto* list = hunt.window().findChild<QListView*>(QStringLiteral("activityList"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->model()->rowCount(), bot.activityList.count());
}

} // namespace
} // namespace vandrel::e2e
