// Rules of the victim tracker's tick that only show in the order of what it does, on a floor
// other than the usual one, at the border of the item ids, and with the client gone.
#include "CavebotFixture.h"
#include "cavebot/Looter.h"
#include "cavebot/VictimTracker.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using fakes::CavebotFixture;
using Events = std::vector<std::string>;
using Frame = std::vector<std::uint8_t>;

// The player on floor 6 at (32000, 32000), creature record 1, standing on tile 95 (row 5,
// column 5 of the first layer); the victim is record 5.
constexpr std::uint32_t PX = 32000, PY = 32000, PZ = 6;
constexpr std::uint32_t PlayerId = 0x10000000;
constexpr std::uint32_t VictimId = 0x40000005;

struct VictimTrackerRules : CavebotFixture, ::testing::Test {
  Looter looter{bot};
  VictimTracker tracker{bot, looter};

  VictimTrackerRules() {
    client.setPlayer(PX, PY, PZ, PlayerId);
    bot.link.SelfIndex = 1;
    client.setCreature(1, {PlayerId, "Knight", PX, PY, PZ});
    client.setTile(95, {{4526, 0}, {99, PlayerId}});
  }
  void placeVictim(std::uint32_t x, std::uint32_t health, std::uint32_t z = PZ) {
    client.setCreature(5, {VictimId, "Rotworm", x, PY, z, health});
  }
  // As the attacker leaves it: chosen and attacked, no position recorded yet.
  void chooseVictim(std::uint32_t x) {
    placeVictim(x, 100);
    bot.target.TargetActive = true;
    bot.target.TargetIndex = 5;
    bot.target.TargetId = VictimId;
    client.setU32(0x5C681C, VictimId);
  }
  // A victim one square east dies on a body whose thing 1 has this id; its dead record may
  // show another floor.
  void dieOnBody(std::uint32_t bodyId, std::uint32_t recordFloor = PZ) {
    chooseVictim(PX + 1);
    tracker.followerTimer();
    client.setTile(96, {{4526, 0}, {bodyId, 0}});
    placeVictim(PX + 1, 0, recordFloor);
    fake.packets.frames.clear();
    tracker.followerTimer();
  }
};

TEST_F(VictimTrackerRules, TheAttackIsRenewedBeforeAVictimTooFarIsDropped) {
  chooseVictim(PX + 1);
  tracker.followerTimer();
  placeVictim(PX + 7, 100);   // it ran off
  client.setU32(0x5C681C, 0); // and the client shows no attack
  timeline.events.clear();
  tracker.followerTimer();
  // Renew the attack, then drop the victim and stop the player's walk (record 1, +76).
  EXPECT_EQ(timeline.only({"write", "send"}),
            (Events{"write 5C681C=40000005/4", "send A1", "write 5C681C=0/4", "write 5C6998=0/1"}));
  EXPECT_FALSE(bot.target.TargetActive);
}

TEST_F(VictimTrackerRules, TheBodyIsOpenedOnThePlayersCurrentFloor) {
  for (const std::uint32_t recordFloor : {PZ, PZ - 1}) {
    dieOnBody(3073, recordFloor);
    ASSERT_FALSE(frames().empty()) << recordFloor;
    // Use of thing 1 of (32001, 32000, 6), shown as container 10.
    EXPECT_EQ(frames()[0], (Frame{10, 0, 0x82, 0x01, 0x7D, 0x00, 0x7D, 6, 0x01, 0x0C, 1, 10}))
        << recordFloor;
  }
}

TEST_F(VictimTrackerRules, ABodyIdOf100OrMoreIsUsedAnd99IsNot) {
  struct Case {
    std::uint32_t bodyId;
    bool used;
  };
  for (const Case c : {Case{99, false}, Case{100, true}, Case{101, true}}) {
    timeline.events.clear();
    dieOnBody(c.bodyId);
    EXPECT_EQ(timeline.only({"log Coprse"}), Events{"log Coprse id: " + std::to_string(c.bodyId)});
    const bool bodyUsed = !frames().empty() && frames()[0].size() == 12 && frames()[0][2] == 0x82;
    EXPECT_EQ(bodyUsed, c.used) << c.bodyId;
    if (c.used) {
      EXPECT_EQ(frames()[0][8], c.bodyId);
      EXPECT_EQ(frames()[0][9], 0);
    }
  }
}

TEST_F(VictimTrackerRules, AClientGoneBeforeTheFirstTickDropsTheVictimQuietly) {
  // The victim's position was never recorded (0, 0), so a gone client, reading all zeros,
  // would pass for a dead victim standing on the player's square.
  for (const bool neverFollow : {false, true}) {
    CavebotFixture gone;
    Looter goneLooter{gone.bot};
    VictimTracker goneTracker{gone.bot, goneLooter};
    gone.bot.controls.CheckBox18 = neverFollow;
    gone.bot.target.TargetActive = true;
    gone.bot.target.TargetIndex = 5;
    gone.bot.target.TargetId = VictimId;
    gone.fake.windows.windows.clear();
    gone.fake.memory.removeProcess(fakes::FakeClient::Pid);

    goneTracker.followerTimer();

    EXPECT_FALSE(gone.bot.target.TargetActive) << neverFollow;
    EXPECT_EQ(gone.bot.target.TargetId, 0u) << neverFollow;
    EXPECT_TRUE(gone.log.entries.empty()) << neverFollow << ": " << gone.log.entries[0];
    EXPECT_TRUE(gone.fake.clock.sleeps.empty()) << neverFollow;
  }
}

} // namespace
} // namespace vandrel
