// The game-state queries: the player block behind its pointer, the own record, the attacked
// creature's record, the backpack and the container scan order.
#include "client/GameState.h"
#include "BotFixture.h"
#include "CaseTable.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;
using fakes::BotFixture;
using fakes::FakeClient;
using fakes::FakeItem;

// Position, id, hit points and mana come from the block behind the pointer, while the two maxima
// and the capacity have fixed cells of their own. Keeping the block's address between reads would
// break the second half of the test.
TEST(PlayerBlock, IsReadThroughThePointerAtEveryRead) {
  BotFixture f;
  f.client.setPlayer(32000, 31000, 7, 0x10000005, 150, 50);
  f.client.setU32(M::PlayerMaxHpAddress, 185);
  f.client.setU32(M::PlayerMaxMpAddress, 90);
  f.client.setU32(M::PlayerCapAddress, 400);
  auto& g = f.bot.game;
  EXPECT_EQ(std::tuple(g.ReadPlayerX(), g.ReadPlayerY(), g.ReadPlayerZ()),
            std::tuple(32000u, 31000u, 7u));
  EXPECT_EQ(g.ReadPlayerId(), 0x10000005u);
  EXPECT_EQ(std::tuple(g.ReadPlayerHp(), g.ReadPlayerMp()), std::tuple(150u, 50u));
  EXPECT_EQ(std::tuple(g.ReadPlayerMaxHp(), g.ReadPlayerMaxMp(), g.ReadPlayerCap()),
            std::tuple(185u, 90u, 400u));

  // The client moves the block: the very next read follows the pointer.
  constexpr std::uint32_t moved = 0x00610200;
  // Only the position is filled in at the new place, so only the position is checked after the
  // move. The old block keeps its values, and a reader with a remembered address would still
  // return 32000.
  f.client.setU32(moved, 100);
  f.client.setU32(moved - 4, 200);
  f.client.setU32(moved - 8, 6);
  f.client.setU32(M::PlayerPointerAddress, moved);
  EXPECT_EQ(std::tuple(g.ReadPlayerX(), g.ReadPlayerY(), g.ReadPlayerZ()),
            std::tuple(100u, 200u, 6u));
}

// ---- LookUpSelf ----------------------------------------------------------------------------

struct SelfCase {
  // Lists the records that carry the player's id, with the index and name the lookup must end
  // with.
  const char* name;
  std::vector<int> recordsWithPlayerId;
  std::int32_t expectedIndex; // SelfIndex starts at 42
  std::string expectedName;
};

// LookUpSelf has two results, the name it returns and the index it stores in the link, and each
// row checks both.
class LookUpSelfTest : public ::testing::TestWithParam<SelfCase> {};

TEST_P(LookUpSelfTest, LastMatchingRecordUpTo150Wins) {
  BotFixture f;
  constexpr std::uint32_t playerId = 0x10000123;
  f.client.setPlayer(100, 100, 7, playerId);
  // Every record carries some other id, so a match can only come from the listed ones.
  for (int i = 0; i <= 250; ++i)
    f.client.setCreature(i, {0x40000000u + static_cast<std::uint32_t>(i), "Rat"});
  // The name carries the record's number, so the returned name shows which record it was taken
  // from.
  for (const int i : GetParam().recordsWithPlayerId)
    f.client.setCreature(i, {playerId, "Knight" + std::to_string(i)});
  // 42 marks an untouched index. A lookup without a match must leave it alone and return the empty
  // name, so after a miss SelfIndex still points at whatever was found before.
  f.bot.link.SelfIndex = 42;

  EXPECT_EQ(f.bot.game.LookUpSelf(), GetParam().expectedName);
  EXPECT_EQ(f.bot.link.SelfIndex, GetParam().expectedIndex);
}

