/*
 * Runs the victim tracker's tick against a fake client and checks the log lines, messages, memory
 * writes and pauses that follow. Most tests go in the same order: choose a living victim, tick
 * once so that its position is recorded, change the fake client's memory, then tick again and
 * compare the timeline. The recorded position links the two ticks, because a victim that dies is
 * looked for where it was last seen alive. The later tests cover the tile arithmetic, the ways a
 * victim is dropped, and a body step cut short by an exception.
 */
#include "cavebot/VictimTracker.h"
#include "CavebotFixture.h"
#include "bot/Errors.h"
#include "cavebot/Looter.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::CavebotFixture;
using fakes::FakeCreature;
using fakes::Hex;
using Events = std::vector<std::string>;

// 32000 is 0x7D00, so coordinates are easy to spot in a frame, low byte first: 31996 shows as FC
// 7C and 32003 as 03 7D.
constexpr std::uint32_t PX = 32000, PY = 32000, PZ = 7;
constexpr std::uint32_t PlayerId = 0x10000000;
constexpr int Self = 1;
constexpr int Victim = 5;
constexpr std::uint32_t VictimId = 0x40000005;
constexpr std::uint32_t CorpseId = 3073;
// A layer holds 252 tiles, 14 rows of 18 columns, so layer 3 starts at tile 756 and the player
// stands on 756 + 216 + 2 = 974. Column 2 and row 12 lie close to the edges, so short steps west
// or south already wrap.
constexpr int Layer = 3;
// The player's tile: row 12, column 2 of its layer.
constexpr int PlayerTile = 252 * Layer + 18 * 12 + 2;

// Takes a row and column already inside the layer and does no wrapping itself: Tile(1, 16) is 756
// + 18 + 16 = 790.
int Tile(int row, int column) {
  return 252 * Layer + 18 * row + column;
}

struct VictimTrackerTest : CavebotFixture, ::testing::Test {
  Looter looter{bot};
  VictimTracker tracker{bot, looter};

  // The player's tile needs its creature entry as the second thing, with the player's id, because
  // the tracker finds the tile by that pair. CheckBox4 switches the looter on and 2148 is the one
  // item id it may take.
  VictimTrackerTest() {
    client.setPlayer(PX, PY, PZ, PlayerId);
    bot.link.SelfIndex = Self;
    client.setCreature(Self, {PlayerId, "Knight", PX, PY, PZ});
    client.setTile(PlayerTile, {{4526, 0}, {M::CreatureThingId, PlayerId}});
    client.setContainer(0, "Backpack", 20, {{BodyBagItemId, 1}});
    bot.controls.CheckBox4 = true;
    bot.lootids.setLines({"2148"});
  }
  // The victim as the attacker leaves it: chosen, attacked, nothing recorded yet.
  void chooseVictim(std::int32_t dx, std::int32_t dy) {
    setVictim(dx, dy, 100);
    bot.target.TargetActive = true;
    bot.target.TargetIndex = Victim;
    bot.target.TargetId = VictimId;
    // With the cell already holding the victim's id, a tick has no attack to renew; tests that
    // want the renewal set it to 0 afterwards.
    client.setU32(M::TargetIdAddress, VictimId);
  }
  // Changes only the creature record and leaves bot.target alone, so a test can kill or move the
  // victim after its position was recorded. A negative offset relies on unsigned wrap-around:
  // 32000 plus the cast of -4 gives 31996.
  void setVictim(std::int32_t dx, std::int32_t dy, std::uint32_t health, std::uint32_t z = PZ) {
    FakeCreature victim{VictimId,
                        "Rotworm",
                        PX + static_cast<std::uint32_t>(dx),
                        PY + static_cast<std::uint32_t>(dy),
                        z,
                        health};
    client.setCreature(Victim, victim);
  }
  // Timeline writes read as address=value/size, so this expects one byte of 0 in the player's own
  // record.
  std::string walkingFlagOff() const {
    return "write " + Hex(M::CreatureRecordAddress(Self) + M::CreatureWalkingOffset) + "=0/1";
  }
  // Events since `from` as "+ms what".
  Events since(std::int64_t from, std::initializer_list<std::string> prefixes) const {
    Events out;
    for (const auto& event : timeline.events)
      for (const auto& prefix : prefixes)
        if (event.atMs >= from && event.what.rfind(prefix, 0) == 0) {
          // One match is enough; without the break, an event that fits two prefixes would be
          // listed twice.
          out.push_back("+" + std::to_string(event.atMs - from) + " " + event.what);
          break;
        }
    return out;
  }
};

