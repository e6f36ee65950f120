// The Windows hunt end to end: the real vandrel.exe of the practice folder (beside the practice
// packet.dll) driven from outside through its windows, as a user would, against the Windows
// practice client; the outcome read from the client's state and event log.
#include "DemoCave.h"
#include "HuntRecord.h"
#include "PracticeClientProcess.h"
#include "VandrelProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace vandrel::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr Square Start = DemoStart;

// A position line of the route list: X, Y and Z as six-digit upper-case hexadecimal numbers.
std::string PositionLine(Square at) {
  char line[32];
  std::snprintf(line, sizeof line, "%06X%06X%06X", at.x, at.y, at.z);
  return line;
}

int Loot(const json& state) {
  return CountWorn(state, GoldCoin) + CountWorn(state, Worm);
}

std::string BoxTexts(ProgramProcess& process) {
  std::string texts;
  for (HWND box : process.windows("#32770"))
    texts.append(BoxText(box)).append("\n");
  return texts;
}

class VandrelHunt : public ::testing::Test {
protected:
  void SetUp() override {
    // Nothing may leave this machine: the news goes to a port where nothing listens.
    SetEnvironmentVariableA("VANDREL_NEWS_ADDRESS", "http://127.0.0.1:9/tibianic-info.txt");
    const std::string folder = TempFolder("hunt");
    for (int slot = 0; slot <= 5; ++slot)
      CreateDirectoryA((folder + "\\" + std::to_string(slot)).c_str(), nullptr);
    bot_ = std::make_unique<Vandrel>(folder,
                                     PracticeClientProcess::PracticeFolder() + "\\vandrel.exe");
    ASSERT_NE(bot_->window(), nullptr) << "the practice folder's vandrel.exe showed no window";
  }

  Vandrel& bot() { return *bot_; }

  // Puts the player there, then records the square with the button; a position line must show
  // exactly that square.
  void recordAt(Square at, const char* button) {
    practice.checked({{"cmd", "move_player"}, {"x", at.x}, {"y", at.y}, {"z", at.z}});
    WaitForState(
        practice,
        [&](const json& state) {
          return state["player"]["x"] == at.x && state["player"]["y"] == at.y &&
                 state["player"]["z"] == at.z;
        },
        5s);
    const std::size_t before = bot().lines("way").size();
    bot().click(button);
    ASSERT_TRUE(WaitFor([&] { return bot().lines("way").size() > before; }))
        << button << " added no route line at " << PositionLine(at);
  }

  static PracticeClientOptions FastDemo() {
    PracticeClientOptions options;
    options.speed = 2.0; // the demo cave at twice its pace
    return options;
  }

  PracticeClientProcess practice{FastDemo()};
  std::unique_ptr<Vandrel> bot_;
};

TEST_F(VandrelHunt, RecordsARouteWithItsButtonsAndKillsAndLootsAListedMonster) {
  // Creatures the bot must leave alone: a name that only starts like a listed one, and Sam.
  SpawnRotwormQueen(practice);
  practice.checked({{"cmd", "pause"}, {"on", true}});

  bot().chooseClient(practice.window());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitFor([&] { return bot().text("BCButton1") == "Knight Alpha"; }, 5s))
      << "SELECT CLIENT shows " << bot().text("BCButton1");

  // A short route on floor 7 past the rotworms, recorded with "+".
  bot().click("BCButton4");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(bot().control("way")) != FALSE; }));
  const Square stops[] = {Start, {32008, 32006, 7}, {32012, 32006, 7}, {32009, 32003, 7}};
  std::vector<std::string> route;
  for (const Square& stop : stops) {
    recordAt(stop, "Button3");
    ASSERT_FALSE(HasFatalFailure());
    route.push_back(PositionLine(stop));
  }
  ASSERT_EQ(bot().lines("way"), route);

  bot().click("Button4");
  bot().answer("Rotworm");
  bot().click("Button7");
  bot().answer(std::to_string(GoldCoin));
  bot().click("Button7");
  bot().answer(std::to_string(Worm));
  ASSERT_EQ(bot().lines("monlist"), std::vector<std::string>{"Rotworm"});
  ASSERT_EQ(bot().lines("lootids"),
            (std::vector<std::string>{std::to_string(GoldCoin), std::to_string(Worm)}));
  practice.checked({{"cmd", "move_player"}, {"x", Start.x}, {"y", Start.y}, {"z", Start.z}});

  const json before = practice.state();
  const int lootBefore = Loot(before);
  std::set<std::uint32_t> spared = IdsNamed(before, "Rotworm Queen");
  const std::set<std::uint32_t> sam = IdsNamed(before, "Sam");
  spared.insert(sam.begin(), sam.end());
  ASSERT_EQ(spared.size(), 2u);

  for (const char* box : {"CheckBox2", "CheckBox3", "CheckBox4"}) { // walker, attacker, looter
    bot().click(box);
    ASSERT_TRUE(WaitFor([&] { return bot().ticked(box); })) << box << " is not ticked";
  }
  // The squares past Start are reached only by a walker that follows the route.
  auto walkedTheRoute = [&](const HuntRecord& seen) {
    for (const Square& stop : {stops[1], stops[2]})
      if (!seen.arrivedAt.count({stop.x, stop.y, stop.z})) return false;
    return true;
  };
  practice.checked({{"cmd", "pause"}, {"on", false}});

  // As long as the Linux hunt allows for a whole lap, stopping at the first error box.
  HuntRecord record;
  std::string boxes;
  const bool hunted = WaitFor(
      [&] {
        Sleep(480); // twice a second is enough for a hunt
        record.read(practice);
        boxes = BoxTexts(bot().process());
        return !boxes.empty() || (!record.killedNames.empty() && record.lootMoves >= 1 &&
                                  walkedTheRoute(record) && Loot(practice.state()) > lootBefore);
      },
      200s);
  const json after = practice.state();
  EXPECT_EQ(boxes, "") << "vandrel.exe showed a box";
  EXPECT_TRUE(hunted) << "kills " << record.killedNames.size() << ", loot moves "
                      << record.lootMoves << "; player at " << after["player"].dump();
  std::string arrivals;
  for (const auto& [x, y, z] : record.arrivedAt)
    arrivals.append(PositionLine({x, y, z})).append(" ");
  EXPECT_TRUE(walkedTheRoute(record))
      << "the walker did not reach the route's squares past Start; walks ended at " << arrivals;
  EXPECT_FALSE(record.attacked.empty());
  for (const std::uint32_t id : record.attacked)
    EXPECT_EQ(spared.count(id), 0u) << "attacked an unlisted creature " << id;
  for (const std::string& name : record.killedNames)
    EXPECT_EQ(name, "Rotworm");
  EXPECT_GT(Loot(after), lootBefore);
  EXPECT_GT(after["player"]["hp"].get<int>(), 0);
  EXPECT_EQ(record.floorsVisited, std::set<int>{}) << "the route stays on floor 7";
}

} // namespace
} // namespace vandrel::test
