// The activity list itself, the client's warnings from the status informer, and "Alarm on
// warnings", in virtual time.
#include "BotFixture.h"
#include "bot/FeatureStates.h"
#include "client/ClientMemoryMap.h"
#include "features/StatusInformer.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::BotFixture;
using fakes::FakeClient;
using Lines = std::vector<std::string>;

// Feeds reports to bot.activity and runs the status informer by hand, then reads the results as
// text. A report goes into the bounded list, changes the counters and the state of its feature,
// and may sound the alarm; Describe, CountersText and FeatureStateLines turn these into lines. The
// informer compares the client with what it saw at its last pass, so a change shows only after
// informatorTimer has run again. Time moves only when a test changes the fake clock.
struct ActivityTest : BotFixture, ::testing::Test {
  // Built from the bot of the BotFixture base, which exists by then because bases are constructed
  // before members.
  StatusInformer informer{bot};

  // No client is chosen at first, yet the character is already in the fake memory. The player's id
  // and that of creature slot 2 must agree, as that ties the name Knight to the player.
  ActivityTest() {
    bot.link.ClientWindowHandle = NoClient;
    client.setPlayer(32000, 31000, 7, 0x10000042);
    client.setCreature(2, {.id = 0x10000042, .name = "Knight", .x = 32000, .y = 31000, .z = 7});
  }
  Lines listed() const {
    Lines out;
    for (const ActivityRecord& r : bot.activity.records())
      out.push_back(Describe(r));
    return out;
  }
  // Setting the handle reports nothing by itself; the informer's pass notices the new client, adds
  // "Client chosen" and restarts the counters.
  void chooseClient() {
    bot.link.ClientWindowHandle = FakeClient::Window;
    informer.informatorTimer();
  }
};

TEST_F(ActivityTest, TheListKeepsTheLastFiveHundredInOrder) {
  for (int i = 1; i <= 600; ++i)
    bot.activity.report({.feature = Feature::Looter,
                         .what = Happening::Looted,
                         .itemId = 3976,
                         .itemCount = static_cast<std::uint32_t>(i)});
  const auto& records = bot.activity.records();
  ASSERT_EQ(records.size(), 500u);
  // 600 reports less the 500 kept means that 1 to 100 have been dropped.
  EXPECT_EQ(records.front().itemCount, 101u);
  EXPECT_EQ(records.back().itemCount, 600u);
  EXPECT_EQ(records.back().timeText, "12:34:56");
  // The argument counts all reports ever made and is no position in the list, which would end at
  // 500. Two records come back, the last two.
  EXPECT_EQ(bot.activity.since(598).size(), 2u);
  // The sum is 180300. The 500 records still listed would give only 175250, so the counters cannot
  // be worked out again from the list.
  EXPECT_EQ(bot.activity.counters().looted.at(3976), 600u * 601u / 2u) << "counting is not capped";
}

TEST_F(ActivityTest, ChoosingAClientOrStartAllRestartsTheCounters) {
  // A start other than 0 shows that the time is measured from the choice of the client and not
  // from the clock's zero.
  fake.clock.now = 5000;
  bot.activity.report({.feature = Feature::Victim, .what = Happening::VictimDied, .name = "Rat"});
  chooseClient();
  EXPECT_EQ(listed(), (Lines{"Rat died; opened the body at an unknown place",
                             "Client chosen: window $000A03F2"}));
  // Only the counters restart: the death of the rat is still in the list checked above.
  EXPECT_EQ(bot.activity.counters().kills, 0);
  fake.clock.now = 5000 + 1800000;
  bot.activity.report({.feature = Feature::Victim, .what = Happening::VictimDied, .name = "Rat"});
  bot.activity.report(
      {.feature = Feature::Looter, .what = Happening::Looted, .itemId = 2148, .itemCount = 40});
  // Half an hour has passed, so the hourly rates are twice the counts: 1 kill gives 2/h and 40
  // items give 80/h.
  EXPECT_EQ(CountersText(bot.activity.counters(), bot.activity.nowMs()),
            "Time 0:30:00  Kills 1 (2/h)  Bodies 1  Items 40 (80/h): 40 x 2148");
  bot.StopOrStartAll();
  bot.StopOrStartAll(); // START ALL
  // No time has passed since the restart, and the rates must read 0 here although the elapsed time
  // they divide by is 0.
  EXPECT_EQ(CountersText(bot.activity.counters(), bot.activity.nowMs()),
            "Time 0:00:00  Kills 0 (0/h)  Bodies 0  Items 0 (0/h)");
}

