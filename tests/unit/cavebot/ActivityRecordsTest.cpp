// What the walker, attacker, victim tracker and looter report to the activity list, and the
// two rules of their warnings (the walker not moving, the full backpack), in virtual time.
#include "CavebotFixture.h"
#include "cavebot/Attacker.h"
#include "cavebot/Looter.h"
#include "cavebot/VictimTracker.h"
#include "cavebot/Walker.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::CavebotFixture;
using Lines = std::vector<std::string>;

// 32005,32000 / 32005,32010 / 32000,32010, all on floor 7.
const std::string P1 = "007D05007D00000007";
// A place is three fields of six hexadecimal digits: 007D05 is 32005, 007D0A is 32010 and 000007
// is the floor.
const std::string P2 = "007D05007D0A000007";
const std::string P3 = "007D00007D0A000007";
constexpr int Self = 3;

// The member order matters: the tracker is constructed with the looter, so the looter has to be
// declared before it. The bot comes from the CavebotFixture base and is ready before any of them.
struct ActivityRecords : CavebotFixture, ::testing::Test {
  Walker walker{bot};
  Looter looter{bot};
  VictimTracker tracker{bot, looter};
  Attacker attacker{bot};

  // No feature is switched on here; a test sets the check box of the one it needs, so records of
  // the others do not mix in.
  ActivityRecords() {
    bot.link.SelfIndex = Self;
    client.setPlayer(32000, 32000, 7);
  }
  // Gives the whole list as text, oldest first, so that a test can compare wording, order and
  // number of records in one step.
  Lines listed() const {
    Lines out;
    for (const ActivityRecord& r : bot.activity.records())
      out.push_back(Describe(r));
    return out;
  }
  // The same list narrowed to warnings, so that ordinary route or loot lines do not disturb a
  // check on them.
  Lines warnings() const {
    Lines out;
    for (const ActivityRecord& r : bot.activity.records())
      if (r.isWarning()) out.push_back(Describe(r));
    return out;
  }
  // One walker tick a second, as its timer runs.
  void walkFor(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      walker.walkerTimer();
      // The clock moves after the tick, so walkFor(20) ticks at 0 to 19 s and leaves the clock at
      // 20 s for the next call.
      fake.clock.now += 1000;
    }
  }
};

// Five ticks give two records: a record belongs to a change of route line, not to a tick.
TEST_F(ActivityRecords, TheWalkerListsEachLineOnceWithItsPlace) {
  bot.controls.CheckBox2 = true;
  bot.way.setLines({P1, P2, P3});
  walkFor(3); // not there yet: still the one line
  client.setPlayer(32005, 32000, 7);
  walkFor(2); // arrives, moves on to line 2
  EXPECT_EQ(listed(), (Lines{"Walking to line 1 of 3: 32005, 32000, 7",
                             "Walking to line 2 of 3: 32005, 32010, 7"}));
  EXPECT_EQ(bot.activity.state(Feature::Walker).mode, FeatureMode::Acting);
}

TEST_F(ActivityRecords, TheWalkerListsLabelsActionsWaitsAndRestarts) {
  bot.controls.CheckBox2 = true;
  bot.way.setLines({":hunt", "ladder", "wait", "restart", P1});
  walkFor(4);
  EXPECT_EQ(listed(),
            (Lines{"Passed the label hunt at line 1 of 5", "Carrying out line 2 of 5: ladder",
                   "Waiting a minute at line 3 of 5", "Restarting the route at line 4 of 5"}));
  EXPECT_EQ(bot.activity.state(Feature::Walker).mode, FeatureMode::Acting);
}

TEST_F(ActivityRecords, AWalkerThatHasNotMovedFor20SecondsWarnsOnceQuotingTheClient) {
  bot.controls.CheckBox2 = true;
  bot.way.setLines({P1, P2, P3});
  client.setText(M::StatusTextAddress, "There is no way.");
  walkFor(20); // ticks at 0 .. 19 s: not yet
  EXPECT_TRUE(warnings().empty());
  walkFor(1); // 20 s
  const Lines expected{"The walker has not moved for 20 s at 32000, 32000, 7 (line 1 of 3); the "
                       "client says \"There is no way.\""};
  EXPECT_EQ(warnings(), expected);
  walkFor(30);
  EXPECT_EQ(warnings(), expected) << "one warning for one stand-still";
  EXPECT_EQ(bot.activity.state(Feature::Walker).mode, FeatureMode::Stuck);

  client.setPlayer(32001, 32000, 7);
  walkFor(1);
  EXPECT_NE(bot.activity.state(Feature::Walker).mode, FeatureMode::Stuck);
  EXPECT_EQ(listed().back(), "Walking to line 1 of 3: 32005, 32000, 7");
}

