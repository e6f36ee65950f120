// Rules of the actions that a byte dump of the messages alone does not show: what the client's
// memory holds when a message leaves, and how many messages one call sends.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "bot/Bot.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using Frame = std::vector<std::uint8_t>;

// Notes the client's attacked-creature cell (0x5C681C) at the moment each frame is handed over.
class CellAtSend : public PacketLibrary {
public:
  CellAtSend(fakes::RecordingPacketLibrary& packets, fakes::FakeClient& client)
      : packets_(packets), client_(client) {}
  bool available() const override { return true; }
  std::string expectedLocation() const override { return packets_.expectedLocation(); }
  void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                  std::uint32_t arg4) override {
    attackedCell.push_back(client_.u32(0x5C681C));
    packets_.sendPacket(pid, frame, arg3, arg4);
  }
  std::vector<std::uint32_t> attackedCell;

private:
  fakes::RecordingPacketLibrary& packets_;
  fakes::FakeClient& client_;
};

struct ActionRules : ::testing::Test {
  fakes::FakePlatform fake;
  fakes::FakeClient client{fake};
  CellAtSend packets{fake.packets, client};
  Platform platform{fake.memory, fake.windows, fake.input,  fake.keys,     packets,
                    fake.sound,  fake.clock,   fake.random, fake.privilege};
  fakes::ScriptedDialogs dialogs;
  fakes::RecordingUiHooks ui;
  fakes::RecordingLog log;
  Bot bot{platform, dialogs, ui, log};

  ActionRules() { bot.link.ClientWindowHandle = fakes::FakeClient::Window; }
  std::vector<Frame> frames() const { return fakes::FrameBytes(fake.packets); }
};

TEST_F(ActionRules, AttackCreatureWritesTheAttackedCellBeforeItSends) {
  bot.actions.AttackCreature(0x40000007);
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(frames()[0], (Frame{5, 0, 0xA1, 0x07, 0, 0, 0x40}));
  EXPECT_EQ(packets.attackedCell, (std::vector<std::uint32_t>{0x40000007}));
}

TEST_F(ActionRules, UseRopeUsesTheFirstRopeOfEveryOpenContainer) {
  client.setPlayer(0x7D01, 0x7A02, 6);
  client.setContainer(0, "Backpack", 20, {{3031, 5}, {2120, 1}, {2120, 1}});
  client.setContainer(1, "Bag", 8, {{2120, 1}});
  client.setContainer(2, "Bag", 8, {{2006, 1}});
  client.setContainer(3, "Bag", 8, {{3031, 1}, {3031, 1}, {2120, 1}});
  bot.actions.UseRope(386);
  // Rope 2120 (48 08) from container c, slot k, on the ground item 386 (82 01) at the player.
  EXPECT_EQ(frames(), (std::vector<Frame>{{17, 0, 0x83, 0xFF, 0xFF, 0x40, 0, 1, 0x48, 0x08, 1, 0x01,
                                           0x7D, 0x02, 0x7A, 6, 0x82, 0x01, 0},
                                          {17, 0, 0x83, 0xFF, 0xFF, 0x41, 0, 0, 0x48, 0x08, 0, 0x01,
                                           0x7D, 0x02, 0x7A, 6, 0x82, 0x01, 0},
                                          {17, 0, 0x83, 0xFF, 0xFF, 0x43, 0, 2, 0x48, 0x08, 2, 0x01,
                                           0x7D, 0x02, 0x7A, 6, 0x82, 0x01, 0}}));
}

} // namespace
} // namespace vandrel
