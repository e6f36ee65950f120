/*
 * Checks the refilling of the ammunition, ring and left-hand slots from open containers. On each
 * tick a ticked watch looks at its slot cell, and if the slot is empty it reads the item id from
 * its edit field and moves one stack from each of the character's own containers. The container
 * search ends at the first closed record. The same tick also draws a new random interval for the
 * timer.
 */
#include "features/Restacker.h"
#include "FeatureFixture.h"
#include "bot/Errors.h"

namespace vandrel::fakes {
namespace {
namespace M = ClientMemoryMap;

constexpr std::uint32_t Arrow = 2543;

struct RestackerTest : FeatureFixture {
  Restacker restacker{bot};
};

// The source is container 0x40, slot 4, with item EF 09 = 2543 and the slot repeated. The
// destination is inventory slot 0x0A, and the last byte moves the whole stack, 0x21 = 33.
TEST_F(RestackerTest, AnEmptyArrowSlotIsFilledFromTheBackpack) {
  bot.controls.CheckBox15 = true;
  client.setContainer(0, "Backpack", 20, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {Arrow, 33}});
  restacker.restackerTimer();
  EXPECT_EQ(messages(),
            (std::vector<std::vector<std::uint8_t>>{{0x78, 0xFF, 0xFF, 0x40, 0x00, 0x04, 0xEF, 0x09,
                                                     0x04, 0xFF, 0xFF, 0x0A, 0x00, 0x00, 0x21}}));
}

// Containers 1 and 2 are skipped but do not end the search, so container 3 still supplies its
// stack. Container 0 gives only the first of its two. The closed record 4 ends the search, so the
// arrows in container 5 are not reached.
TEST_F(RestackerTest, OneStackFromEachOwnContainerUntilAClosedOne) {
  bot.controls.CheckBox15 = true;
  client.setContainer(0, "Backpack", 20, {{Arrow, 10}, {Arrow, 20}});
  client.setContainer(1, "Depot Chest", 20, {{Arrow, 5}}); // not the character's
  client.setContainer(2, "backpack", 20, {{Arrow, 5}});    // the test is case-sensitive
  client.setContainer(3, "Green Bag", 8, {{7, 1}, {Arrow, 40}});
  client.closeContainer(4);
  // Gives the closed record an accepted name, so that only its being closed can end the search.
  client.setText(M::ContainerRecordAddress(4) + M::ContainerNameOffset, "Backpack");
  client.setContainer(5, "Bag", 8, {{Arrow, 3}});
  restacker.restackerTimer();
  const auto m = messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(U16At(m[0], 3), 0x40u);
  EXPECT_EQ(m[0][14], 10);
  EXPECT_EQ(U16At(m[1], 3), 0x43u);
  EXPECT_EQ(m[1][5], 1);
  EXPECT_EQ(m[1][14], 40);
}

// Container 1 holds arrows in both ticks, so the absence of frames shows that the search ended at
// record 0 instead of skipping it. Volumes 0 and 41 both count as closed.
TEST_F(RestackerTest, AClosedFirstBackpackEndsTheSearch) {
  bot.controls.CheckBox15 = true;
  client.setContainer(0, "Backpack", 0, {{Arrow, 10}}); // volume 0: a closed record
  client.setContainer(1, "Bag", 8, {{Arrow, 3}});
  restacker.restackerTimer();
  client.setContainer(0, "Backpack", 41, {{Arrow, 10}}); // beyond the sanity limit
  restacker.restackerTimer();
  EXPECT_TRUE(frames().empty());
}

// CheckBox15 goes with inventory slot 10, CheckBox17 with the ring slot 9 and CheckBox19 with the
// left-hand slot 6. All three items lie in the backpack, so only the slot cells decide which
// watches act.
TEST_F(RestackerTest, EachWatchUsesItsSlotCellItemFieldAndSlotNumber) {
  bot.controls.CheckBox15 = true;
  bot.controls.CheckBox17 = true;
  bot.controls.CheckBox19 = true;
  client.setContainer(0, "Backpack", 20, {{Arrow, 10}, {2124, 1}, {1294, 1}});
  client.setU32(M::RingSlotAddress, 2124); // a ring is worn
  restacker.restackerTimer();
  auto m = messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(U16At(m[0], 6), Arrow);
  EXPECT_EQ(m[0][11], 10);
  EXPECT_EQ(U16At(m[1], 6), 1294u);
  EXPECT_EQ(m[1][11], 6);

  // The occupied and empty slots are swapped: now only the ring watch may act.
  clearSent();
  client.setU32(M::RingSlotAddress, 0);
  client.setU32(M::AmmoSlotAddress, Arrow);
  client.setU32(M::LeftHandSlotAddress, 1294);
  restacker.restackerTimer();
  m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(U16At(m[0], 6), 2124u);
  EXPECT_EQ(m[0][11], 9);
}

// The interval is 2000 ms plus the random number: 0 gives 2000, 6999 gives 8999 and 1234 gives
// 3234. No watch is ticked, so the draw does not depend on any work being done.
TEST_F(RestackerTest, IntervalIsRandomisedEveryTickEvenWithNothingWatched) {
  fake.random.next = {0, 6999, 1234};
  std::vector<int> intervals;
  for (int i = 0; i < 3; ++i) {
    restacker.restackerTimer();
    intervals.push_back(bot.timers.restacker.interval());
  }
  EXPECT_EQ(intervals, (std::vector<int>{2000, 8999, 3234}));
}

// Bad text in Edit3 is harmless while the ammunition slot is full, and the left-hand watch moves
// its item. Once the slot is empty the text is converted and the exception leaves the tick before
// the left-hand watch, whose slot is still empty.
TEST_F(RestackerTest, AnItemFieldIsReadOnlyWhenItsWatchActsAndABadOneStopsTheTick) {
  bot.controls.Edit3 = "arrows";
  bot.controls.CheckBox15 = true;
  bot.controls.CheckBox19 = true;
  client.setContainer(0, "Backpack", 20, {{1294, 1}});
  client.setU32(M::AmmoSlotAddress, Arrow);
  restacker.restackerTimer(); // the ammunition slot is full: Edit3 is not read
  EXPECT_EQ(messages().size(), 1u);

  clearSent();
  client.setU32(M::AmmoSlotAddress, 0);
  EXPECT_THROW(restacker.restackerTimer(), ConversionError);
  EXPECT_TRUE(frames().empty()); // the left-hand watch did not run
}

} // namespace
} // namespace vandrel::fakes