// Goes through three reasons for standing still that must not warn, the first two for 40 s, twice
// the limit. The end of the test shows that the warning still works after them.
TEST_F(ActivityRecords, AWaitLineAHeldVictimOrASwitchedOffWalkerIsNotStuck) {
  bot.way.setLines({"wait", P1, P2});
  walkFor(40); // switched off
  bot.controls.CheckBox2 = true;
  bot.target.TargetActive = true;
  walkFor(40); // a victim is held
  bot.target.TargetActive = false;
  walker.walkerTimer(); // the wait line: the next tick comes a minute later
  // walkFor adds just a second per tick, so the long interval of the wait line is added by hand.
  fake.clock.now += Walker::WaitEntryIntervalMs;
  walkFor(20); // 20 ticks after the wait, standing on line 2: not yet 20 s
  EXPECT_TRUE(warnings().empty());
  // The stand-still is counted from the first tick after the wait, so this twenty-first tick is
  // the first with 20 s behind it.
  walkFor(1);
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(ActivityRecords, TheAttackerListsItsVictim) {
  bot.controls.CheckBox3 = true;
  bot.monlist.setLines({"Rotworm"});
  client.setCreature(7, {.id = 0x40000007, .name = "Rotworm", .x = 32002, .y = 32001, .z = 7});
  attacker.AtackerTimer();
  ASSERT_EQ(listed(), (Lines{"Attacking Rotworm"}));
  const ActivityRecord& r = bot.activity.records().back();
  // The record carries the victim's id and place as data of its own, beside the text that
  // Describe() makes.
  EXPECT_EQ(r.creatureId, 0x40000007u);
  EXPECT_EQ(r.place, (Place{32002, 32001, 7}));
}

// Starts with an attack under way: the bot's target and the client's target id name the same
// creature, so a test only has to place the victim and tick the tracker.
struct VictimRecords : ActivityRecords {
  static constexpr std::uint32_t PlayerId = 0x10000000;
  static constexpr int Victim = 5;
  // The player's tile: row 12, column 2 of layer 3 of the ring.
  static constexpr int PlayerTile = 252 * 3 + 18 * 12 + 2;

  // The player's id stands both in creature record 3 and on tile 252 * 3 + 18 * 12 + 2 = 974, so
  // the creature list and the map tiles agree on where the player is.
  VictimRecords() {
    client.setPlayer(32000, 32000, 7, PlayerId);
    client.setCreature(Self, {PlayerId, "Knight", 32000, 32000, 7});
    client.setTile(PlayerTile, {{4526, 0}, {M::CreatureThingId, PlayerId}});
    bot.controls.CheckBox4 = true;
    bot.lootids.setLines({"2148"});
    bot.target = {};
    bot.target.TargetActive = true;
    bot.target.TargetIndex = Victim;
    bot.target.TargetId = 0x40000005;
    client.setU32(M::TargetIdAddress, 0x40000005);
  }
  // The offset is added as unsigned, which wraps modulo 2^32, so a negative dx also works: -1
  // gives 31999. Health 0 stands for a dead victim.
  void victimAt(std::int32_t dx, std::uint32_t health, std::uint32_t z = 7) {
    client.setCreature(
        Victim, {0x40000005, "Rotworm", 32000 + static_cast<std::uint32_t>(dx), 32000, z, health});
  }
};

TEST_F(VictimRecords, AKillIsListedWithItsBodyAndLootAndCounted) {
  client.setContainer(0, "Backpack", 20, {{3031, 1}});
  victimAt(1, 100);
  tracker.followerTimer();
  // The next tile, 975, is the square one to the east, where victimAt(1, ...) puts the creature at
  // 32001.
  client.setTile(PlayerTile + 1, {{4526, 0}, {3073, 0}});
  client.setContainer(1, "Dead Rotworm", 8, {{2148, 12}});
  victimAt(1, 0);
  tracker.followerTimer();
  EXPECT_EQ(listed(),
            (Lines{"Rotworm died; opened the body at 32001, 32000, 7",
                   "Looted 12 x 2148 into the backpack",
                   "Looted 12 x 2148 into the backpack"})); // the fake body keeps its coins
  const HuntCounters& c = bot.activity.counters();
  EXPECT_EQ(c.kills, 1);
  EXPECT_EQ(c.bodiesOpened, 1);
  // The counter adds up what was listed as looted, so two records of 12 make 24.
  EXPECT_EQ(c.looted, (std::map<std::uint32_t, std::uint64_t>{{2148, 24}}));
}

TEST_F(VictimRecords, AKillWithoutABodyIsCountedButNoBodyIsOpened) {
  victimAt(1, 100);
  tracker.followerTimer();
  victimAt(1, 0); // nothing but the ground on its square
  tracker.followerTimer();
  EXPECT_EQ(listed(), (Lines{"Rotworm died; no body found at 32001, 32000, 7"}));
  // The kill counts by itself; only the count of opened bodies depends on finding one.
  EXPECT_EQ(bot.activity.counters().kills, 1);
  EXPECT_EQ(bot.activity.counters().bodiesOpened, 0);
}

TEST_F(VictimRecords, AVictimLeftBehindIsListedWithTheReason) {
  victimAt(7, 100);
  tracker.followerTimer();
  EXPECT_EQ(listed(), (Lines{"Left Rotworm: 7 squares away"}));

  // The target is set again to give the second reason a victim of its own.
  bot.target.TargetActive = true;
  bot.target.TargetIndex = Victim;
  bot.target.TargetId = 0x40000005;
  // One square away, so the distance cannot be the reason; floor 8 against the player's 7 is what
  // differs.
  victimAt(1, 100, 8);
  tracker.followerTimer();
  EXPECT_EQ(listed().back(), "Left Rotworm: it is on another floor");
}

// The open body holds three listed stacks. Each test sets up container 0 itself, since the room in
// it is what the rule depends on.
struct BackpackRule : ActivityRecords {
  BackpackRule() {
    bot.controls.CheckBox4 = true;
    bot.lootids.setLines({"2148", "3976", "3031"});
    client.setContainer(1, "Dead Rotworm", 8, {{2148, 5}, {3976, 2}, {3031, 1}});
  }
};

TEST_F(BackpackRule, MovesOfOnePassCountAgainstTheRoomLeft) {
  // Room for two more: the third stack of the pass does not fit, whatever the memory shows.
  client.setContainer(0, "Backpack", 3, {{1, 1}});
  looter.TLooterTimer();
  EXPECT_EQ(listed(),
            (Lines{"Looted 5 x 2148 into the backpack", "Looted 2 x 3976 into the backpack",
                   "Backpack full: 1 x 3031 cannot be looted"}));
  // The stack that did not fit is missing from the counters, although its move was sent as well.
  EXPECT_EQ(bot.activity.counters().looted,
            (std::map<std::uint32_t, std::uint64_t>{{2148, 5}, {3976, 2}}));
  EXPECT_EQ(fake.packets.frames.size(), 3u) << "the looter still sends every move";
}

TEST_F(BackpackRule, AFullBackpackWarnsOnceUntilThereIsRoomAgain) {
  // Two places and two items leave no room. None of the three listed stacks fits, yet three passes
  // give one warning, which names the first of them.
  client.setContainer(0, "Backpack", 2, {{1, 1}, {1, 1}});
  for (int pass = 0; pass < 3; ++pass)
    looter.TLooterTimer();
  const Lines full{"Backpack full: 5 x 2148 cannot be looted"};
  EXPECT_EQ(warnings(), full);
  EXPECT_EQ(bot.activity.state(Feature::Looter).mode, FeatureMode::Stuck);

  // Room again, with nothing left to move: no longer stuck.
  client.setContainer(1, "Dead Rotworm", 8, {});
  client.setContainer(0, "Backpack", 2, {{1, 1}});
  looter.TLooterTimer();
  EXPECT_NE(bot.activity.state(Feature::Looter).mode, FeatureMode::Stuck);

  // Full again later: a new warning.
  client.setContainer(0, "Backpack", 2, {{1, 1}, {1, 1}});
  // The new warning names 3976, so it comes from this pass and is not the earlier one listed
  // again.
  client.setContainer(1, "Dead Rotworm", 8, {{3976, 2}});
  looter.TLooterTimer();
  EXPECT_EQ(warnings(), (Lines{full[0], "Backpack full: 2 x 3976 cannot be looted"}));
}

TEST_F(BackpackRule, ABackpackWithRoomOrNoListedItemsGivesNoWarning) {
  client.setContainer(0, "Backpack", 20, {{1, 1}});
  looter.TLooterTimer();
  // One place holding one item is full, so here only the lack of a listed item keeps the warning
  // away.
  client.setContainer(0, "Backpack", 1, {{1, 1}});
  client.setContainer(1, "Dead Rotworm", 8, {{3000, 1}}); // nothing listed to move
  looter.TLooterTimer();
  EXPECT_TRUE(warnings().empty());
}

} // namespace
} // namespace vandrel
