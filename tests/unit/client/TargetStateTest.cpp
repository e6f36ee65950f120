// Dropping the victim: the record is zeroed and the client's attacked-creature cell too.
#include "client/TargetState.h"
#include "BotFixture.h"
#include "client/ClientMemoryMap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;
using fakes::BotFixture;
using Writes = std::vector<std::pair<std::uint32_t, std::uint8_t>>;

void ExpectCleared(const TargetState& t) {
  EXPECT_FALSE(t.TargetActive);
  EXPECT_EQ(t.TargetId, 0u);
  EXPECT_EQ(t.TargetIndex, 0);
  EXPECT_EQ(t.TargetLastX, 0);
  EXPECT_EQ(t.TargetLastY, 0);
}

TEST(ClearTarget, DropsAHeldVictimAndZeroesTheClientCell) {
  BotFixture f;
  f.bot.target = {true, 0x40000007, 17, 32010, 31020};
  f.client.setU32(M::TargetIdAddress, 0x40000007);
  f.fake.memory.clearWrites();

  ClearTarget(f.bot.target, f.bot.link);
  ExpectCleared(f.bot.target);
  EXPECT_EQ(f.fake.memory.writes(),
            (Writes{{0x5C681C, 0}, {0x5C681D, 0}, {0x5C681E, 0}, {0x5C681F, 0}}));
  EXPECT_TRUE(f.fake.packets.frames.empty()); // it sends no message itself
}

TEST(ClearTarget, WritesTheCellEvenWithNothingHeld) {
  BotFixture f;
  // The player attacks by hand: the client cell holds an id the bot never chose.
  f.client.setU32(M::TargetIdAddress, 0x12345678);
  f.fake.memory.clearWrites();

  f.bot.ClearTarget();
  EXPECT_EQ(f.fake.memory.writes(),
            (Writes{{0x5C681C, 0}, {0x5C681D, 0}, {0x5C681E, 0}, {0x5C681F, 0}}));
  EXPECT_EQ(f.client.u32(M::TargetIdAddress), 0u);
}

TEST(ClearTarget, WithNoClientResetsTheRecordOnly) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.target = {true, 9, 3, 4, 5};
  f.bot.ClearTarget();
  ExpectCleared(f.bot.target);
  EXPECT_EQ(f.fake.memory.writeCalls, 0);
}

} // namespace
} // namespace vandrel