TEST_F(VictimTrackerTest, ADeadVictimsBodyIsOpenedLootedAndTheTargetFreedInOrder) {
  chooseVictim(-4, 3);
  tracker.followerTimer(); // alive: its position is recorded
  EXPECT_EQ(bot.target.TargetLastX, static_cast<std::int32_t>(PX - 4));
  EXPECT_EQ(bot.target.TargetLastY, static_cast<std::int32_t>(PY + 3));
  EXPECT_TRUE(frames().empty());

  // 4 west of column 2 wraps to column 16; 3 south of row 12 wraps to row 1.
  client.setTile(Tile(1, 16), {{4526, 0}, {CorpseId, 0}});
  // The body's container is in place before the tick because the looter reads the client's
  // containers after the use message. Only 2148 is on the loot list; 3976 is not.
  client.setContainer(1, "Dead Rotworm", 8, {{3976, 2}, {2148, 12}});
  setVictim(-4, 3, 0);
  const std::int64_t t0 = fake.clock.now;
  tracker.followerTimer();

  // The first pause, 1000 ms, comes before the body's id is read. Three pauses of 500 ms follow
  // the use of the body, the first loot move and the use of the bag item, which puts the last move
  // at 2500. The target is freed and the stop sent at that same moment, after all looting.
  EXPECT_EQ(since(t0, {"log", "send", "write 5C681C"}),
            (Events{"+0 log Body on: 31996 32003", "+1000 log Coprse id: 3073", "+1000 send 82",
                    "+1500 send 78", "+2000 send 82", "+2500 send 78", "+2500 write 5C681C=0/4",
                    "+2500 send BE"}));
  // A frame starts with the length of what follows, low byte first: 10 counts the message code,
  // five bytes of position, two of item id, the stack position and the container number.
  const auto f = frames();
  ASSERT_EQ(f.size(), 5u);
  // Use of the thing at stack position 1 of the body's square, shown as container 10.
  EXPECT_EQ(f[0], (std::vector<std::uint8_t>{10, 0, 0x82, 0xFC, 0x7C, 0x03, 0x7D, 7,
                                             CorpseId & 0xFF, CorpseId >> 8, 1, 10}));
  // The item id sits in bytes 8 and 9 here too. The shift binds tighter than the |, so no brackets
  // are needed.
  EXPECT_EQ(f[2][8] | f[2][9] << 8, static_cast<int>(BodyBagItemId));
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(bot.target.TargetId, 0u);
  EXPECT_EQ(fake.clock.sleeps, (std::vector<std::int64_t>{1000, 500, 500, 500}));
}

TEST_F(VictimTrackerTest, ACreatureOnTheBodysSquareGetsNoUseMessage) {
  chooseVictim(1, 0);
  tracker.followerTimer();
  // The square east of the player holds a creature entry, id 99, where the body would be. The id
  // is still logged, but it is below 100, so the body gets no use message.
  client.setTile(Tile(12, 3), {{4526, 0}, {M::CreatureThingId, 0x40000009}});
  setVictim(1, 0, 0);
  tracker.followerTimer();
  EXPECT_EQ(timeline.only({"log Coprse"}), (Events{"log Coprse id: 99"}));
  EXPECT_EQ(timeline.only({"send"}), (Events{"send 82", "send BE"})); // item 1987, stop
}

TEST_F(VictimTrackerTest, ABodyOutOfReachIsNotUsedButTheRestOfTheStepRuns) {
  // Six squares north or south is near enough to follow but beyond the five rows of reach.
  const std::pair<std::int32_t, std::int32_t> outOfReach[] = {{0, 6}, {2, -6}};
  for (const auto& [dx, dy] : outOfReach) {
    timeline.events.clear();
    // The round before freed the target and left its own recorded position, so each round chooses
    // again and ticks once with the victim alive.
    chooseVictim(dx, dy);
    tracker.followerTimer();
    setVictim(dx, dy, 0);
    client.setContainer(1, "Dead Rat", 8, {{2148, 1}});
    tracker.followerTimer();
    EXPECT_EQ(timeline.only({"log Coprse", "send"}),
              (Events{"log Coprse id: none", "send 78", "send 82", "send 78", "send BE"}))
        << dx << "," << dy;
  }
}

