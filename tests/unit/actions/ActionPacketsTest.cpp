// The game messages byte for byte, and which container slots the item actions reach.
#include "actions/ActionPackets.h"
#include "../client/CaseTable.h"
#include "BotFixture.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;
using fakes::BotFixture;
using fakes::FakeItem;

// The frames sent, each as hex without its two length bytes (the wire message itself).
std::vector<std::string> Messages(const BotFixture& f) {
  std::vector<std::string> out;
  for (const auto& frame : f.frames()) {
    // The length is little-endian and leaves out its own two bytes: "05 00" stands before a
    // message of 5 bytes. EXPECT lets the loop go on, so the message itself is still compared.
    EXPECT_EQ(frame[0] + 256u * frame[1], frame.size() - 2) << "length bytes";
    out.push_back(Hex(std::vector<std::uint8_t>(frame.begin() + 2, frame.end())));
  }
  return out;
}

// One row of the table: an optional setUp prepares the client's memory, act makes the call, and
// expected lists all messages in order, so an extra message fails the case as much as a wrong one.
struct MessageCase {
  const char* name;
  std::function<void(BotFixture&)> setUp;
  std::function<void(ActionPackets&)> act;
  std::vector<std::string> expected;
};

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, SendsExactlyTheseMessages) {
  BotFixture f;
  // Rows without a setUp pass nullptr, which makes an empty std::function; calling it would throw.
  if (GetParam().setUp) GetParam().setUp(f);
  GetParam().act(f.bot.actions);
  EXPECT_EQ(Messages(f), GetParam().expected);
}

// A backpack at container 0 without the item, then the given container holding it.
std::function<void(BotFixture&)> ItemAt(int container, int slot, std::uint32_t id,
                                        std::uint32_t count = 1) {
  // Captures by value because the returned function runs later, when the test body calls it, after
  // ItemAt's parameters are gone.
  return [=](BotFixture& f) {
    // Container 0 must be open even when the item lies in another one, because a closed container
    // ends most item searches before they reach the next.
    f.client.setContainer(0, "Backpack", 20, {{3031, 7}, {3031, 9}});
    if (container == 0) {
      f.client.setContainer(0, "Backpack", 20,
                            std::vector<FakeItem>(static_cast<std::size_t>(slot), {3031, 7}));
    } else {
      f.client.setContainer(container, "Bag", 8,
                            std::vector<FakeItem>(static_cast<std::size_t>(slot), {3031, 7}));
    }
    // The container was set up with exactly `slot` filler items, so slots 0 to slot - 1 are taken
    // and the item goes into the next one by direct memory writes.
    const std::uint32_t at = M::ContainerSlotAddress(container, slot);
    f.client.setU32(at + M::ItemIdOffset, id);
    f.client.setU32(at + M::ItemCountOffset, count);
    // Raises the count to take in the item just written: for slot 3 there are three fillers and
    // the count becomes 4. Without this the item would lie beyond the container's stated end.
    f.client.setU32(M::ContainerRecordAddress(container) + M::ContainerItemCountOffset,
                    static_cast<std::uint32_t>(slot + 1));
  };
}

