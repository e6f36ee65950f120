// What the protector and the alarms report to the activity list, in virtual time.
#include "FeatureFixture.h"
#include "features/Alarms.h"
#include "features/Protector.h"

namespace vandrel {
namespace {

using fakes::FeatureFixture;
using fakes::PlayerId;
using Lines = std::vector<std::string>;

struct GuardRecords : FeatureFixture {
  Protector protector{bot};
  Alarms alarms{bot};

  GuardRecords() {
    client.setCreature(0, {.id = PlayerId, .name = "Knight", .x = 1000, .y = 2000, .z = 7});
    bot.link.SelfIndex = 0;
  }
  // Renders the records in list order, so a test can compare complete lines of text.
  Lines listed() const {
    Lines out;
    for (const ActivityRecord& r : bot.activity.records())
      out.push_back(Describe(r));
    return out;
  }
};

// The scans run at 0, 1000 and so on up to 9000 ms after the start and leave a single line. The
// clock moves after each scan, so the eleventh runs at exactly 10000 ms. The offset (2, -1) is
// reported as 2 squares, the larger of the two axes.
TEST_F(GuardRecords, AStrangerIsListedWithTheReactionsAndNotEverySecond) {
  client.setCreature(4, {.id = 77, .name = "Hunter", .x = 1002, .y = 1999, .z = 7});
  bot.controls.CheckBox16 = true; // logout and alarm are ticked by default
  for (int second = 0; second < 10; ++second) {
    protector.whitelScan();
    fake.clock.now += 1000;
  }
  EXPECT_EQ(listed(), (Lines{"Stranger Hunter 2 squares away: logout, alarm"}));
  protector.whitelScan(); // 10 s later: listed again
  EXPECT_EQ(listed().size(), 2u);

  // The clock has not moved since the last scan, yet a new line appears: a changed set of
  // reactions is not held back as a repeat.
  bot.controls.CheckBox12 = false;
  bot.controls.CheckBox13 = false;
  bot.controls.CheckBox14 = true;
  protector.whitelScan();
  EXPECT_EQ(listed().back(), "Stranger Hunter 2 squares away: label backtohouse");
}

// The game master at offset (-3, 1) is 3 squares away. The expected lines follow the order of the
// three handler calls.
TEST_F(GuardRecords, AGameMasterFoodAndTheIdleGuardAreListed) {
  client.setCreature(6, {.id = 88, .name = "GM Bob", .x = 997, .y = 2001, .z = 7, .type = 75});
  bot.controls.CheckBox10 = true;
  bot.controls.CheckBox6 = true;
  alarms.GMalarmTimer();
  alarms.Timer2Timer();
  alarms.Timer1Timer();
  EXPECT_EQ(listed(), (Lines{"Game master GM Bob 3 squares away: play alarm, logout", "Ate food",
                             "Turned on the spot to stay awake"}));
  bot.controls.CheckBox6 = false;
  bot.controls.CheckBox11 = false;
  alarms.Timer2Timer();
  alarms.Timer1Timer();
  EXPECT_EQ(listed().size(), 3u) << "switched-off guards report nothing";
}

} // namespace
} // namespace vandrel
