/*
 * Runs single looter passes over fake containers and compares the move frames they send, byte for
 * byte and in order. A pass takes the loot list line by line and looks for each id in the open
 * containers that are not the player's own, sending one move per stack to the first own container.
 * The fake containers do not change when a move is sent, so the expected cell numbers are those
 * the test set up. The remaining tests cover the interval, the checks that stop a pass, and the
 * list buttons.
 */
#include "cavebot/Looter.h"
#include "CavebotFixture.h"
#include "bot/Errors.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using fakes::CavebotFixture;
using Frame = std::vector<std::uint8_t>;

// The 15-byte move message: from cell s of container c into the first cell of container d.
Frame MoveFrame(int c, int s, int d, std::uint32_t id, std::uint32_t count) {
  // The cell number goes into the frame twice. The id is split low byte first, 2148 becoming 64 08
  // in hexadecimal, and the count has a single byte. The vector holds 17 bytes because the two
  // length bytes are not part of the 15.
  const auto sc = static_cast<std::uint8_t>(s);
  return {15,
          0,
          0x78,
          0xFF,
          0xFF,
          static_cast<std::uint8_t>(0x40 + c),
          0,
          sc,
          static_cast<std::uint8_t>(id),
          static_cast<std::uint8_t>(id >> 8),
          sc,
          0xFF,
          0xFF,
          static_cast<std::uint8_t>(0x40 + d),
          0,
          0,
          static_cast<std::uint8_t>(count)};
}

struct LooterTest : CavebotFixture, ::testing::Test {
  Looter looter{bot};

  LooterTest() {
    bot.controls.CheckBox4 = true;
    // The backpack holds a listed id itself, so an exact frame comparison also shows that the
    // player's own items stay where they are.
    client.setContainer(0, "Backpack", 20, {{2148, 3}});
  }
};

TEST_F(LooterTest, EveryListedStackOfAForeignContainerIsMovedWhole) {
  bot.lootids.setLines({"2148", "3031"});
  client.setContainer(1, "Dead Rotworm", 8,
                      {{2148, 7}, {3976, 2}, {2148, 100}, {3031, 1}, {2148, 1}});
  looter.TLooterTimer();
  // The list decides the order, not the cells: all stacks of 2148 from cells 0, 2 and 4 go first,
  // then 3031 from cell 3.
  EXPECT_EQ(frames(),
            (std::vector<Frame>{MoveFrame(1, 0, 0, 2148, 7), MoveFrame(1, 2, 0, 2148, 100),
                                MoveFrame(1, 4, 0, 2148, 1), MoveFrame(1, 3, 0, 3031, 1)}));
}

// The word may stand anywhere in the name, as in Green Backpack, but its case counts: a container
// named bag is foreign and gets looted.
TEST_F(LooterTest, OwnContainersAreKnownByBackpackOrBagWithTheirCase) {
  const std::pair<std::string, bool> cases[] = {
      {"Backpack", false}, {"Green Backpack", false}, {"Bag", false},     {"Red Bag", false},
      {"bag", true},       {"backpack", true},        {"Dead Rat", true}, {"", true},
  };
  bot.lootids.setLines({"2148"});
  for (const auto& [name, looted] : cases) {
    // The frames add up over ticks, so they are cleared to count only those for this name.
    fake.packets.frames.clear();
    client.setContainer(1, name, 8, {{2148, 5}});
    looter.TLooterTimer();
    EXPECT_EQ(frames().size(), looted ? 1u : 0u) << name;
  }
}

TEST_F(LooterTest, LootGoesToTheFirstOwnContainer) {
  // Container 0 is foreign here, so the target has to be found by name. Container 2 wins over
  // container 4 by its lower number, although it is empty.
  client.setContainer(0, "Dead Dragon", 10, {{2148, 9}});
  client.setContainer(2, "Brown Bag", 8, {});
  client.setContainer(4, "Backpack", 20, {{2148, 3}});
  bot.lootids.setLines({"2148"});
  looter.TLooterTimer();
  EXPECT_EQ(frames(), (std::vector<Frame>{MoveFrame(0, 0, 2, 2148, 9)}));
}