// Numbers go out low byte first: 2006 is 0x07D6, sent as D6 07. A container is written as 0x40
// plus its index and a worn slot as its bare number, so MoveToContainer from 2 to 0 has 42 and 40,
// while MoveSlot from 9 to 6 has 09 and 06. UseItemById ends with slot and container (03 01),
// whereas UseItemByIdAndCount has the count last (64 for 100). A move count keeps its low byte
// only: 300 is 0x012C and goes out as 2C.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MessageTest,
    ::testing::Values(
        MessageCase{"AttackCreature",
                    nullptr,
                    [](ActionPackets& a) { a.AttackCreature(0x10000001); },
                    {"A1 01 00 00 10"}},
        MessageCase{"SayHi", nullptr, [](ActionPackets& a) { a.Say("hi"); }, {"96 01 02 00 68 69"}},
        MessageCase{"SayEmpty", nullptr, [](ActionPackets& a) { a.Say(""); }, {"96 01 00 00"}},
        MessageCase{"UseItemByIdContainer1Slot3",
                    ItemAt(1, 3, 2006),
                    [](ActionPackets& a) { a.UseItemById(2006); },
                    {"82 FF FF 41 00 03 D6 07 03 01"}},
        MessageCase{"UseItemByIdAndCountLastByteIsCount",
                    ItemAt(1, 0, 2148, 100),
                    [](ActionPackets& a) { a.UseItemByIdAndCount(2148, 100); },
                    {"82 FF FF 41 00 00 64 08 00 64"}},
        MessageCase{"UseWith",
                    ItemAt(0, 1, 2006),
                    [](ActionPackets& a) { a.UseWith(2006, 100, 200, 7); },
                    {"83 FF FF 40 00 01 D6 07 01 64 00 C8 00 07 63 00 01"}},
        MessageCase{"UseRopeAtThePlayer",
                    [](BotFixture& f) {
                      ItemAt(0, 2, RopeItemId)(f);
                      // UseRope takes only the id 386 (82 01), so the target square must come from
                      // the player's position: 32000 is 00 7D, 31000 is 18 79, then 07.
                      f.client.setPlayer(32000, 31000, 7);
                    },
                    [](ActionPackets& a) { a.UseRope(386); },
                    {"83 FF FF 40 00 02 48 08 02 00 7D 18 79 07 82 01 00"}},
        MessageCase{"UseMapItem",
                    nullptr,
                    [](ActionPackets& a) { a.UseMapItem(0x1234, 0x0567, 7, 3000); },
                    {"82 34 12 67 05 07 B8 0B 01 0A"}},
        MessageCase{"MoveToContainer",
                    nullptr,
                    [](ActionPackets& a) { a.MoveToContainer(2, 5, 0, 2148, 100); },
                    {"78 FF FF 42 00 05 64 08 05 FF FF 40 00 00 64"}},
        MessageCase{"MoveToSlot",
                    nullptr,
                    [](ActionPackets& a) { a.MoveToSlot(1, 4, 10, 2543, 33); },
                    {"78 FF FF 41 00 04 EF 09 04 FF FF 0A 00 00 21"}},
        MessageCase{"MoveSlot",
                    nullptr,
                    [](ActionPackets& a) { a.MoveSlot(9, 6, 2124, 1); },
                    {"78 FF FF 09 00 09 4C 08 09 FF FF 06 00 06 01"}},
        MessageCase{"MoveCountKeepsLowByte",
                    nullptr,
                    [](ActionPackets& a) { a.MoveToSlot(0, 0, 6, 1294, 300); },
                    {"78 FF FF 40 00 00 0E 05 00 FF FF 06 00 00 2C"}},
        MessageCase{"CancelActions", nullptr, [](ActionPackets& a) { a.CancelActions(); }, {"BE"}},
        MessageCase{"Logout", nullptr, [](ActionPackets& a) { a.Logout(); }, {"14"}},
        MessageCase{"ScriptPacketAsGiven",
                    nullptr,
                    [](ActionPackets& a) {
                      // A script gives the first byte one higher than it is sent: 0x97 leaves as
                      // 96. The bytes after it are unchanged.
                      EXPECT_TRUE(a.SendScriptPacket({0x97, 0x01, 0x02, 0x00, 0x68, 0x69}, 6));
                    },
                    {"96 01 02 00 68 69"}},
        MessageCase{"ScriptPacketShorterThanArray",
                    nullptr,
                    [](ActionPackets& a) {
                      // The length decides what is sent, not the array: with length 1 the bytes
                      // 0x99 and 0x98 stay behind.
                      EXPECT_TRUE(a.SendScriptPacket({0x15, 0x99, 0x98}, 1));
                    },
                    {"14"}},
        MessageCase{"ScriptPacketOpcodeZero",
                    nullptr,
                    [](ActionPackets& a) {
                      // Taking one from a first byte of 0 wraps round to FF instead of being
                      // refused.
                      EXPECT_TRUE(a.SendScriptPacket({0x00, 0x01}, 2));
                    },
                    {"FF 01"}}),
    CaseName());

