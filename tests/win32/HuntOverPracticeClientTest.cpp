// The cavebot's walker, attacker, looter and victim tracker over the Win32 backend against the
// Windows practice client: the route recorded with the route buttons' own handlers, the lists
// filled through their "+" buttons, the task timers (with the status informer's) run at their
// intervals as the window runs them, and the outcome read from the client's state and event
// log. Only the window is left out.
#include "DemoCave.h"
#include "FakeUi.h"
#include "HuntRecord.h"
#include "PracticeBackend.h"
#include "bot/Bot.h"
#include "cavebot/Attacker.h"
#include "cavebot/Looter.h"
#include "cavebot/VictimTracker.h"
#include "cavebot/Walker.h"
#include "cavebot/WaypointList.h"
#include "features/StatusInformer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace vandrel {
namespace {

using nlohmann::json;
using test::PracticeClientProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using test::GoldCoin;
using test::Square;
using test::Worm;
constexpr Square Start = test::DemoStart;

// Each task timer ticks at its interval; setting the interval or switching the timer restarts
// its period, as the window's timers do.
class TimerLoop {
public:
  void add(TaskTimer& timer, std::function<void()> tick) {
    auto entry = std::make_unique<Entry>(Entry{timer, std::move(tick), Clock::now()});
    Entry* raw = entry.get();
    raw->restart();
    timer.changed = [raw] { raw->restart(); };
    entries_.push_back(std::move(entry));
  }
  ~TimerLoop() {
    for (auto& entry : entries_)
      entry->timer.changed = nullptr;
  }
  bool runUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    auto nextCheck = Clock::now();
    while (Clock::now() < deadline) {
      for (auto& entry : entries_) {
        if (entry->timer.enabled() && Clock::now() >= entry->due) {
          entry->restart();
          entry->tick();
        }
      }
      if (Clock::now() >= nextCheck) {
        if (done()) return true;
        nextCheck = Clock::now() + 500ms;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

private:
  struct Entry {
    TaskTimer& timer;
    std::function<void()> tick;
    Clock::time_point due;
    void restart() { due = Clock::now() + std::chrono::milliseconds(timer.interval()); }
  };
  std::vector<std::unique_ptr<Entry>> entries_;
};

int Loot(const json& state) {
  return test::CountWorn(state, GoldCoin) + test::CountWorn(state, Worm);
}

class HuntOverPracticeClientTest : public ::testing::Test {
protected:
  // Puts the player there and waits until the bot reads it.
  void placePlayer(Square at) {
    practice.checked({{"cmd", "move_player"}, {"x", at.x}, {"y", at.y}, {"z", at.z}});
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          return bot.game.ReadPlayerX() == static_cast<std::uint32_t>(at.x) &&
                 bot.game.ReadPlayerY() == static_cast<std::uint32_t>(at.y) &&
                 bot.game.ReadPlayerZ() == static_cast<std::uint32_t>(at.z);
        },
        5s));
  }

  // The demo cave at twice its pace, its rotworms not coming back: a bot kept busy by fresh
  // ones on a loaded machine would not get round the route in time.
  static test::PracticeClientOptions FastDemo() {
    std::ifstream file(PracticeClientProcess::PracticeFolder() + "\\practice-scenarios\\demo.txt");
    std::stringstream text;
    text << file.rdbuf();
    test::PracticeClientOptions options;
    options.scenarioText =
        std::regex_replace(text.str(), std::regex("respawn=[0-9]+"), "respawn=0");
    options.speed = 2.0;
    return options;
  }

  PracticeClientProcess practice{FastDemo()};
  test::PracticeBackend backend;
  fakes::ScriptedDialogs dialogs;
  fakes::RecordingUiHooks ui;
  fakes::RecordingLog log;
  Bot bot{backend.platform(), dialogs, ui, log};
};