TEST_F(VictimTrackerTest, APlayerTileThatCannotBeFoundGivesNoTile) {
  // Each of these tiles misses one condition: the first has the player as its only thing, tile 10
  // has another creature's id, and tile 20 has thing id 98 instead of 99.
  client.setTile(PlayerTile, {{M::CreatureThingId, PlayerId}}); // only one thing
  client.setTile(10, {{4526, 0}, {M::CreatureThingId, PlayerId + 1}});
  client.setTile(20, {{4526, 0}, {98, PlayerId}});
  EXPECT_EQ(tracker.PlayerTile(), std::nullopt);
  EXPECT_EQ(tracker.TileOf(PX + 1, PY, PZ), std::nullopt);
  // A further thing on top does no harm, as only the second one counts. Tile 30 is row 1, column
  // 12 of layer 0, so 7 west and 5 south is row 6, column 5. One square more to the west, six rows
  // north or another floor gives no tile.
  client.setTile(30, {{4526, 0}, {M::CreatureThingId, PlayerId}, {M::CreatureThingId, 7}});
  EXPECT_EQ(tracker.PlayerTile(), 30);
  EXPECT_EQ(tracker.TileOf(PX + 1, PY, PZ), 31);
  EXPECT_EQ(tracker.TileOf(PX + 1, PY, PZ + 1), std::nullopt);
  EXPECT_EQ(tracker.TileOf(PX - 7, PY + 5, PZ), 252 * 0 + 18 * 6 + 5);
  EXPECT_EQ(tracker.TileOf(PX - 8, PY, PZ), std::nullopt);
  EXPECT_EQ(tracker.TileOf(PX, PY - 6, PZ), std::nullopt);
}