TEST(AttackCreature, WritesTheIdIntoTheAttackedCellThenSends) {
  BotFixture f;
  f.bot.actions.AttackCreature(0x10000001);
  // The id is stored low byte first, so the memory cell holds the same four bytes as the end of
  // the message.
  EXPECT_EQ(Hex(f.client.bytes(M::TargetIdAddress, 4)), "01 00 00 10");
  ASSERT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(Hex(f.frames()[0]), "05 00 A1 01 00 00 10");
}

TEST(Say, The196ByteTextIsTheLongestSent) {
  BotFixture f;
  f.bot.actions.Say(std::string(196, 'x'));
  const auto frames = f.frames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].size(), 202u);
  // The message is 4 bytes ahead of the text plus 196 of text, 200 in all (C8 00), and the frame
  // with its length bytes is 202. The text's own length follows as C4 00.
  EXPECT_EQ(Hex({frames[0].begin(), frames[0].begin() + 6}), "C8 00 96 01 C4 00");

  // Clears what the first call may have logged, so that the comparison below sees the refusal
  // alone. The frames are not cleared: a count still at 1 shows that the second text was not sent.
  f.log.entries.clear();
  f.bot.actions.Say(std::string(197, 'x'));
  EXPECT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(f.log.entries,
            (std::vector<std::string>{"Say not sent: the text has 197 bytes, at most 196 fit"}));
}

// The length is signed and separate from the array's size, so that a row can ask for a negative
// length or for more than the array holds.
struct ScriptLengthCase {
  const char* name;
  std::size_t arraySize;
  std::int32_t length;
};

class ScriptPacketLengthTest : public ::testing::TestWithParam<ScriptLengthCase> {};

TEST_P(ScriptPacketLengthTest, OutOfRangeSendsNothingAndLogsOneLine) {
  BotFixture f;
  const std::vector<std::uint8_t> bytes(GetParam().arraySize, 0x42);
  EXPECT_FALSE(f.bot.actions.SendScriptPacket(bytes, GetParam().length));
  EXPECT_TRUE(f.frames().empty());
  ASSERT_EQ(f.log.entries.size(), 1u);
  // The line is built from the row's own numbers, so the log must name both the length asked for
  // and the array's real size.
  EXPECT_EQ(f.log.entries[0], "Packet not sent: length " + std::to_string(GetParam().length) +
                                  " for an array of " + std::to_string(GetParam().arraySize) +
                                  " bytes (1 to 254 and within the array)");
}

// Each row breaks one bound: 4 of 3 and 1 of 0 go past the array, 255 fits an array of 300 but
// exceeds 254, and 0 and -2 lie below 1.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptPacketLengthTest,
                         ::testing::Values(ScriptLengthCase{"BeyondTheArray", 3, 4},
                                           ScriptLengthCase{"EmptyArray", 0, 1},
                                           ScriptLengthCase{"Above254", 300, 255},
                                           ScriptLengthCase{"Zero", 3, 0},
                                           ScriptLengthCase{"Negative", 3, -2}),
                         CaseName());

TEST(ScriptPacket, TheLongestFrameIs254Bytes) {
  BotFixture f;
  EXPECT_TRUE(f.bot.actions.SendScriptPacket(std::vector<std::uint8_t>(300, 0x42), 254));
  ASSERT_EQ(f.frames().size(), 1u);
  // 254 message bytes plus the two length bytes.
  EXPECT_EQ(f.frames()[0].size(), 256u);
}

// ---- Which containers the item actions reach -----------------------------------------------

