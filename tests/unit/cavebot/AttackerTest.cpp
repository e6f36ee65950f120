/*
 * Runs single attack ticks against creature records placed in the fake client and checks which
 * record becomes the victim. A choice shows in three places: the bot's own target, the target id
 * in client memory and the attack frame that is sent. The tests call the tick directly and play
 * the random numbers and the clock's part themselves. A tick does nothing while a victim is held,
 * so tests that loop over cases clear the target before each one. The last test covers the name
 * list, the range caption and the button that drops a target.
 */
#include "cavebot/Attacker.h"
#include "CavebotFixture.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::CavebotFixture;
using fakes::FakeCreature;

constexpr std::uint32_t PX = 32000, PY = 32000, PZ = 7;

// Sets up a state in which a Rotworm nearby is attacked, so a test for a refusal only has to spoil
// one condition.
struct AttackerTest : CavebotFixture, ::testing::Test {
  Attacker attacker{bot};

  AttackerTest() {
    client.setPlayer(PX, PY, PZ);
    bot.controls.CheckBox3 = true;
    bot.monlist.setLines({"Rotworm"});
  }
  // The signed offsets are added as unsigned and wrap as intended: -3 turns 32000 into 31997.
  static FakeCreature Rotworm(std::uint32_t id, std::int32_t dx, std::int32_t dy) {
    return {id, "Rotworm", PX + static_cast<std::uint32_t>(dx), PY + static_cast<std::uint32_t>(dy),
            PZ};
  }
  std::vector<std::vector<std::uint8_t>> attackFrames() const {
    std::vector<std::vector<std::uint8_t>> out;
    // The first two bytes of a frame are its length, so the opcode stands at index 2.
    for (auto& f : frames())
      if (f[2] == 0xA1) out.push_back(f);
    return out;
  }
};

// Record 7 stands one square away and record 3 three squares, yet record 3 wins because the order
// of the records decides. Record 2 comes earlier still but its name is not listed.
TEST_F(AttackerTest, TheFirstQualifyingRecordIsTheVictimNotTheNearest) {
  client.setCreature(2, {0x40000002, "Dragon", PX + 1, PY, PZ}); // not listed
  client.setCreature(3, Rotworm(0x40000003, 3, -3));
  client.setCreature(7, Rotworm(0x40000007, 0, 1));
  attacker.AtackerTimer();
  EXPECT_TRUE(bot.target.TargetActive);
  EXPECT_EQ(bot.target.TargetIndex, 3);
  EXPECT_EQ(bot.target.TargetId, 0x40000003u);
  EXPECT_EQ(client.u32(M::TargetIdAddress), 0x40000003u);
  ASSERT_EQ(attackFrames().size(), 1u);
  // Length 5 covers the opcode and the four id bytes. The id goes low byte first, so 0x40000003 is
  // sent as 03 00 00 40.
  EXPECT_EQ(attackFrames()[0], (std::vector<std::uint8_t>{5, 0, 0xA1, 0x03, 0, 0, 0x40}));
}

// Each axis is compared on its own and the position itself is out of range: position 5 takes 4,-4
// but not 5,0. Position 2 leaves the eight squares around the player and the player's own.
TEST_F(AttackerTest, TheRangeIsASquareBelowTheTrackBarPosition) {
  struct Case {
    int position, dx, dy;
    bool chosen;
  };
  const Case cases[] = {
      {5, 4, -4, true},  {5, -4, 4, true}, {5, 5, 0, false},  {5, -5, 0, false}, {5, 0, 5, false},
      {5, 0, -5, false}, {2, 1, 1, true},  {2, -1, -1, true}, {2, 0, 0, true},   {2, 2, 0, false},
      {2, 0, -2, false}, {8, 7, -7, true}, {8, -8, 0, false},
  };
  for (const auto& c : cases) {
    // A victim left over from the previous case would stop the tick before it looked at the range.
    bot.ClearTarget();
    bot.controls.sqmrange = c.position;
    client.setCreature(0, Rotworm(9, c.dx, c.dy));
    attacker.AtackerTimer();
    EXPECT_EQ(bot.target.TargetActive, c.chosen)
        << "position " << c.position << " at " << c.dx << "," << c.dy;
  }
}

TEST_F(AttackerTest, DifferencesAreTakenWithoutWrapping) {
  client.setPlayer(2, 2, PZ);
  // A subtraction that wraps would give 2 - 0xFFFFFFFF = 3, a distance in range. The true
  // difference is 4294967293.
  client.setCreature(0, {9, "Rotworm", 0xFFFFFFFF, 2, PZ}); // "-1", far away as unsigned
  attacker.AtackerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
}

