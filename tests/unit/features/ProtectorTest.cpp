/*
 * Checks the scan for strangers around the player and the white list that exempts names from it.
 * whitelScan walks the creature records and runs the ticked reactions for each visible creature
 * that is near, on the player's floor, not the player and not listed. The scan keeps no memory of
 * whom it has seen, so every call reacts again, and tests that reuse a record must clear the sent
 * frames between cases. The buttons edit the same bot.whitelist that the scan reads.
 */
#include "features/Protector.h"
#include "FeatureFixture.h"

namespace vandrel::fakes {
namespace {
namespace M = ClientMemoryMap;

struct ProtectorTest : FeatureFixture {
  Protector protector{bot};

  // CheckBox16 switches the scan on. The player's own record shares the player's square, so every
  // test expecting silence also shows that it does not count as a stranger.
  ProtectorTest() {
    bot.controls.CheckBox16 = true;
    // The player's own record, right on its square.
    client.setCreature(0, {.id = PlayerId, .name = "Knight", .x = 1000, .y = 2000, .z = 7});
  }
  // The id is built from the index, so strangers differ from each other and from PlayerId. Offsets
  // are signed: dx = -2 gives x = 998.
  void placeStranger(int index, std::int64_t dx, std::int64_t dy, std::uint32_t z = 7,
                     const std::string& name = "Stranger") {
    client.setCreature(index, {.id = 0x40000000u + static_cast<std::uint32_t>(index),
                               .name = name,
                               .x = static_cast<std::uint32_t>(1000 + dx),
                               .y = static_cast<std::uint32_t>(2000 + dy),
                               .z = z});
  }
};

// CheckBox12 and CheckBox13 are not touched here, so logout and alarm act by default. The alarm
// plays the sound, flashes the client window and raises the bot's own window, while the label
// stays empty because its box is unticked.
TEST_F(ProtectorTest, AStrangerBesideThePlayerLogsOutAndSoundsTheAlarmEveryTick) {
  placeStranger(5, 1, 0, 7, "Rat");
  protector.whitelScan();
  EXPECT_EQ(countOpcode(LogoutOpcode), 1);
  EXPECT_EQ(fake.sound.played, std::vector<std::string>{"alert.wav"});
  EXPECT_EQ(fake.windows.flashed, std::vector<WindowHandle>{FakeClient::Window});
  EXPECT_EQ(ui.raises, 1);

  protector.whitelScan(); // no memory between ticks
  EXPECT_EQ(countOpcode(LogoutOpcode), 2);
  EXPECT_EQ(fake.sound.played.size(), 2u);
  EXPECT_EQ(bot.CurrentLabel, "");
}

// The scan does not stop at the first stranger. Both records trigger the full reactions, so one
// pass gives two logouts and two sounds.
TEST_F(ProtectorTest, TwoStrangersRepeatTheReactionsInOnePass) {
  placeStranger(3, -2, 2);
  placeStranger(250, 0, -6); // the last record scanned
  protector.whitelScan();
  EXPECT_EQ(countOpcode(LogoutOpcode), 2);
  EXPECT_EQ(fake.sound.played.size(), 2u);
}

// Six squares still count on each axis, diagonals included: (-6, 6) triggers and (7, 0) does not.
// On another floor even the player's own x and y do not trigger.
TEST_F(ProtectorTest, TheWatchedSquareEndsSixSquaresOutOnThePlayersFloor) {
  struct Case {
    std::int64_t dx, dy;
    std::uint32_t z;
    bool triggers;
  };
  const Case cases[] = {
      {6, 0, 7, true},  {-6, 6, 7, true},   {7, 0, 7, false}, {0, -7, 7, false},
      {0, 0, 6, false}, {-7, -7, 7, false}, {0, 0, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.z);
    // Record 9 is overwritten by each case, but sent frames accumulate, so they are cleared to
    // count this case alone.
    clearSent();
    placeStranger(9, c.dx, c.dy, c.z);
    protector.whitelScan();
    EXPECT_EQ(countOpcode(LogoutOpcode), c.triggers ? 1 : 0);
  }
}

TEST_F(ProtectorTest, DifferencesDoNotWrapAroundIn32Bits) {
  // X of 0x7FFFFFFF against a creature at 0x80000000 (the most negative cell): 2^32 - 1 apart,
  // which a 32-bit difference would wrap to -1.
  client.setPlayer(0x7FFFFFFF, 2000, 7, PlayerId);
  client.setCreature(4, {.id = 77, .name = "Far", .x = 0x80000000u, .y = 2000, .z = 7});
  protector.whitelScan();
  EXPECT_EQ(countOpcode(LogoutOpcode), 0);
}

// 0xFFFFFFFF is -1 as a signed floor. The stranger is one square away on that same floor, so only
// the sign of the floor keeps the scan quiet.
TEST_F(ProtectorTest, ANegativeFloorIsNeverWatched) {
  client.setPlayer(1000, 2000, 0xFFFFFFFF, PlayerId);
  placeStranger(4, 0, 1, 0xFFFFFFFF);
  protector.whitelScan();
  EXPECT_EQ(countOpcode(LogoutOpcode), 0);
}

// A visible value of 2 is ignored just like 0, so testing for nonzero would not be enough. The
// last creature carries the player's id one square away in record 8, which shows that the own
// character is skipped by id and not by position or index.
TEST_F(ProtectorTest, HiddenCreaturesAndThePlayersOwnIdAreIgnored) {
  client.setCreature(4,
                     {.id = 0x4000, .name = "Ghost", .x = 1001, .y = 2000, .z = 7, .visible = 0});
  client.setCreature(6,
                     {.id = 0x4001, .name = "Blink", .x = 1001, .y = 2000, .z = 7, .visible = 2});
  client.setCreature(8, {.id = PlayerId, .name = "Knight", .x = 1001, .y = 2000, .z = 7});
  protector.whitelScan();
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(fake.sound.played.empty());
}

// Longer names, shorter names and a trailing space all fail to match. The bytes C9 and E9 are the
// two cases of one accented letter in Latin-1, and they must stay different.
TEST_F(ProtectorTest, WhiteListMatchesWholeNamesWithAsciiLettersCaseFolded) {
  bot.whitelist.setLines({"rotworm", "\xC9lite"});
  struct Case {
    std::string name;
    bool ignored;
  };
  const Case cases[] = {
      {"Rotworm", true},        {"ROTWORM", true},   {"rotworm", true},
      {"Rotworm Queen", false}, {"Rotwor", false},   {"rotworm ", false},
      {"\xC9lite", true},       {"\xE9lite", false}, // only a-z and A-Z fold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearSent();
    placeStranger(2, 1, 1, 7, c.name);
    protector.whitelScan();
    EXPECT_EQ(countOpcode(LogoutOpcode), c.ignored ? 0 : 1);
  }
}

// The reactions are independent of each other: with logout and alarm unticked, the scan only
// writes the label.
TEST_F(ProtectorTest, OnlySetLabelTickedSetsTheLabelAndSendsNothing) {
  bot.controls.CheckBox12 = false;
  bot.controls.CheckBox13 = false;
  bot.controls.CheckBox14 = true;
  placeStranger(7, 3, 3);
  protector.whitelScan();
  EXPECT_EQ(bot.CurrentLabel, "backtohouse");
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(fake.sound.played.empty());
}

// The stranger is in range throughout, so each half shows one condition stopping the scan on its
// own: first the box, then the missing client.
TEST_F(ProtectorTest, NothingHappensWhileDisabledOrWithoutAClient) {
  placeStranger(7, 1, 1);
  bot.controls.CheckBox16 = false;
  protector.whitelScan();
  bot.controls.CheckBox16 = true;
  bot.link.ClientWindowHandle = NoClient;
  protector.whitelScan();
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(fake.sound.played.empty());
}

// A cancelled question yields no value, which is stored as an empty line rather than dropped.
// Removing without a selection changes nothing, and removing index 0 leaves that empty line
// behind.
TEST_F(ProtectorTest, WhiteListButtons) {
  dialogs.answers = {std::string("Rotworm"), std::nullopt};
  protector.Button1Click();
  protector.Button1Click(); // Cancel appends the empty answer
  ASSERT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(dialogs.questions[0].caption, "Name");
  EXPECT_EQ(dialogs.questions[0].prompt,
            "Type name of player/monster/npc to avoid when scanning for enemy players:");
  EXPECT_EQ(dialogs.questions[0].answer, "");
  EXPECT_EQ(bot.whitelist.lines(), (std::vector<std::string>{"Rotworm", ""}));

  protector.Button22Click(); // no selection
  EXPECT_EQ(bot.whitelist.count(), 2);
  bot.whitelist.select(0);
  protector.Button22Click();
  EXPECT_EQ(bot.whitelist.lines(), std::vector<std::string>{""});
}

} // namespace
} // namespace vandrel::fakes