TEST_F(ActivityTest, TheInformerWarnsOfADeadOrLoggedOutCharacterAndAGoneClient) {
  chooseClient();
  informer.informatorTimer();
  EXPECT_EQ(FeatureStateLines(bot)[0].text, "Client: acting, Watching Knight at 32000, 31000, 7");

  client.setText(M::StatusTextAddress, "You are dead.");
  informer.informatorTimer();
  // The text still says dead at this second pass, but the list below has one line for it: a
  // condition is reported when it begins and not at each pass.
  informer.informatorTimer();
  client.setText(M::StatusTextAddress, "");
  informer.informatorTimer(); // alive again
  // The same creature, now not visible, is what the informer takes as logged out while the client
  // itself is still there.
  client.setCreature(
      2, {.id = 0x10000042, .name = "Knight", .x = 32000, .y = 31000, .z = 7, .visible = 0});
  informer.informatorTimer();
  fake.windows.windows.clear();
  fake.memory.removeProcess(FakeClient::Pid);
  informer.informatorTimer();
  informer.informatorTimer();
  EXPECT_EQ(listed(), (Lines{"Client chosen: window $000A03F2",
                             "The character is dead; the client says \"You are dead.\"",
                             "The character is logged out", "The client has gone"}));
  EXPECT_EQ(FeatureStateLines(bot)[0].text, "Client: stuck, The client has gone");
}

TEST_F(ActivityTest, AlarmOnWarningsSoundsForWarningsOnlyAndIsOffAtFirst) {
  const ActivityRecord warning{.feature = Feature::Client, .what = Happening::ClientGone};
  const ActivityRecord news{.feature = Feature::Attacker, .what = Happening::Attacking};
  EXPECT_FALSE(bot.controls.AlarmOnWarnings.get());
  bot.activity.report(warning);
  EXPECT_TRUE(fake.sound.played.empty());

  // Leaves the stuck state that the silent warning above has set. Otherwise the next ClientGone
  // would belong to the same episode and stay silent even with the alarm on.
  bot.activity.setState(Feature::Client, FeatureMode::Acting, "back");
  bot.controls.AlarmOnWarnings = true;
  bot.activity.report(news);
  EXPECT_TRUE(fake.sound.played.empty());
  bot.activity.report(warning);
  bot.activity.report(warning); // the same episode: no second alarm
  EXPECT_EQ(fake.sound.played, (Lines{"alert.wav"}));
}

TEST_F(ActivityTest, StateLinesShowOffWaitingActingAndStuck) {
  const auto text = [this](Feature f) {
    for (const StateLine& line : FeatureStateLines(bot))
      if (line.feature == f) return line.text;
    // A feature without a line gives a readable mismatch in the comparison.
    return std::string("<none>");
  };
  EXPECT_EQ(text(Feature::Client), "Client: off, no client chosen");
  EXPECT_EQ(text(Feature::Walker), "Walker: off");
  bot.controls.CheckBox2 = true;
  EXPECT_EQ(text(Feature::Walker), "Walker: waiting, the route is empty");
  bot.way.setLines({"wait"});
  bot.activity.report(
      {.feature = Feature::Walker, .what = Happening::WaitLine, .line = 1, .lineCount = 1});
  EXPECT_EQ(text(Feature::Walker), "Walker: waiting, Waiting a minute at line 1 of 1");
  bot.StopOrStartAll(); // STOP ALL stops the walker's timer
  EXPECT_EQ(text(Feature::Walker), "Walker: off");

  // The STOP ALL above does not touch the looter's timer, so the looter can still be acting here.
  bot.controls.CheckBox4 = true;
  bot.activity.report(
      {.feature = Feature::Looter, .what = Happening::Looted, .itemId = 1, .itemCount = 2});
  EXPECT_EQ(text(Feature::Looter), "Looter: acting, Looted 2 x 1 into the backpack");
  // The limit itself counts as old: at an age of exactly RecentReportMs the looter no longer shows
  // as acting.
  fake.clock.now += RecentReportMs;
  EXPECT_EQ(text(Feature::Looter), "Looter: waiting, nothing to loot");
  bot.activity.report(
      {.feature = Feature::Looter, .what = Happening::BackpackFull, .itemId = 1, .itemCount = 2});
  // A stuck state does not age like an acting one; it is still shown a minute later.
  fake.clock.now += 60000;
  EXPECT_EQ(text(Feature::Looter), "Looter: stuck, Backpack full: 2 x 1 cannot be looted");

  bot.activity.report({.feature = Feature::Scripter,
                       .what = Happening::ScriptStopped,
                       .text = "Division by zero at 0.12"});
  // STOP ALL has also stopped the Scripter timer, yet the line says stuck and not off, so the
  // reason stays visible.
  EXPECT_EQ(text(Feature::Scripter), "Scripter: stuck, Script stopped: Division by zero at 0.12");
}

} // namespace
} // namespace vandrel