TEST_F(AttackerTest, NamesMatchWholeAndCaseInsensitivelyForAsciiLettersOnly) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"rotworm", "Rotworm", true},
      {"ROTWORM", "Rotworm", true},
      {"Rot", "Rotworm", false},
      {"Rotworm ", "Rotworm", false},
      {" Rotworm", "Rotworm", false},
      {"Rotworm", "Rotworm Queen", false},
      {"\xC4pfel", "\xE4pfel", false},
      {"\xC4pfel", "\xC4PFEL", true},
      {"", "", true},
  };
  for (const auto& [line, name, matches] : cases) {
    bot.ClearTarget();
    // The tested line is the second one, so a match also shows that the search goes past the
    // first.
    bot.monlist.setLines({"Dragon", line});
    client.setCreature(0, {9, name, PX, PY + 1, PZ});
    attacker.AtackerTimer();
    EXPECT_EQ(bot.target.TargetActive, matches) << "'" << line << "' vs '" << name << "'";
  }
}

TEST_F(AttackerTest, DeadInvisibleAndOtherFloorCreaturesArePassedOver) {
  FakeCreature dead = Rotworm(1, 1, 0);
  dead.health = 0;
  FakeCreature hidden = Rotworm(2, 1, 0);
  hidden.visible = 0;
  FakeCreature odd = Rotworm(3, 1, 0);
  // The value 2 is passed over as well, so the flag is not simply tested for being non-zero.
  odd.visible = 2;
  FakeCreature above = Rotworm(4, 0, 0);
  above.z = PZ - 1;
  client.setCreature(0, dead);
  client.setCreature(1, hidden);
  client.setCreature(2, odd);
  client.setCreature(3, above);
  attacker.AtackerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
  // Record 250 lies far beyond the filled ones, so the search must not end at the first unusable
  // or unused record.
  client.setCreature(250, Rotworm(5, 2, 2));
  attacker.AtackerTimer();
  EXPECT_EQ(bot.target.TargetIndex, 250);
}

// Each guard is lifted before the next is set, so one at a time stops the tick. The interval still
// changes on every one of these ticks, which shows that it is set before the guards are looked at.
TEST_F(AttackerTest, TheIntervalIsRandomisedFirstThenTheGuardsStopTheTick) {
  client.setCreature(0, Rotworm(9, 1, 1));
  auto tickWith = [&](int random) {
    fake.random.next = {random};
    attacker.AtackerTimer();
    EXPECT_EQ(bot.timers.Atacker.interval(), 1000 + random);
  };
  client.setU32(M::TargetIdAddress, 1234); // attacking by hand
  tickWith(1999);
  client.setU32(M::TargetIdAddress, 0);
  bot.target.TargetActive = true;
  tickWith(0);
  bot.target.TargetActive = false;
  bot.controls.CheckBox3 = false;
  tickWith(700);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(bot.target.TargetId, 0u);
  bot.controls.CheckBox3 = true;
  bot.monlist.clear();
  tickWith(1);
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_TRUE(frames().empty());
}

TEST_F(AttackerTest, NoClientChoosesNobody) {
  bot.link.ClientWindowHandle = NoClient;
  bot.monlist.setLines({""}); // an empty name would match the empty reads
  attacker.AtackerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
}

TEST_F(AttackerTest, MonsterListButtonsRangeCaptionAndUnstuck) {
  bot.monlist.clear();
  // Without an answer the offered text is added, so the first click gives Rotworm. The trailing
  // blank and the empty answer are added as they are.
  dialogs.answers = {std::nullopt, "Cave Rat ", ""};
  attacker.Button4Click();
  attacker.Button4Click();
  attacker.Button4Click();
  EXPECT_EQ(bot.monlist.lines(), (std::vector<std::string>{"Rotworm", "Cave Rat ", ""}));
  EXPECT_EQ(dialogs.questions[0].caption, "Add");
  EXPECT_EQ(dialogs.questions[0].prompt, "Type the name of monster");
  EXPECT_EQ(dialogs.questions[0].answer, "Rotworm");
  attacker.Button6Click();
  EXPECT_EQ(bot.monlist.count(), 3);
  bot.monlist.select(0);
  attacker.Button6Click();
  EXPECT_EQ(bot.monlist.lines(), (std::vector<std::string>{"Cave Rat ", ""}));

  bot.controls.sqmrange = 3;
  attacker.sqmrangeChange();
  EXPECT_EQ(bot.controls.Label16.get(), "SQM range: 3");

  client.setU32(M::TargetIdAddress, 55);
  bot.target = {true, 55, 4, 1, 2};
  attacker.Button2Click();
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(bot.target.TargetId, 0u);
  EXPECT_EQ(client.u32(M::TargetIdAddress), 0u);
  // The only write in the timeline is the button's own: the test's setU32 goes straight to the
  // fake memory and is not recorded.
  EXPECT_EQ(timeline.only({"write"}), (std::vector<std::string>{"write 5C681C=0/4"}));
}

} // namespace
} // namespace vandrel
