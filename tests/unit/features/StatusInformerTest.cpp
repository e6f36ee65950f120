/*
 * Checks the periodic refresh of the character's name, the client window title, the status label
 * and the light written into client memory. informatorTimer looks for the creature record with the
 * player's id and keeps its index in bot.link.SelfIndex. The light is written with the index from
 * before that search, so after a change it reaches the right record one tick late. Without a
 * selected client the tick touches neither memory nor texts.
 */
#include "features/StatusInformer.h"

#include "BotFixture.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::BotFixture;
using fakes::FakeClient;

// Must appear both as the player's id and in a creature record, since the name is found by
// matching the two.
constexpr std::uint32_t KnightId = 0x10000042;

struct InformerTest : BotFixture, ::testing::Test {
  StatusInformer informer{bot};

  // Puts the character into the given record, so a test can choose which SelfIndex the search
  // should find.
  void placeKnight(int index) {
    client.setPlayer(32000, 31000, 7, KnightId);
    client.setCreature(index,
                       {.id = KnightId, .name = "Knight Alpha", .x = 32000, .y = 31000, .z = 7});
  }
  // Reads the whole 32-bit cell, including the fourth byte that the light write leaves alone.
  std::uint32_t lightAt(int index) {
    return client.u32(M::CreatureRecordAddress(index) + M::CreatureLightOffset);
  }
  std::uint32_t colourAt(int index) {
    return client.u32(M::CreatureRecordAddress(index) + M::CreatureLightColorOffset);
  }
};

TEST_F(InformerTest, ShowsNameTitleAndTheEightStatusLines) {
  placeKnight(3);
  informer.informatorTimer();

  EXPECT_EQ(bot.link.SelfIndex, 3);
  EXPECT_EQ(bot.controls.BCButton1.get(), "Knight Alpha");
  EXPECT_EQ(fake.windows.find(FakeClient::Window)->title, "Tibianic -Knight Alpha");
  EXPECT_EQ(bot.controls.Label2.get(), "Knight Alpha\r\nPX: 32000\r\nPY: 31000\r\nPZ: 7\r\n"
                                       "See ID:0\r\nGOTOX:0\r\nGOTOY:0\r\nGOTOZ:0");
}

// 0xFFFFFFFF must appear as 4294967295 and not as -1.
TEST_F(InformerTest, ReadsSeeIdAndDestinationAsUnsignedDecimals) {
  placeKnight(0);
  client.setU32(M::SeeIdAddress, 0xFFFFFFFF);
  client.setU32(M::GoToXAddress, 32001);
  client.setU32(M::GoToYAddress, 31002);
  client.setU32(M::GoToZAddress, 8);
  informer.informatorTimer();
  EXPECT_EQ(bot.controls.Label2.get(),
            "Knight Alpha\r\nPX: 32000\r\nPY: 31000\r\nPZ: 7\r\n"
            "See ID:4294967295\r\nGOTOX:32001\r\nGOTOY:31002\r\nGOTOZ:8");
}

TEST_F(InformerTest, DoesNothingWithoutAClient) {
  placeKnight(0);
  bot.link.ClientWindowHandle = NoClient;
  bot.controls.CheckBox1 = true;
  // Drops writes made while setting up, so the check below sees only those of the tick.
  fake.memory.clearWrites();
  const int readsBefore = fake.memory.readCalls;

  informer.informatorTimer();

  EXPECT_EQ(fake.memory.readCalls, readsBefore);
  EXPECT_TRUE(fake.memory.writes().empty());
  EXPECT_EQ(bot.controls.BCButton1.get(), "SELECT CLIENT");
  EXPECT_EQ(bot.controls.Label2.get(), "Select Client!");
  EXPECT_EQ(fake.windows.find(FakeClient::Window)->title, "Tibianic");
}

// SelfIndex is 0 before the first tick, so record 0 gets the light although the character is in
// record 5. That tick then stores 5, and the second one lights the own record.
TEST_F(InformerTest, LightGoesToLastTicksIndexThenToTheOwnRecord) {
  placeKnight(5);
  bot.controls.CheckBox1 = true;

  informer.informatorTimer(); // SelfIndex was still 0
  EXPECT_EQ(lightAt(0), 100u);
  EXPECT_EQ(colourAt(0), 0xFFFFu);
  EXPECT_EQ(lightAt(5), 0u);

  informer.informatorTimer();
  EXPECT_EQ(lightAt(5), 100u);
  EXPECT_EQ(colourAt(5), 0xFFFFu);
}

// The light value 100 is 0x64 and is written as three bytes, the low ones in little-endian order.
// BB CC DD become 00 00 64, and the top byte AA stays.
TEST_F(InformerTest, LightWritesThreeAndFourBytes) {
  placeKnight(0);
  client.setU32(M::CreatureRecordAddress(0) + M::CreatureLightOffset, 0xAABBCCDD);
  bot.controls.CheckBox1 = true;
  informer.informatorTimer();
  // The fourth byte of the light cell is left as it was.
  EXPECT_EQ(lightAt(0), 0xAA000064u);
}

// The 7 is a value the bot does not write itself, so finding it after the tick shows that the cell
// was neither lit again nor reset.
TEST_F(InformerTest, UntickingStopsTheLightWritesWithoutRestoring) {
  placeKnight(0);
  bot.controls.CheckBox1 = true;
  informer.informatorTimer();
  bot.controls.CheckBox1 = false;
  client.setU32(M::CreatureRecordAddress(0) + M::CreatureLightOffset, 7);
  informer.informatorTimer();
  EXPECT_EQ(lightAt(0), 7u);
}

// The id is changed in both places that hold it, the fixed address and the field behind the player
// pointer, so no creature record matches. The search then leaves SelfIndex at 4 while the name
// becomes empty, and the label begins directly with its first line break.
TEST_F(InformerTest, UnknownPlayerGivesEmptyNameAndKeepsSelfIndex) {
  placeKnight(4);
  informer.informatorTimer();
  client.setU32(M::PlayerIdAddress, 0x7777);
  client.setU32(client.u32(M::PlayerPointerAddress) + M::PlayerIdOffset, 0x7777);

  informer.informatorTimer();

  EXPECT_EQ(bot.link.SelfIndex, 4);
  EXPECT_EQ(bot.controls.BCButton1.get(), "");
  EXPECT_EQ(fake.windows.find(FakeClient::Window)->title, "Tibianic -");
  EXPECT_EQ(bot.controls.Label2.get().substr(0, 8), "\r\nPX: 32");
}

// The tick changes the title from the bare Tibianic, so the list of clients has to recognise the
// longer title as well.
TEST_F(InformerTest, RenamedClientIsStillListedByTheChooser) {
  placeKnight(0);
  informer.informatorTimer();
  const auto lines = bot.link.ClientListLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "$000A03F2 Tibianic -Knight Alpha");
}

} // namespace
} // namespace vandrel