TEST_F(VictimTrackerTest, RingArithmeticWrapsOneRingWidth) {
  struct Case {
    int row, column, dx, dy, row2, column2;
  };
  // Columns wrap at 18 and rows at 14, without leaving the layer: from row 13, column 17, a step
  // of (7, 5) gives column 24 - 18 = 6 and row 18 - 14 = 4. In the last case column 17 plus 1 goes
  // to column 0 of the same row, where plain index arithmetic would land in the next row.
  const Case cases[] = {
      {5, 2, -4, 0, 5, 16}, {12, 7, 0, 3, 1, 7}, {0, 0, -7, -5, 9, 11},
      {13, 17, 7, 5, 4, 6}, {6, 9, 0, 0, 6, 9},  {6, 17, 1, 0, 6, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VictimTracker::RingTile(Tile(c.row, c.column), c.dx, c.dy), Tile(c.row2, c.column2))
        << c.row << "," << c.column << " + " << c.dx << "," << c.dy;
}

TEST_F(VictimTrackerTest, AVictimMoreThanSixAwayIsDroppedSilentlyUnlessFollowingIsOff) {
  struct Case {
    std::int32_t dx, dy;
    bool neverFollow, dropped;
  };
  // Each axis is measured on its own: (6, -6) is still near enough, while 7 on either axis is too
  // far. With CheckBox18 on, distance no longer matters.
  const Case cases[] = {{7, 0, false, true},
                        {0, -7, false, true},
                        {6, -6, false, false},
                        {7, 0, true, false},
                        {-7, 7, true, false}};
  for (const auto& c : cases) {
    timeline.events.clear();
    bot.controls.CheckBox18 = c.neverFollow;
    chooseVictim(c.dx, c.dy);
    tracker.followerTimer();
    EXPECT_EQ(!bot.target.TargetActive, c.dropped) << c.dx << "," << c.dy;
    EXPECT_EQ(timeline.only({"write", "send"}),
              c.dropped ? (Events{"write 5C681C=0/4", walkingFlagOff()}) : Events{})
        << c.dx << "," << c.dy;
  }
}

// No tick saw this victim alive, so its last position is still (0, 0). That is far more than six
// squares from the player, so the distance rule drops it before any body is looked for, although
// it died two squares away.
TEST_F(VictimTrackerTest, AVictimDeadAtTheFirstTickIsDroppedByDistanceUnopened) {
  chooseVictim(2, 2);
  setVictim(2, 2, 0);
  tracker.followerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_TRUE(timeline.only({"log", "send"}).empty());
  EXPECT_EQ(timeline.only({"write"}), (Events{"write 5C681C=0/4", walkingFlagOff()}));
}

TEST_F(VictimTrackerTest, TheAttackIsRenewedWheneverTheClientShowsNone) {
  chooseVictim(1, 1);
  tracker.followerTimer();
  EXPECT_TRUE(frames().empty());
  client.setU32(M::TargetIdAddress, 0);
  tracker.followerTimer();
  ASSERT_EQ(frames().size(), 1u);
  // Five bytes follow the length: the code A1 and the victim's id 0x40000005, low byte first. The
  // tracker also puts the id back in the client's cell, which keeps the next tick from sending
  // again.
  EXPECT_EQ(frames()[0], (std::vector<std::uint8_t>{5, 0, 0xA1, 0x05, 0, 0, 0x40}));
  EXPECT_EQ(client.u32(M::TargetIdAddress), VictimId);
}

TEST_F(VictimTrackerTest, WithFollowingOffADeadVictimIsKeptAndAttackedAgain) {
  bot.controls.CheckBox18 = true;
  chooseVictim(1, 1);
  tracker.followerTimer();
  setVictim(1, 1, 0);
  client.setU32(M::TargetIdAddress, 0);
  tracker.followerTimer();
  tracker.followerTimer();
  EXPECT_TRUE(bot.target.TargetActive);
  EXPECT_TRUE(timeline.only({"log"}).empty());
  EXPECT_EQ(timeline.only({"send"}), (Events{"send A1"})); // the cell holds the id again
}

// A floor change ends the chase whether following is on or off. It sends the stop message, whereas
// a victim too far away has only the walking flag cleared.
TEST_F(VictimTrackerTest, AFloorChangeDropsTheVictimAndStops) {
  for (const bool neverFollow : {false, true}) {
    timeline.events.clear();
    bot.controls.CheckBox18 = neverFollow;
    chooseVictim(1, 1);
    tracker.followerTimer();
    client.setCreature(Self, {PlayerId, "Knight", PX, PY, PZ - 1}); // the player went up
    tracker.followerTimer();
    EXPECT_FALSE(bot.target.TargetActive);
    EXPECT_EQ(timeline.only({"write", "send"}), (Events{"write 5C681C=0/4", "send BE"}));
    // Puts the player back on the victim's floor, or the second round would start with the change
    // already made.
    client.setCreature(Self, {PlayerId, "Knight", PX, PY, PZ});
  }
}

// A client that is gone reads as zeros, and zero health would look like a death. The empty log and
// the lack of pauses show that the body step was not entered.
TEST_F(VictimTrackerTest, AClientThatHasGoneDropsTheVictimWithoutABodyStep) {
  chooseVictim(1, 1);
  tracker.followerTimer();
  fake.windows.windows.clear(); // the client exited: its window went with it
  fake.memory.removeProcess(fakes::FakeClient::Pid);
  tracker.followerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(bot.target.TargetId, 0u);
  EXPECT_TRUE(timeline.only({"log", "send"}).empty());
  EXPECT_TRUE(fake.clock.sleeps.empty());
}

TEST_F(VictimTrackerTest, NoVictimDoesNothing) {
  // The record shows a dead creature, but no target is active, so the tracker must leave it alone.
  setVictim(1, 1, 0);
  tracker.followerTimer();
  EXPECT_TRUE(timeline.events.empty());
}

// The exception comes after the use of the body and before the use of the bag item, so the code
// that frees the target is not reached. The target stays active and the next tick starts the body
// step from the beginning, with a second log line and a second use.
TEST_F(VictimTrackerTest, ABadLootLineEndsTheBodyStepAndItIsTriedAgainNextTick) {
  bot.lootids.setLines({"abc"});
  chooseVictim(1, 0);
  tracker.followerTimer();
  client.setTile(Tile(12, 3), {{4526, 0}, {CorpseId, 0}});
  setVictim(1, 0, 0);
  EXPECT_THROW(tracker.followerTimer(), ConversionError);
  EXPECT_TRUE(bot.target.TargetActive);
  EXPECT_EQ(timeline.only({"send"}), (Events{"send 82"})); // the body, not item 1987
  EXPECT_THROW(tracker.followerTimer(), ConversionError);
  EXPECT_EQ(timeline.only({"log Body on"}).size(), 2u);

  bot.controls.CheckBox4 = false; // the looter off: the step runs through, looting nothing
  tracker.followerTimer();
  EXPECT_FALSE(bot.target.TargetActive);
  EXPECT_EQ(timeline.only({"send"}),
            (Events{"send 82", "send 82", "send 82", "send 82", "send BE"}));
}

} // namespace
} // namespace vandrel