// Containers 0 and 1 open without the items, 2 closed, 3 holding every item the actions seek.
void ClosedBeforeTheItem(BotFixture& f) {
  f.client.setContainer(0, "Backpack", 20, {{3031, 5}});
  f.client.setContainer(1, "Bag", 8, {{3031, 9}});
  f.client.setContainer(2, "Bag", 8, {{2006, 1}});
  // Closing 2 leaves a gap between the open containers 0 and 1 and the items in 3.
  f.client.closeContainer(2);
  // Has something for each action under test: 2006, a rope, the food 2695 and a stack of exactly
  // 100 coins. When nothing is sent, the gap is the reason and not a missing item.
  f.client.setContainer(3, "Bag", 8, {{2006, 1}, {RopeItemId, 1}, {2695, 3}, {GoldCoinId, 100}});
}

// The first four searches stop at closed container 2. UseWith passes over it and finds 2006 in
// container 3, slot 0, hence 43 00 00 in its message.
TEST(ClosedContainer, EndsTheSearchOfEveryActionButUseWith) {
  BotFixture f;
  ClosedBeforeTheItem(f);
  f.bot.actions.UseItemById(2006);
  f.bot.actions.UseItemByIdAndCount(GoldCoinId, 100);
  f.bot.actions.UseRope(386);
  f.bot.actions.EatFood();
  EXPECT_TRUE(f.frames().empty());

  f.bot.actions.UseWith(2006, 100, 200, 7);
  EXPECT_EQ(Messages(f),
            (std::vector<std::string>{"83 FF FF 43 00 00 D6 07 00 64 00 C8 00 07 63 00 01"}));
}

TEST(ClosedContainer, ItemCount41EndsTheSearch) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{3031, 5}});
  f.client.setContainer(1, "Bag", 8, {{2006, 1}});
  // Overwrites the count after the container is set up with one item. A count of 41 makes the
  // search treat it like a closed container, so neither its own 2006 nor the one in container 2 is
  // used.
  f.client.setU32(M::ContainerRecordAddress(1) + M::ContainerItemCountOffset, 41);
  f.client.setContainer(2, "Bag", 8, {{2006, 1}});
  f.bot.actions.UseItemById(2006);
  EXPECT_TRUE(f.frames().empty());
  f.bot.actions.UseWith(2006, 1, 2, 3); // passes over container 1, reaches 2
  EXPECT_EQ(Messages(f),
            (std::vector<std::string>{"83 FF FF 42 00 00 D6 07 00 01 00 02 00 03 63 00 01"}));
}

// One call sends a message per open container that holds the item, not one in total. The backpack
// has 2006 in slots 1 and 2 but only slot 1 is used; the last two bytes of each message are slot
// and container: 01 00, 00 01, 02 02.
TEST(ItemActions, UseTheFirstSlotOfEachOpenContainer) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{3031, 5}, {2006, 1}, {2006, 1}});
  f.client.setContainer(1, "Bag", 8, {{2006, 1}});
  f.client.setContainer(2, "Bag", 8, {{3031, 1}, {3031, 1}, {2006, 1}});
  f.bot.actions.UseItemById(2006);
  EXPECT_EQ(Messages(f), (std::vector<std::string>{"82 FF FF 40 00 01 D6 07 01 00",
                                                   "82 FF FF 41 00 00 D6 07 00 01",
                                                   "82 FF FF 42 00 02 D6 07 02 02"}));
}

// The stack of 57 in slot 0 is passed over, slot 1 matches with 100, and slot 2 is left alone
// because one use per container is the limit. The 99 in the bag matches nothing, so a single
// message remains.
TEST(UseItemByIdAndCount, IgnoresOtherStackSizes) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20,
                        {{GoldCoinId, 57}, {GoldCoinId, 100}, {GoldCoinId, 100}});
  f.client.setContainer(1, "Bag", 8, {{GoldCoinId, 99}});
  f.bot.actions.UseItemByIdAndCount(GoldCoinId, 100);
  EXPECT_EQ(Messages(f), (std::vector<std::string>{"82 FF FF 40 00 01 64 08 01 64"}));
}