// The highest matching index wins whatever the order in the row: records 2, 7 and 5 give 7. The
// rows at 150 and 151 fix the end of the range, with 150 included, and a match at 200 does not
// displace the one at 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookUpSelfTest,
    ::testing::Values(SelfCase{"One", {3}, 3, "Knight3"}, SelfCase{"First", {0}, 0, "Knight0"},
                      SelfCase{"LastWins", {2, 7, 5}, 7, "Knight7"},
                      SelfCase{"Record150IsScanned", {150}, 150, "Knight150"},
                      SelfCase{"Record151IsNot", {151}, 42, ""},
                      SelfCase{"BeyondTheSelfRange", {12, 200}, 12, "Knight12"},
                      SelfCase{"NoneKeepsIndex", {}, 42, ""}),
    CaseName());

// ---- FindTargetIndex -----------------------------------------------------------------------

struct TargetCase {
  // The same kind of table as for the own record, but here the lowest match wins and the range
  // reaches 250.
  const char* name;
  std::uint32_t attacked; // value in the attacked-creature cell
  std::vector<int> recordsWithId;
  std::int32_t expectedIndex; // TargetIndex starts at 13
};

class FindTargetIndexTest : public ::testing::TestWithParam<TargetCase> {};

// Records are filled up to 251, one past the range, so the row for 251 has a real match that the
// scan must not see.
TEST_P(FindTargetIndexTest, TakesTheFirstRecordUpTo250) {
  BotFixture f;
  for (int i = 0; i <= 251; ++i)
    f.client.setCreature(i, {0x40000000u + static_cast<std::uint32_t>(i), "Rat"});
  for (const int i : GetParam().recordsWithId)
    f.client.setCreature(i, {GetParam().attacked, "Troll"});
  f.client.setU32(M::TargetIdAddress, GetParam().attacked);
  // 13 marks an untouched index; the function returns nothing, so a miss shows only by this value
  // staying.
  f.bot.target.TargetIndex = 13;

  f.bot.game.FindTargetIndex();
  EXPECT_EQ(f.bot.target.TargetIndex, GetParam().expectedIndex);
}

// Records 9, 5 and 20 give 5, the lowest index and not the first one listed. An attacked id of 0
// gets no special treatment: it matches the first record whose id is 0, here record 4, as all the
// others were given ids other than zero.
INSTANTIATE_TEST_SUITE_P(Cases, FindTargetIndexTest,
                         ::testing::Values(TargetCase{"FirstWins", 0x77, {9, 5, 20}, 5},
                                           TargetCase{"Record250IsScanned", 0x77, {250}, 250},
                                           TargetCase{"Record251IsNot", 0x77, {251}, 13},
                                           TargetCase{"NoneKeepsIndex", 0x77, {}, 13},
                                           TargetCase{
                                               "ZeroTakesFirstRecordWithIdZero", 0, {4, 8}, 4}),
                         CaseName());

TEST(FindTargetIndex, ReadsTheAttackedCellAgainForEveryRecord) {
  BotFixture f;
  f.bot.game.FindTargetIndex(); // nothing matches in an all-zero client but record 0
  EXPECT_EQ(f.bot.target.TargetIndex, 0);
  // Starts the count afresh, so the first lookup does not add to the total.
  f.fake.memory.readCalls = 0;
  f.client.setU32(M::TargetIdAddress, 0x99);
  f.bot.target.TargetIndex = 13;
  f.bot.game.FindTargetIndex();
  EXPECT_EQ(f.bot.target.TargetIndex, 13);
  // Without a match all 251 records, 0 to 250, are visited, and each costs two reads: the
  // attacked-creature cell and the record's own id. Reading the cell once before the loop would
  // give 252.
  EXPECT_EQ(f.fake.memory.readCalls, 2 * 251);
}

// ---- FindBackpack --------------------------------------------------------------------------

struct BackpackCase {
  // Names the containers that differ from the default, in any order, and the index to be found.
  const char* name;
  std::vector<std::pair<int, std::string>> containers;
  int expected;
};

class FindBackpackTest : public ::testing::TestWithParam<BackpackCase> {};

