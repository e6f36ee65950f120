// The alarm's four steps in their order: pending events, sound, client flash, own window up.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "bot/Bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vandrel {
namespace {

using Steps = std::vector<std::string>;

// The recording types share one Steps vector by reference, which is what makes the order across
// interfaces comparable. The vector has to outlive them.
struct StepUi : UiHooks {
  explicit StepUi(Steps& steps) : steps_(steps) {}
  void processPendingEvents() override { steps_.push_back("events"); }
  void bringOwnWindowToFront() override { steps_.push_back("front"); }
  Steps& steps_;
};

struct StepSound : Sound {
  explicit StepSound(Steps& steps) : steps_(steps) {}
  void playAsync(const std::string& fileName) override { steps_.push_back("sound " + fileName); }
  Steps& steps_;
};

// Derives from the fake, so only flash() is replaced and the other window calls keep the fake's
// behaviour.
struct StepWindows : fakes::FakeWindows {
  explicit StepWindows(Steps& steps) : steps_(steps) {}
  void flash(WindowHandle window) override { steps_.push_back("flash " + std::to_string(window)); }
  Steps& steps_;
};

TEST(SoundAlarmOrder, EventsThenSoundThenFlashThenFront) {
  Steps steps;
  fakes::FakePlatform fake;
  StepWindows windows{steps};
  StepSound sound{steps};
  StepUi ui{steps};
  // The nine interfaces are matched by position. Windows and sound are the recording ones; the
  // rest come from the plain fake platform.
  Platform platform{fake.memory, windows,    fake.input,  fake.keys,     fake.packets,
                    sound,       fake.clock, fake.random, fake.privilege};
  fakes::ScriptedDialogs dialogs;
  fakes::RecordingLog log;
  Bot bot{platform, dialogs, ui, log};
  // The handle is logged in decimal: 0xA03F2 is 10 * 65536 + 1010 = 656370, the number in the
  // flash step.
  bot.link.ClientWindowHandle = 0x000A03F2;

  bot.SoundAlarm();
  EXPECT_EQ(steps, (Steps{"events", "sound alert.wav", "flash 656370", "front"}));
}

} // namespace
} // namespace vandrel