// The fallback can make source and target the same container: both moves go from container 0 to
// container 0.
TEST_F(LooterTest, WithoutAnOwnContainerLootGoesToContainerZero) {
  client.setContainer(0, "Dead Dragon", 10, {{3031, 9}, {3031, 4}});
  bot.lootids.setLines({"3031"});
  looter.TLooterTimer();
  EXPECT_EQ(frames(),
            (std::vector<Frame>{MoveFrame(0, 0, 0, 3031, 9), MoveFrame(0, 1, 0, 3031, 4)}));
}

TEST_F(LooterTest, ContainersThatAreNotOpenArePassedOver) {
  bot.lootids.setLines({"2148"});
  client.setContainer(1, "Dead Rat", 0, {{2148, 1}});  // volume 0
  client.setContainer(2, "Dead Rat", 41, {{2148, 1}}); // volume above 40
  client.setContainer(3, "Dead Rat", 8, {});           // nothing in it
  client.setContainer(5, "Dead Rat", 8, {{2148, 2}});  // after the gaps: still looted
  looter.TLooterTimer();
  EXPECT_EQ(frames(), (std::vector<Frame>{MoveFrame(5, 0, 0, 2148, 2)}));
}

// Lines are converted when their turn comes, not all beforehand: the move for 2148 is already sent
// when abc throws, and 3031 is not reached.
TEST_F(LooterTest, ABadLineEndsThePassThereWithTheConversionError) {
  client.setContainer(1, "Dead Rat", 8, {{2148, 4}, {3031, 2}});
  bot.lootids.setLines({"2148", "abc", "3031"});
  try {
    looter.TLooterTimer();
    FAIL() << "no conversion error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "\"abc\" is an invalid integer");
  }
  EXPECT_EQ(frames(), (std::vector<Frame>{MoveFrame(1, 0, 0, 2148, 4)}));
}

TEST_F(LooterTest, TheIntervalIsRandomisedFirstThenClientAndSwitchAreChecked) {
  client.setContainer(1, "Dead Rat", 8, {{2148, 4}});
  // The line abc works as a tripwire: a pass that got to the list would throw, so the first two
  // ticks returning quietly shows that they stopped earlier.
  bot.lootids.setLines({"2148", "abc"});
  fake.random.next = {1234, 5, 1999};
  bot.link.ClientWindowHandle = NoClient;
  const int readsBefore = fake.memory.readCalls;
  looter.TLooterTimer();
  EXPECT_EQ(bot.timers.TLooter.interval(), 2234);
  // With no client the tick returns before reading any memory.
  EXPECT_EQ(fake.memory.readCalls, readsBefore);
  bot.link.ClientWindowHandle = fakes::FakeClient::Window;
  bot.controls.CheckBox4 = false;
  looter.TLooterTimer();
  EXPECT_EQ(bot.timers.TLooter.interval(), 1005);
  EXPECT_TRUE(frames().empty());
  bot.controls.CheckBox4 = true;
  EXPECT_THROW(looter.TLooterTimer(), ConversionError);
  // The interval is 1000 plus the random number, here 1999, and it is in place although the pass
  // threw.
  EXPECT_EQ(bot.timers.TLooter.interval(), 2999);
}

TEST_F(LooterTest, LootListButtons) {
  // Without an answer the offered 2148 is added. The button takes gold without checking that it is
  // a number; the conversion happens only in a pass.
  dialogs.answers = {std::nullopt, "gold"};
  looter.Button7Click();
  looter.Button7Click();
  EXPECT_EQ(bot.lootids.lines(), (std::vector<std::string>{"2148", "gold"}));
  EXPECT_EQ(dialogs.questions[0].caption, "ID");
  EXPECT_EQ(dialogs.questions[0].prompt, "Please type ID");
  EXPECT_EQ(dialogs.questions[0].answer, "2148");
  // With no row selected the button removes nothing.
  looter.Button21Click();
  EXPECT_EQ(bot.lootids.count(), 2);
  bot.lootids.select(1);
  looter.Button21Click();
  EXPECT_EQ(bot.lootids.lines(), (std::vector<std::string>{"2148"}));
}

} // namespace
} // namespace vandrel
