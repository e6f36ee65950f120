// The bot's own client link, game messages and window input over the Win32 backend, against
// the Windows practice client and its packet.dll: what the bot reads and sends is checked
// through the client's control interface.
#include "PracticeBackend.h"
#include "actions/ActionPackets.h"
#include "actions/ClientInput.h"
#include "actions/LogSink.h"
#include "actions/PacketChannel.h"
#include "client/ClientLink.h"
#include "client/GameState.h"
#include "client/TargetState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vandrel {
namespace {

using nlohmann::json;
using test::PracticeClientProcess;
using namespace std::chrono_literals;

// Taking the two 200s as the map's corner, the player at 202, 202 stands on the third character of
// the third row. A step south to y 203 still lands on a dot, the last one before the bottom row of
// hashes. The Rat stands three columns east on the player's row.
const char* const Cave = R"(name cave
floor 7 200 200
##########
#........#
#........#
#........#
##########
end
player "Core Knight" x=202 y=202 z=7 hp=100 maxhp=120 mp=30 maxmp=40 cap=300 index=4
monster Rat x=205 y=202 z=7 hp=20 wander=0 body=3073
option attack=100000
)";

// Drops every entry, since this test judges packets by their effect on the client.
class NullLog : public LogSink {
public:
  void append(const std::string&) override {}
};

TEST(CoreOverPracticeClientTest, BotReadsWalksAndAttacksThroughTheWindowsPracticeClient) {
  test::PracticeClientOptions options;
  options.scenarioText = Cave;
  options.speed = 4;
  PracticeClientProcess client(options);
  test::PracticeBackend backend;
  ASSERT_TRUE(backend.platform().packets.available())
      << backend.platform().packets.expectedLocation();

  ClientLink link(backend.platform());
  const std::string line = test::ChooserLine(client.window());
  const auto lines = link.ClientListLines();
  ASSERT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
  // The link has to be tied to a client before the reads, input and packets below, which all go
  // through it.
  ASSERT_TRUE(link.ChooseClientLine(line));
  EXPECT_EQ(link.ClientProcess(), client.pid());

  TargetState target;
  GameState game(link, target);
  EXPECT_EQ(game.ReadPlayerX(), 202u);
  EXPECT_EQ(game.ReadPlayerY(), 202u);
  EXPECT_EQ(game.ReadPlayerMaxHp(), 120u);

  ClientInput input(link);
  input.UpdateGameViewCentre();
  // This snapshot predates the step: it serves the centre check here and the search for the Rat's
  // id further down.
  const json state = client.state();
  EXPECT_EQ(input.GameViewCentreX, state["centre"]["x"]);
  EXPECT_EQ(input.GameViewCentreY, state["centre"]["y"]);
  input.StepSouth();
  test::WaitForState(
      client, [](const json& s) { return s["player"]["y"] == 203; }, 5s);
  // The client has already reported the move, so this second wait covers only the bot's own
  // reading of it.
  EXPECT_TRUE(test::WaitUntil([&] { return game.ReadPlayerY() == 203u; }, 2s));

  // Zero stands for not found, so a missing Rat ends the test before an attack is sent.
  std::uint32_t rat = 0;
  for (const auto& creature : state["creatures"])
    if (creature["name"] == "Rat") rat = creature["id"];
  ASSERT_NE(rat, 0u);
  NullLog log;
  PacketChannel channel(link, backend.platform(), log);
  ActionPackets actions(link, game, channel);
  actions.AttackCreature(rat);
  test::WaitForState(
      client, [&](const json& s) { return s["target"] == rat; }, 5s);
  EXPECT_EQ(game.ReadTargetId(), rat);
}

} // namespace
} // namespace vandrel
