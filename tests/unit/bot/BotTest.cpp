// The shared bot: its start state, STOP ALL / START ALL, and the alarm.
#include "bot/Bot.h"
#include "BotFixture.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;
using fakes::BotFixture;
using fakes::FakeClient;
using fakes::FakePlatform;

// Checks how the bot starts, how STOP ALL and START ALL act on its timers, target and client, and
// what the alarm does. StopAll stops three timers, sends a stop packet and clears the target;
// StartAll turns the timers on again. StopOrStartAll chooses between them and changes the button's
// caption, which StopAll called directly leaves alone. States condenses the timers into four
// flags, so that one comparison also shows that the remaining timers keep running.
struct TimerStates {
  bool Atacker, walker, Scripter, others;
  bool operator==(const TimerStates&) const = default;
};

// Lets the test library print the flags by name when a comparison fails. It has to be in the
// namespace of TimerStates to be found.
std::ostream& operator<<(std::ostream& os, const TimerStates& t) {
  return os << "Atacker " << t.Atacker << " walker " << t.walker << " Scripter " << t.Scripter
            << " others " << t.others;
}

TimerStates States(const TaskTimers& t) {
  // True only if all ten are enabled. False would mean that at least one is stopped, without
  // saying which.
  const bool others = t.informator.enabled() && t.TLooter.enabled() && t.follower.enabled() &&
                      t.Timer3.enabled() && t.whitel.enabled() && t.restacker.enabled() &&
                      t.GMalarm.enabled() && t.Timer1.enabled() && t.Timer2.enabled() &&
                      t.newsletter.enabled();
  return {t.Atacker.enabled(), t.walker.enabled(), t.Scripter.enabled(), others};
}

std::vector<std::uint8_t> Stop() {
  // Payload BF as a frame: length 1 in two bytes, then BF less 1.
  return {0x01, 0x00, 0xBE};
}

// Builds the bot directly, because BotFixture already has a client chosen and would hide the start
// values.
TEST(Bot, StartsWithNoClientAClearedTargetAndTheDebugPrivilegeAsked) {
  FakePlatform fake;
  fakes::ScriptedDialogs dialogs;
  fakes::RecordingUiHooks ui;
  fakes::RecordingLog log;
  Bot bot(fake.platform, dialogs, ui, log);
  EXPECT_EQ(bot.link.ClientWindowHandle, NoClient);
  EXPECT_EQ(bot.link.SelfIndex, 0);
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(bot.target.TargetIndex, 0);
  EXPECT_EQ(bot.target.TargetId, 0u);
  EXPECT_EQ(fake.privilege.requests,
            (std::vector<std::pair<std::string, bool>>{{"SeDebugPrivilege", true}}));
  EXPECT_EQ(States(bot.timers), (TimerStates{true, true, true, true}));
  EXPECT_EQ(bot.controls.BCButton10.get(), "STOP ALL");
  // Constructing the bot must not touch client memory, as no client is known yet.
  EXPECT_EQ(fake.memory.readCalls + fake.memory.writeCalls, 0);
}

TEST(StopAll, ClickingTwiceStopsThenStartsTheThreeTimers) {
  BotFixture f;
  // All fields get values other than their cleared ones, so that a field left out of the clearing
  // shows up.
  f.bot.target = {true, 0x40000007, 17, 32010, 31020};
  // The client keeps a target id of its own in memory. Both copies must be cleared, or client and
  // bot would disagree about the target.
  f.client.setU32(M::TargetIdAddress, 0x40000007);

  f.bot.StopOrStartAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{false, false, false, true}));
  EXPECT_EQ(f.bot.controls.BCButton10.get(), "START ALL");
  EXPECT_EQ(f.frames(), (std::vector<std::vector<std::uint8_t>>{Stop()}));
  EXPECT_FALSE(f.bot.target.TargetActive);
  EXPECT_EQ(f.bot.target.TargetId, 0u);
  EXPECT_EQ(f.bot.target.TargetIndex, 0);
  EXPECT_EQ(f.bot.target.TargetLastX, 0);
  EXPECT_EQ(f.bot.target.TargetLastY, 0);
  EXPECT_EQ(f.client.u32(M::TargetIdAddress), 0u);

  f.bot.StopOrStartAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{true, true, true, true}));
  EXPECT_EQ(f.bot.controls.BCButton10.get(), "STOP ALL");
  EXPECT_EQ(f.frames().size(), 1u); // starting sends nothing
}

// The toggle goes by the caption and not by the timers. After a direct StopAll the caption still
// reads STOP ALL, so the next click stops and sends a second stop packet, and only the click after
// that starts.
TEST(StopAll, AGameMasterStopKeepsTheCaptionSoTheNextClickStopsAgain) {
  BotFixture f;
  f.bot.StopAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{false, false, false, true}));
  EXPECT_EQ(f.bot.controls.BCButton10.get(), "STOP ALL");

  f.bot.StopOrStartAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{false, false, false, true}));
  EXPECT_EQ(f.bot.controls.BCButton10.get(), "START ALL");
  EXPECT_EQ(f.frames(), (std::vector<std::vector<std::uint8_t>>{Stop(), Stop()}));

  f.bot.StopOrStartAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{true, true, true, true}));
}

// Stopping and starting switch the timers on and off without resetting their intervals: a walker
// in its 60000 ms wait keeps that interval. Scripter, left alone here, still has 1000.
TEST(StopAll, StartAllKeepsTheIntervals) {
  BotFixture f;
  f.bot.timers.walker.setInterval(60000);
  f.bot.timers.Atacker.setInterval(2345);
  f.bot.StopAll();
  f.bot.StartAll();
  EXPECT_EQ(f.bot.timers.walker.interval(), 60000);
  EXPECT_EQ(f.bot.timers.Atacker.interval(), 2345);
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 1000);
}

TEST(StopAll, WithNoClientTheStopIsLoggedOnly) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.target.TargetActive = true;
  f.bot.StopOrStartAll();
  EXPECT_EQ(States(f.bot.timers), (TimerStates{false, false, false, true}));
  // The bot's own target is cleared even though there is no client whose memory could be written.
  EXPECT_FALSE(f.bot.target.TargetActive);
  EXPECT_TRUE(f.frames().empty());
  EXPECT_EQ(f.log.entries,
            (std::vector<std::string>{"12:34:56 Packet send: 01 00 BE \r\n", " ..."}));
  EXPECT_EQ(f.fake.memory.writeCalls, 0);
}

TEST(SoundAlarm, PlaysFlashesTheClientAndRaisesTheOwnWindow) {
  BotFixture f;
  f.bot.SoundAlarm();
  // The alarm lets the user interface handle its events once.
  EXPECT_EQ(f.ui.eventPasses, 1);
  EXPECT_EQ(f.fake.sound.played, (std::vector<std::string>{"alert.wav"}));
  EXPECT_EQ(f.fake.windows.flashed, (std::vector<WindowHandle>{FakeClient::Window}));
  EXPECT_EQ(f.ui.raises, 1);
}

// Only the flashing needs a client; the sound and the raising of the bot's own window take place
// without one.
TEST(SoundAlarm, WithNoClientFlashesNoWindow) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.SoundAlarm();
  EXPECT_EQ(f.fake.sound.played.size(), 1u);
  EXPECT_TRUE(f.fake.windows.flashed.empty());
  EXPECT_EQ(f.ui.raises, 1);
}

} // namespace
} // namespace vandrel