// All containers first get a name that matches neither word, so only the row's own entries can be
// found.
TEST_P(FindBackpackTest, FirstContainerNamedBackpackOrBag) {
  BotFixture f;
  for (int c = 0; c < M::ContainerCount; ++c)
    f.client.setContainer(c, "Dead Rat", 8, {{3031, 5}});
  for (const auto& [c, name] : GetParam().containers)
    f.client.setContainer(c, name, 20, {{3031, 5}});
  EXPECT_EQ(f.bot.game.FindBackpack(), GetParam().expected);
}

// The words are matched anywhere in the name and with their capital letter, so "bag" and "old
// backpack" are not found. The result 0 has two meanings, container 0 or no match, and the caller
// cannot tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBackpackTest,
    ::testing::Values(BackpackCase{"GreenBackpack", {{1, "Green Backpack"}}, 1},
                      BackpackCase{"RedBag", {{2, "Red Bag"}}, 2},
                      BackpackCase{"FirstOfSeveral", {{6, "Bag"}, {3, "Backpack"}}, 3},
                      BackpackCase{"LastContainer", {{10, "Brown Bag"}}, 10},
                      BackpackCase{"LowerCaseBag", {{4, "bag"}}, 0},
                      BackpackCase{"LowerCaseBackpack", {{4, "old backpack"}}, 0},
                      BackpackCase{"NoneGivesZero", {}, 0}),
    CaseName());

// closeContainer clears the counts, and the name stays readable. Since the search goes by the name
// alone, a closed backpack can still be returned.
TEST(FindBackpack, DoesNotAskWhetherTheContainerIsOpen) {
  BotFixture f;
  f.client.setContainer(0, "Dead Rat", 8, {{3031, 5}});
  f.client.setContainer(1, "Camouflage Backpack", 20, {});
  f.client.closeContainer(1);
  EXPECT_EQ(f.bot.game.FindBackpack(), 1);
}

// ---- ScanOpenContainers --------------------------------------------------------------------

using Visit = std::tuple<int, int, std::uint32_t, std::uint32_t>;

// Records each visit as container, slot, item id and count, and always asks for the next slot, so
// the list shows the full order in which the scan moves.
std::vector<Visit> Scan(BotFixture& f, ClosedContainerRule rule) {
  std::vector<Visit> visits;
  f.bot.game.ScanOpenContainers(rule, [&](int c, int k, std::uint32_t id, std::uint32_t n) {
    visits.emplace_back(c, k, id, n);
    return ScanNext::NextSlot;
  });
  return visits;
}

TEST(ScanOpenContainers, AClosedContainerEndsTheScanOrIsPassedOver) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{1, 10}, {2, 20}});
  f.client.setContainer(1, "Bag", 8, {{3, 30}});
  f.client.setContainer(2, "Bag", 8, {{4, 40}});
  f.client.closeContainer(2);
  f.client.setContainer(3, "Bag", 8, {{5, 50}});

  // Container 2 is closed and container 3 open. EndScan stops at 2 and never reaches the item in
  // 3; PassOver goes on and adds that visit last.
  EXPECT_EQ(Scan(f, ClosedContainerRule::EndScan),
            (std::vector<Visit>{{0, 0, 1, 10}, {0, 1, 2, 20}, {1, 0, 3, 30}}));
  EXPECT_EQ(Scan(f, ClosedContainerRule::PassOver),
            (std::vector<Visit>{{0, 0, 1, 10}, {0, 1, 2, 20}, {1, 0, 3, 30}, {3, 0, 5, 50}}));
}

// A container counts as open only while volume and item count both lie in 1..40.
struct SanityCase {
  // Gives container 1 a pair of raw counts and says whether the scan must take it as open.
  const char* name;
  std::uint32_t volume;
  std::uint32_t itemCount;
  bool open;
};

class ContainerSanityTest : public ::testing::TestWithParam<SanityCase> {};

