// The widths the status informer writes and reads, checked on the bytes next to each cell.
#include "BotFixture.h"
#include "features/StatusInformer.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct InformerWidths : fakes::BotFixture, ::testing::Test {
  StatusInformer informer{bot};
  InformerWidths() {
    client.setPlayer(32000, 31000, 7, 0x10000042);
    client.setCreature(0, {.id = 0x10000042, .name = "Knight", .x = 32000, .y = 31000, .z = 7});
  }
};

TEST_F(InformerWidths, TheLightIsThreeBytesAndItsColourFour) {
  // Record 0 starts at 0x5C68B0: light at +116, colour at +120, health at +132.
  const std::uint32_t light = 0x5C68B0 + 116;
  fake.memory.setBytes(fakes::FakeClient::Pid, light,
                       Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1});
  bot.controls.CheckBox1 = true;
  informer.informatorTimer();
  EXPECT_EQ(client.bytes(light, 9), (Bytes{0x64, 0, 0, 0xA4, 0xFF, 0xFF, 0, 0, 0xC1}));
}

TEST_F(InformerWidths, TheDestinationFloorIsShownAsAWhole32BitCell) {
  client.setU32(0x5C6888, 0x01020307);
  informer.informatorTimer();
  const std::string status = bot.controls.Label2.get();
  EXPECT_EQ(status.substr(status.rfind("\r\n") + 2), "GOTOZ:16909063");
}

} // namespace
} // namespace vandrel