// Differs from UseItemById in going on after a match: both foods in the backpack are used, around
// the 3031 between them, and both in the bag. 2695 is 0x0A87 and appears as 87 0A.
TEST(EatFood, UsesEveryFoodSlotOfEveryOpenContainer) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{2695, 3}, {3031, 5}, {2666, 1}});
  f.client.setContainer(1, "Bag", 8, {{2787, 2}, {2667, 1}});
  f.bot.actions.EatFood();
  EXPECT_EQ(Messages(f), (std::vector<std::string>{
                             "82 FF FF 40 00 00 87 0A 00 00", "82 FF FF 40 00 02 6A 0A 02 00",
                             "82 FF FF 41 00 00 E3 0A 00 01", "82 FF FF 41 00 01 6B 0A 01 01"}));
}

TEST(EatFood, KnowsEachOfTheTenFoods) {
  BotFixture f;
  std::vector<FakeItem> items;
  for (const auto id : FoodIds)
    items.push_back({id, 1});
  // An item that is no food, so that using each slot blindly would send one frame too many.
  items.push_back({3031, 1});
  f.client.setContainer(0, "Backpack", 20, items);
  f.bot.actions.EatFood();
  EXPECT_EQ(f.frames().size(), FoodIds.size());
}

TEST(ItemActions, NoClientSendsNothingButDirectMessagesAreLogged) {
  BotFixture f;
  f.client.setContainer(0, "Backpack", 20, {{2006, 1}, {2695, 1}});
  // The items stay in the fake memory; only the window handle says that there is no client. The
  // item actions must therefore stop on the handle and not for want of items.
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.actions.UseItemById(2006);
  f.bot.actions.EatFood();
  f.bot.actions.UseWith(2006, 1, 1, 1);
  EXPECT_TRUE(f.log.entries.empty());
  f.bot.actions.AttackCreature(0x10000001);
  EXPECT_TRUE(f.frames().empty());
  // AttackCreature otherwise writes the target id to memory before this point; without a client
  // even that write is left out.
  EXPECT_EQ(f.fake.memory.writeCalls, 0);
  // The unsent frame is logged as two entries: its bytes in hex with the length in front, then the
  // same seven bytes as text, where each one shows as a dot.
  EXPECT_EQ(f.log.entries, (std::vector<std::string>{
                               "12:34:56 Packet send: 05 00 A1 01 00 00 10 \r\n", " ......."}));
}

// ---- LongToByte ----------------------------------------------------------------------------

struct LongToByteCase {
  const char* name;
  std::uint32_t value;
  std::int32_t index;
  std::uint32_t expected;
};

class LongToByteTest : public ::testing::TestWithParam<LongToByteCase> {};

// Index 1 to 4 shifts right by 0, 8, 16 or 24 bits and keeps all that remains: 300 at index 1
// stays 300 instead of 44, and 0x12345678 at index 2 gives 0x123456. The shift fills with zeros,
// so 0x80000000 at index 4 is 0x80 and not 0xFFFFFF80.
TEST_P(LongToByteTest, ShiftsLogicallyWithoutMasking) {
  EXPECT_EQ(ActionPackets::LongToByte(GetParam().value, GetParam().index), GetParam().expected);
}

// An index outside 1..4 gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, LongToByteTest,
                         ::testing::Values(LongToByteCase{"Index1", 300, 1, 300},
                                           LongToByteCase{"Index2", 0x12345678, 2, 0x123456},
                                           LongToByteCase{"Index3", 0x12345678, 3, 0x1234},
                                           LongToByteCase{"Index4", 0x12345678, 4, 0x12},
                                           LongToByteCase{"LogicalShift", 0x80000000, 4, 0x80},
                                           LongToByteCase{"Index0", 0x12345678, 0, 0},
                                           LongToByteCase{"Index5", 0x12345678, 5, 0},
                                           LongToByteCase{"NegativeIndex", 0x12345678, -1, 0}),
                         CaseName());

} // namespace
} // namespace vandrel