// Container 1 stands between two open ones. As the rule is EndScan, container 2 is reached exactly
// when container 1 counts as open, so both checks share one expectation.
TEST_P(ContainerSanityTest, OutOfRangeCountsEndTheScan) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{1, 1}});
  const std::uint32_t r = M::ContainerRecordAddress(1);
  f.client.setU32(r + M::ContainerVolumeOffset, GetParam().volume);
  f.client.setU32(r + M::ContainerItemCountOffset, GetParam().itemCount);
  for (int k = 0; k < 45; ++k)
    f.client.setU32(M::ContainerSlotAddress(1, k), 7);
  // Must come after the loop above. The slots written there run past the end of record 1: slot 36
  // begins at 60 + 36 * 12 = 492, the start of record 2, and slot 40 falls on its volume.
  f.client.setContainer(2, "Bag", 8, {{9, 1}});

  const auto visits = Scan(f, ClosedContainerRule::EndScan);
  const auto reached = [&](int c) {
    return std::any_of(visits.begin(), visits.end(),
                       [&](const Visit& v) { return std::get<0>(v) == c; });
  };
  EXPECT_TRUE(reached(0));
  EXPECT_EQ(reached(1), GetParam().open);
  EXPECT_EQ(reached(2), GetParam().open);
  // The predicate is checked with the same pair, so the scan and the direct question cannot drift
  // apart.
  EXPECT_EQ(GameState::IsOpenContainer(GetParam().volume, GetParam().itemCount), GetParam().open);
}

// The limits are inclusive at both ends: 1 and 40 pass, 0 and 41 fail. An open but empty
// container, with volume 20 and no items, counts as closed and so ends an EndScan.
INSTANTIATE_TEST_SUITE_P(Cases, ContainerSanityTest,
                         ::testing::Values(SanityCase{"ItemCount41", 40, 41, false},
                                           SanityCase{"Volume41", 41, 3, false},
                                           SanityCase{"Both40", 40, 40, true},
                                           SanityCase{"OneOfOne", 1, 1, true},
                                           SanityCase{"Volume0", 0, 3, false},
                                           SanityCase{"Empty", 20, 0, false},
                                           SanityCase{"Garbage", 0xFFFFFFFF, 0xFFFFFFFF, false}),
                         CaseName());

TEST(ScanOpenContainers, NextContainerLeavesTheRestOfTheContainer) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{1, 1}, {2, 1}, {3, 1}});
  f.client.setContainer(1, "Bag", 8, {{4, 1}, {5, 1}});
  std::vector<Visit> visits;
  f.bot.game.ScanOpenContainers(ClosedContainerRule::EndScan,
                                [&](int c, int k, std::uint32_t id, std::uint32_t n) {
                                  // The visit is noted before the answer is given, so the slot
                                  // that asks to leave is itself in the list.
                                  visits.emplace_back(c, k, id, n);
                                  // Leaving at id 2 skips id 3 in the same container. The scan
                                  // goes on at slot 0 of the next one, so its two items are both
                                  // visited.
                                  return id == 2 ? ScanNext::NextContainer : ScanNext::NextSlot;
                                });
  EXPECT_EQ(visits, (std::vector<Visit>{{0, 0, 1, 1}, {0, 1, 2, 1}, {1, 0, 4, 1}, {1, 1, 5, 1}}));
}

// The client holds a player, a matching record and open containers, so the empty results come from
// the missing handle and not from empty memory.
TEST(GameState, NoClientSeesNothing) {
  BotFixture f;
  f.client.setPlayer(1, 2, 3, 0x10000001);
  f.client.setCreature(5, {0x10000001, "Knight"});
  f.client.setContainer(0, "Backpack", 20, {{1, 1}});
  f.client.setContainer(4, "Backpack", 20, {{1, 1}});
  f.bot.link.ClientWindowHandle = NoClient;
  EXPECT_EQ(f.bot.game.ReadPlayerX(), 0u);
  EXPECT_EQ(f.bot.game.LookUpSelf(), "");
  EXPECT_EQ(f.bot.game.FindBackpack(), 0);
  EXPECT_TRUE(Scan(f, ClosedContainerRule::PassOver).empty());
  // Every query has to stop before the memory is touched, the container scan included.
  EXPECT_EQ(f.fake.memory.readCalls, 0);
}

} // namespace
} // namespace vandrel
