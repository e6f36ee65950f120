/*
 * Runs the game master alarm, the idle guard, the food user and the gold change against a fake
 * client, clock, sound player and keyboard. Detection and sound are separate steps: GMalarmTimer
 * ticks CheckBox9, and a later ScripterTimer call on the runner plays the sound while that box is
 * ticked. The two objects meet only through the shared bot, so a test of sound must call them in
 * that order. Each test fills creature or container records, calls the handlers by hand and reads
 * back the frames, sounds or check boxes.
 */
#include "features/Alarms.h"
#include "FeatureFixture.h"
#include "scripter/ScriptRunner.h"

namespace vandrel::fakes {
namespace {
namespace M = ClientMemoryMap;

// The runner needs a caret to be constructed. No test here looks at caret moves, so they are
// dropped.
struct NoCaret : ScriptCaret {
  void moveCaretTo(std::uint32_t) override {}
};

// The caret is declared before the runner that receives it, so it is constructed first and
// destroyed last.
struct AlarmsTest : FeatureFixture {
  Alarms alarms{bot};
  NoCaret caret;
  // The gold change and "Play Alarm" ride on the runner's ticks.
  ScriptRunner runner{bot, caret};

  // The offsets are signed and added to the player's square before the cast, so dx = -6 gives x =
  // 994. The id is derived from the index, which keeps two game masters in one test distinct.
  void placeGameMaster(int index, std::int64_t dx, std::int64_t dy, std::uint32_t z = 7) {
    client.setCreature(index, {.id = 0x50000000u + static_cast<std::uint32_t>(index),
                               .name = "GM Hope",
                               .x = static_cast<std::uint32_t>(1000 + dx),
                               .y = static_cast<std::uint32_t>(2000 + dy),
                               .z = z,
                               .visible = 0, // no visibility test for game masters
                               .type = M::GameMasterTypeCode});
  }
};

// One detection is enough for a sound at each runner tick, because the box stays ticked between
// them. Unticking it silences the runner only until the next GMalarmTimer call that still finds
// the game master.
TEST_F(AlarmsTest, AGameMasterNearbyLatchesPlayAlarmWhichSoundsOnRunnerTicks) {
  placeGameMaster(12, 5, 0);
  alarms.GMalarmTimer();
  EXPECT_TRUE(bot.controls.CheckBox9);
  EXPECT_TRUE(frames().empty()); // "Logout on GM" is unticked by design
  EXPECT_TRUE(fake.sound.played.empty());

  runner.ScripterTimer();
  runner.ScripterTimer();
  EXPECT_EQ(fake.sound.played.size(), 2u);

  bot.controls.CheckBox9 = false; // the user unticks it; the game master stays
  runner.ScripterTimer();
  EXPECT_EQ(fake.sound.played.size(), 2u);
  alarms.GMalarmTimer();
  EXPECT_TRUE(bot.controls.CheckBox9);
}

// With both boxes ticked the logout frame must go out before the cancel frame. The game master
// stands at (-6, 6), a corner of the watched square that still counts.
TEST_F(AlarmsTest, StopBotOnGameMasterStopsTheRunnerSoNoSoundUntilStartAll) {
  bot.controls.CheckBox20 = true;
  bot.controls.CheckBox10 = true;
  bot.target.TargetActive = true;
  placeGameMaster(3, -6, 6);

  alarms.GMalarmTimer();

  EXPECT_TRUE(bot.controls.CheckBox9);
  EXPECT_FALSE(bot.timers.Scripter.enabled());
  EXPECT_FALSE(bot.timers.Atacker.enabled());
  EXPECT_FALSE(bot.timers.walker.enabled());
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(bot.controls.BCButton10.get(), "STOP ALL");
  const auto m = messages();
  ASSERT_EQ(m.size(), 2u); // logout, then the stop message
  EXPECT_EQ(m[0][0], LogoutOpcode);
  EXPECT_EQ(m[1][0], CancelOpcode);

  // The window ticks the runner only while its timer is enabled.
  auto runnerTick = [&] {
    if (bot.timers.Scripter.enabled()) runner.ScripterTimer();
  };
  // CheckBox9 is ticked but the Scripter timer is off, so nothing plays. StartAll enables the
  // timer and leaves the box ticked, so the very next tick sounds without a new detection.
  runnerTick();
  EXPECT_TRUE(fake.sound.played.empty());
  bot.StartAll();
  runnerTick();
  EXPECT_EQ(fake.sound.played, std::vector<std::string>{"alert.wav"});
}

// The limit holds for each axis on its own and includes 6: (6, -6) raises the alarm, while (7, 0)
// and (0, -7) do not. The floor must be equal, and type 74 on a neighbouring square shows that
// only the type code decides, since the name is the same in all cases.
TEST_F(AlarmsTest, OnlyGameMastersWithinSixSquaresOnThePlayersFloorCount) {
  struct Case {
    std::int64_t dx, dy;
    std::uint32_t z, type;
    bool raises;
  };
  const Case cases[] = {
      {0, 0, 7, 75, true},   {6, -6, 7, 75, true}, {7, 0, 7, 75, false},
      {0, -7, 7, 75, false}, {0, 0, 6, 75, false}, {1, 1, 7, 74, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.z << "," << c.type);
    // A tick left over from the previous case would satisfy a case that expects true and break one
    // that expects false.
    bot.controls.CheckBox9 = false;
    // Each case overwrites record 20, so a single candidate exists at a time.
    client.setCreature(20, {.id = 9,
                            .name = "Someone",
                            .x = static_cast<std::uint32_t>(1000 + c.dx),
                            .y = static_cast<std::uint32_t>(2000 + c.dy),
                            .z = c.z,
                            .type = c.type});
    alarms.GMalarmTimer();
    EXPECT_EQ(bot.controls.CheckBox9.get(), c.raises);
  }
}

// The reactions run once for each matching record, not once for each scan, so two game masters
// cause two logout frames.
TEST_F(AlarmsTest, TwoGameMastersRepeatTheReactions) {
  bot.controls.CheckBox10 = true;
  placeGameMaster(1, 1, 0);
  placeGameMaster(2, 0, 1);
  alarms.GMalarmTimer();
  EXPECT_EQ(countOpcode(LogoutOpcode), 2);
}

// The click handler copies the state in both directions, ticked and unticked.
TEST_F(AlarmsTest, LogoutOnGameMasterClickIsCopiedToAlarmIfDetected) {
  bot.controls.CheckBox10 = true;
  alarms.CheckBox10Click();
  EXPECT_TRUE(bot.controls.CheckBox8);
  bot.controls.CheckBox10 = false;
  alarms.CheckBox10Click();
  EXPECT_FALSE(bot.controls.CheckBox8);

  // It gates nothing: the alarm still latches.
  placeGameMaster(1, 0, 0);
  alarms.GMalarmTimer();
  EXPECT_TRUE(bot.controls.CheckBox9);
}

// Control is held around both arrow presses. Five pauses of 100 ms lie between the six messages
// and none follows the last, so the clock ends at 300000 + 500 = 300500.
TEST_F(AlarmsTest, IdleGuardSendsSixKeyMessagesWithPausesBetween) {
  fake.clock.now = 300000;
  alarms.Timer1Timer();
  const std::vector<SentMessage> expected = {
      {FakeClient::Window, WindowMessage::KeyDown, VirtualKey::Control, 0, 300000},
      {FakeClient::Window, WindowMessage::KeyDown, VirtualKey::Left, 0, 300100},
      {FakeClient::Window, WindowMessage::KeyUp, VirtualKey::Left, 0, 300200},
      {FakeClient::Window, WindowMessage::KeyDown, VirtualKey::Right, 0, 300300},
      {FakeClient::Window, WindowMessage::KeyUp, VirtualKey::Right, 0, 300400},
      {FakeClient::Window, WindowMessage::KeyUp, VirtualKey::Control, 0, 300500},
  };
  EXPECT_EQ(fake.input.messages, expected);
  EXPECT_EQ(fake.clock.now, 300500);

  // With the guard switched off the pauses are skipped too, which the unchanged clock shows.
  fake.input.messages.clear();
  bot.controls.CheckBox11 = false;
  alarms.Timer1Timer();
  EXPECT_TRUE(fake.input.messages.empty());
  EXPECT_EQ(fake.clock.now, 300500);
}

// Each food stack is used once per tick whatever its count: the stack of three 2666 gives one
// message. Item 3031 between the two foods is passed over without ending the search.
TEST_F(AlarmsTest, FoodUsesEveryFoodStackWhenTicked) {
  client.setContainer(0, "Backpack", 20, {{2666, 3}, {3031, 10}, {2671, 1}});
  alarms.Timer2Timer();
  EXPECT_TRUE(frames().empty());
  bot.controls.CheckBox6 = true;
  alarms.Timer2Timer();
  const auto m = messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0][0], UseOpcode);
  EXPECT_EQ(U16At(m[0], 6), 2666u);
  EXPECT_EQ(U16At(m[1], 6), 2671u);
}

// Slot 0 holds 99 coins and is skipped, so slot 1 is the first match in container 0. The second
// full stack in slot 2 stays untouched in this tick, because one stack per container is used.
TEST_F(AlarmsTest, GoldChangeUsesStacksOfExactlyAHundredWhenTicked) {
  client.setContainer(0, "Backpack", 20, {{GoldCoinId, 99}, {GoldCoinId, 100}, {GoldCoinId, 100}});
  client.setContainer(1, "Bag", 8, {{GoldCoinId, 100}});
  runner.ScripterTimer();
  EXPECT_TRUE(frames().empty());
  bot.controls.CheckBox7 = true;
  runner.ScripterTimer();
  const auto m = messages();
  ASSERT_EQ(m.size(), 2u); // first hundred-stack of each container
  // Byte 5 is the slot, the field at 3 is 0x40 plus the container number, and byte 9 is the coin
  // count.
  EXPECT_EQ(m[0][5], 1);
  EXPECT_EQ(U16At(m[0], 3), 0x40u);
  EXPECT_EQ(U16At(m[1], 3), 0x41u);
  EXPECT_EQ(m[0][9], 100);
}

} // namespace
} // namespace vandrel::fakes
