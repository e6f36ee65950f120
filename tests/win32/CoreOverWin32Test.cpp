// The client link, packet channel and client input of the core over the real Win32 backend,
// against the stand-in client.
#include "PacketRecorder.h"
#include "StandInLayout.h"
#include "StandInProcess.h"
#include "actions/ClientInput.h"
#include "actions/LogSink.h"
#include "actions/PacketChannel.h"
#include "client/ClientLink.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vandrel {
namespace {

using namespace vandrel::standin;
using test::StandInProcess;

// Keeps the entries in order, so a test can check how many there are and pick one by index.
class RecordingLog : public LogSink {
public:
  void append(const std::string& entry) override { entries.push_back(entry); }
  std::vector<std::string> entries;
};

// One client process serves the whole suite, while the backend and link are made afresh for each
// test. Each test therefore has to choose the client itself, and what an earlier test wrote or
// sent to the client may still be there.
class CoreOverWin32Test : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    client_ = std::make_unique<StandInProcess>(test::UniqueClientTitle("core"));
  }
  static void TearDownTestSuite() { client_.reset(); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a client that did not start is
    // reported here with its reason.
    ASSERT_EQ(client_->startProblem(), "");
    char line[300];
    // The handle is padded to eight upper-case hex digits: 0x1A2B gives "$00001A2B " and then the
    // title.
    std::snprintf(line, sizeof line, "$%08X %s", client_->handle(), client_->title().c_str());
    chooserLine_ = line;
  }

  StandInProcess& client() { return *client_; }

  Win32Platform backend_;
  // Built from backend_, so it must stay declared after it.
  ClientLink link_{backend_.platform()};
  std::string chooserLine_;
  static std::unique_ptr<StandInProcess> client_;
};

std::unique_ptr<StandInProcess> CoreOverWin32Test::client_;

TEST_F(CoreOverWin32Test, ChooserListsTheClientAndChoosingItReachesItsMemory) {
  const auto lines = link_.ClientListLines();
  ASSERT_NE(std::find(lines.begin(), lines.end(), chooserLine_), lines.end());
  ASSERT_TRUE(link_.ChooseClientLine(chooserLine_));
  EXPECT_EQ(link_.ClientWindowHandle, client().handle());
  EXPECT_EQ(link_.ClientProcess(), client().pid());

  // The value read here is itself an address; a second read at that address yields the player's x.
  const std::uint32_t player = link_.ReadInt32(PlayerPointerAddress);
  EXPECT_EQ(link_.ReadInt32(player), PlayerX);
  EXPECT_EQ(link_.ReadText(CreatureRecordAddress(0) + CreatureNameOffset), PlayerName);
  // 0x0F ends a text, and the read of 255 bytes runs into the unreadable page after it.
  EXPECT_EQ(link_.ReadText(StatusTextAddress), "First stand-in status");

  // Only three bytes are written, so the check masks off the fourth: 100 is compared with the low
  // 24 bits.
  link_.WriteValue(GoToXAddress, 100, 3);
  EXPECT_EQ(link_.ReadInt32(GoToXAddress) & 0xFFFFFF, 100u);
  link_.WriteValue(GoToYAddress, 0xFFFFFFFF, 4);
  EXPECT_EQ(link_.ReadInt32(GoToYAddress), 0xFFFFFFFFu);
  // The count of four takes in the byte after "abc", which has to end the text or the rest of the
  // longer status would follow it.
  link_.WriteText(StatusTextAddress, "abc", 4);
  EXPECT_EQ(link_.ReadText(StatusTextAddress), "abc");
  // A count of two replaces only "xy"; the "c" from the write before stays, giving "xyc".
  link_.WriteText(StatusTextAddress, "xyz", 2);
  EXPECT_EQ(link_.ReadText(StatusTextAddress), "xyc");
}

TEST_F(CoreOverWin32Test, SendRawHandsTheFrameToPacketDllForTheChosenClient) {
  ASSERT_TRUE(link_.ChooseClientLine(chooserLine_));
  RecordingLog log;
  PacketChannel channel(link_, backend_.platform(), log);
  test::PacketRecorder recorder(backend_.platform().packets.expectedLocation());
  ASSERT_TRUE(recorder.ready());
  // Drops calls recorded earlier, so that the two sends below are calls 0 and 1.
  recorder.clear();

  channel.SendRaw({0x15});
  channel.SendRaw({0x97, 0x01, 0x02, 0x00, 0x68, 0x69});
  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].pid, client().pid());
  EXPECT_EQ(calls[0].arg3, 1u);
  EXPECT_EQ(calls[0].arg4, 0u);
  // The frame opens with the payload's length as two bytes, low byte first, and the first payload
  // byte goes out one lower: 0x15 becomes 01 00 14. In the second frame 0x97 becomes 0x96 and the
  // other five bytes are unchanged.
  EXPECT_EQ(calls[0].frame, (std::vector<std::uint8_t>{0x01, 0x00, 0x14}));
  EXPECT_EQ(calls[1].frame,
            (std::vector<std::uint8_t>{0x06, 0x00, 0x96, 0x01, 0x02, 0x00, 0x68, 0x69}));
  ASSERT_EQ(log.entries.size(), 4u);
  // Two sends leave four entries. The last shows the whole second frame as text, length bytes
  // included: six unprintable bytes as dots, then 0x68 0x69 as "hi".
  EXPECT_EQ(log.entries[3], " ......hi");
}

TEST_F(CoreOverWin32Test, StepsAndClicksArriveAtTheClientWindow) {
  ASSERT_TRUE(link_.ChooseClientLine(chooserLine_));
  ClientInput input(link_);
  input.UpdateGameViewCentre(); // 800 x 600: centre (315, 212)
  EXPECT_EQ(input.GameViewCentreX, 315);
  EXPECT_EQ(input.GameViewCentreY, 212);

  // The client outlives single tests, so only messages after this count are compared.
  const std::size_t before = client().messages().size();
  input.StepWest();
  input.RightClickBeside("left");
  input.RightClickBeside("Up");
  // Each entry is message, wParam and lParam in hex: left arrow down and up, then right button
  // down and up. The lParam holds y above x, so 00D4011B is (283, 212), 32 pixels left of the
  // centre, and 00D4013B is (315, 212), the centre itself.
  EXPECT_EQ(client().messagesSince(before), (std::vector<std::string>{
                                                "0100 00000025 00000000",
                                                "0101 00000025 00000000",
                                                "0204 00000002 00D4011B",
                                                "0205 00000002 00D4011B",
                                                "0204 00000002 00D4013B",
                                                "0205 00000002 00D4013B",
                                            }));
}

} // namespace
} // namespace vandrel
