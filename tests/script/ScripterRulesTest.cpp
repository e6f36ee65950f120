// Host routines whose arguments or effect a script sees only in the client, and the runner's
// pace for a delay of 0 or below.
#include "BotFixture.h"
#include "scripter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class NoCaret : public ScriptCaret {
public:
  void moveCaretTo(std::uint32_t) override {}
};

struct ScripterRules : ::testing::Test {
  fakes::BotFixture f;
  NoCaret caret;
  ScriptRunner runner{f.bot, caret};

  void run(const std::string& script) {
    f.bot.memo1 = script;
    f.bot.controls.CheckBox5 = true;
    runner.ScripterTimer();
    EXPECT_TRUE(f.dialogs.messages.empty()) << f.dialogs.messages[0];
  }
};

TEST_F(ScripterRules, MoveslotPassesFromToIdAndCountInOrder) {
  run("begin moveslot(9, 6, 2124, 1); end.");
  // From slot 9 (x FFFF, y 9, z 9), item 2124 at stack 9, to slot 6 (z 6), count 1.
  ASSERT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(f.frames()[0], (Bytes{15, 0, 0x78, 0xFF, 0xFF, 0x09, 0x00, 0x09, 0x4C, 0x08, 0x09, 0xFF,
                                  0xFF, 0x06, 0x00, 0x06, 0x01}));
}

TEST_F(ScripterRules, MemwritestringWritesSizeBytesOfTheText) {
  const std::uint32_t at = 0x00650000;
  f.client.setText(at, "xxxxxxxx");
  f.client.setText(at + 16, "xxxxxxxx");
  run("begin memwritestring($650000, 'Knight', 3); memwritestring($650010, 'abc', 4); end.");
  EXPECT_EQ(f.client.bytes(at, 5), (Bytes{'K', 'n', 'i', 'x', 'x'}));
  EXPECT_EQ(f.client.bytes(at + 16, 5), (Bytes{'a', 'b', 'c', 0, 'x'}));
}

TEST_F(ScripterRules, ADelayOf0OrBelowRunsAtTheShortestIntervalOf1Ms) {
  for (const char* delay : {"0", "-5", "-2147483648"}) {
    f.bot.timers.Scripter.setInterval(250);
    f.bot.controls.Edit6 = delay;
    f.fake.packets.frames.clear();
    run("begin logout; end.");
    EXPECT_EQ(f.bot.timers.Scripter.interval(), 1) << delay;
    EXPECT_EQ(f.frames().size(), 1u) << delay; // the tick went on to run the script
  }
  f.bot.controls.Edit6 = "1";
  run("begin end.");
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 1);
}

} // namespace
} // namespace vandrel