TEST_F(HuntOverPracticeClientTest, WalksTheDemoCaveKillingAndLootingListedMonsters) {
  ASSERT_TRUE(backend.platform().packets.available());
  ASSERT_TRUE(bot.link.ChooseClientLine(test::ChooserLine(practice.window())));
  test::SpawnRotwormQueen(practice);
  practice.checked({{"cmd", "pause"}, {"on", true}});

  // The demo cave: floor 7 past the rotworms, up the rope spot, down through the grate, up the
  // ladder, and down the hole by a step to the west.
  WaypointList route(bot);
  struct Stop {
    Square at;
    void (WaypointList::*button)();
  };
  const Stop stops[] = {
      {Start, &WaypointList::Button3Click},
      {{32008, 32006, 7}, &WaypointList::Button3Click},
      {{32012, 32006, 7}, &WaypointList::Button3Click},
      {{32010, 32004, 7}, &WaypointList::Button8Click}, // "Rope" on the rope spot
      {{32012, 32006, 6}, &WaypointList::Button3Click},
      {{32006, 32006, 6}, &WaypointList::Button3Click},
      {{32006, 32003, 6}, &WaypointList::Button12Click}, // "Use on left": the grate
      {{32004, 32004, 7}, &WaypointList::Button3Click},
      {{32004, 32003, 7}, &WaypointList::Button9Click}, // "Ladder", standing on it
      {{32006, 32005, 6}, &WaypointList::Button3Click},
      {{32011, 32006, 6}, &WaypointList::Button3Click},
      {{32011, 32004, 6}, &WaypointList::Button19Click}, // "Left": a step into the hole
      {Start, &WaypointList::Button3Click},              // the last line, never walked to
  };
  dialogs.answers.push_back("384"); // the rope spot's id, asked by "Rope"
  for (const Stop& stop : stops) {
    placePlayer(stop.at);
    (route.*stop.button)();
  }
  ASSERT_EQ(bot.way.count(), 17);
  EXPECT_EQ(bot.way.at(0), "007D06007D04000007");
  EXPECT_EQ(bot.way.at(4), "rope384");
  EXPECT_EQ(bot.way.at(8), "use_left");
  EXPECT_EQ(bot.way.at(11), "ladder");
  EXPECT_EQ(bot.way.at(15), "ll");

  Attacker attacker(bot);
  Looter looter(bot);
  Walker walker(bot);
  VictimTracker tracker(bot, looter);
  dialogs.answers = {"Rotworm", std::to_string(GoldCoin), std::to_string(Worm)};
  attacker.Button4Click();
  looter.Button7Click();
  looter.Button7Click();
  placePlayer(Start);

  const json before = practice.state();
  const int lootBefore = Loot(before);
  std::set<std::uint32_t> spared = test::IdsNamed(before, "Rotworm Queen");
  const std::set<std::uint32_t> sam = test::IdsNamed(before, "Sam");
  spared.insert(sam.begin(), sam.end());
  ASSERT_EQ(spared.size(), 2u);

  StatusInformer informer(bot); // finds the player's own record for the walker
  TimerLoop timers;
  timers.add(bot.timers.informator, [&] { informer.informatorTimer(); });
  timers.add(bot.timers.walker, [&] { walker.walkerTimer(); });
  timers.add(bot.timers.Atacker, [&] { attacker.AtackerTimer(); });
  timers.add(bot.timers.TLooter, [&] { looter.TLooterTimer(); });
  timers.add(bot.timers.follower, [&] { tracker.followerTimer(); });
  bot.controls.CheckBox2.set(true);
  bot.controls.CheckBox3.set(true);
  bot.controls.CheckBox4.set(true);
  practice.checked({{"cmd", "pause"}, {"on", false}});

  // One lap: all four floor changes of the route, at least two kills and loot moved over.
  test::HuntRecord record;
  const bool lapDone = timers.runUntil(
      [&] {
        record.read(practice);
        return record.floorChanges >= 4 && record.killedNames.size() >= 2 && record.lootMoves >= 1;
      },
      200s);
  const json after = practice.state();
  EXPECT_TRUE(lapDone) << "floor changes " << record.floorChanges << ", kills "
                       << record.killedNames.size() << ", loot moves " << record.lootMoves
                       << "; player at " << after["player"].dump();
  EXPECT_EQ(record.floorsVisited, (std::set<int>{6, 7}));
  for (const std::string& name : record.killedNames)
    EXPECT_EQ(name, "Rotworm");
  EXPECT_FALSE(record.attacked.empty());
  for (const std::uint32_t id : record.attacked)
    EXPECT_EQ(spared.count(id), 0u) << "attacked an unlisted creature " << id;
  EXPECT_GT(Loot(after), lootBefore);
  EXPECT_GT(after["player"]["hp"].get<int>(), 0);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
}

} // namespace
} // namespace vandrel
