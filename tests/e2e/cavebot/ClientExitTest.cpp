/*
 * Ends a practice client in the middle of a hunt and checks that the bot's window stays up without
 * error boxes, lets go of its victim and hunts again once another client is chosen. One
 * HuntHarness lives through the whole test, so the route, lists and ticked boxes set up against
 * the first client are what the second hunt runs on. The debug log is judged from a mark taken
 * just before the exit, and a HuntRecord per client shows what that client saw of the hunt.
 */
#include "HuntHarness.h"

#include "bot/Bot.h"
#include "ui/ClientChooser.h"

#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

namespace vandrel::e2e {
namespace {

using test::PracticeClient;

constexpr Square Start = test::DemoStart;

test::PracticeClientOptions Demo() {
  test::PracticeClientOptions options;
  options.speed = 2.0;
  return options;
}

// Each square is recorded by standing the player on it and clicking Button3, so a client must
// already be chosen and Button3's page shown.
void RecordShortRoute(HuntHarness& hunt, PracticeClient& practice) {
  for (const Square& at : {Start, Square{32008, 32006, 7}, Square{32012, 32006, 7}, Start}) {
    hunt.placePlayer(practice, at);
    hunt.clickButton("Button3");
  }
  hunt.placePlayer(practice, Start);
}

// The record belongs to the caller, so one record serves every poll and its sizes can still be
// printed when the wait fails.
bool AttackedAndKilledRotworm(PracticeClient& practice, HuntRecord& record) {
  record.read(practice);
  bool killed = false;
  for (const auto& name : record.killedNames)
    killed = killed || name == "Rotworm";
  return !record.attacked.empty() && killed;
}

TEST(CavebotClientExit, KeepsRunningQuietlyAndHuntsAgainInANewlyChosenClient) {
  HuntHarness hunt;
  std::uint32_t firstWindow = 0;
  std::size_t logAtExit = 0;
  {
    PracticeClient first(Demo());
    firstWindow = first.windowId();
    hunt.chooseClient(firstWindow);
    hunt.showPage("BCButton4");
    // The client stays paused until the route, both lists and the three boxes are set, so the hunt
    // starts with everything in place.
    first.checked({{"cmd", "pause"}, {"on", true}});
    RecordShortRoute(hunt, first);
    hunt.clickAndAnswer("Button4", QStringLiteral("Rotworm"));
    hunt.clickAndAnswer("Button7", QStringLiteral("2148"));
    hunt.tick("CheckBox2");
    hunt.tick("CheckBox3");
    hunt.tick("CheckBox4");
    first.checked({{"cmd", "pause"}, {"on", false}});

    // Mid-hunt: the bot holds a victim and the client is fighting it.
    HuntRecord record;
    // Both sides must agree, the client having noted an attack and the bot holding a victim;
    // otherwise the exit would not fall in mid-hunt.
    ASSERT_TRUE(RunUntil(
        [&] {
          record.read(first);
          return !record.attacked.empty() && hunt.bot().target.TargetActive;
        },
        90s))
        << "the first client was never attacked";
    // Earlier lines may rightly speak of bodies and packets. With 40 lines logged here, the check
    // below starts at index 40, which takes in whatever is written while the client goes down.
    logAtExit = hunt.window().debugLog().lines().size();
    try {
      first.command({{"cmd", "exit"}, {"code", 3}}, 2s);
    } catch (const test::PracticeClientError&) {
      // It may go before it answers.
    }
    ASSERT_TRUE(RunUntil([&] { return !first.running(); }, 5s));
  }

  // The program goes on, reports no error and no made-up events, and lets go of the victim.
  RunFor(6s);
  EXPECT_TRUE(hunt.window().isVisible());
  EXPECT_TRUE(hunt.errorBoxesShown().isEmpty()) << hunt.errorBoxesShown().join("; ").toStdString();
  EXPECT_FALSE(hunt.bot().target.TargetActive);
  const auto lines = hunt.window().debugLog().lines();
  for (std::size_t i = logAtExit; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find("Body on"), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find("Packet send"), std::string::npos) << lines[i];
  }

  // A new practice client, chosen by the user, is hunted with the same route and lists.
  PracticeClient second(Demo());
  // The recorded route begins and ends at Start, so the new player is put there too.
  second.checked({{"cmd", "move_player"}, {"x", Start.x}, {"y", Start.y}, {"z", Start.z}});
  hunt.chooseClient(second.windowId());
  // The exited client's window is no longer offered (unless the X server gave its id anew).
  const QStringList offered = [&] {
    QStringList shown;
    for (int row = 0; row < hunt.window().chooser()->listClients()->count(); ++row)
      shown << hunt.window().chooser()->listClients()->item(row)->text();
    return shown;
  }();
  // The rows are those left by chooseClient's last refresh; a second row of any kind fails this.
  EXPECT_EQ(offered.size(), 1) << offered.join(" | ").toStdString();
  std::printf("first window %08X, second %08X\n", firstWindow, second.windowId());
  HuntRecord again;
  const auto huntStart = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return AttackedAndKilledRotworm(second, again); }, 120s))
      << "attacks " << again.attacked.size() << ", kills " << again.killedNames.size();
  std::printf("hunted again after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - huntStart)
                                         .count()));
  EXPECT_TRUE(hunt.errorBoxesShown().isEmpty()) << hunt.errorBoxesShown().join("; ").toStdString();
}

} // namespace
} // namespace vandrel::e2e
