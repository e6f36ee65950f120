// Key and right-button messages to the client window, the game-view centre, the key state.
#include "actions/ClientInput.h"
#include "../client/CaseTable.h"
#include "BotFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vandrel {
namespace {
using fakes::BotFixture;
using fakes::FakeClient;
using fakes::SentMessage;
namespace WM = WindowMessage;

// Drives the input of a fresh BotFixture and compares what reaches the fake window, clock and key
// state. UpdateGameViewCentre turns the window's rectangle into GameViewCentreX and
// GameViewCentreY, and the right clicks start from these stored fields, so a test must call it or
// set the fields itself before it clicks. A click sends the press, sleeps 400 ms on the fake clock
// and sends the release, while key messages go out without a pause. With NoClient as the handle,
// neither kind of message is sent.
constexpr WindowHandle W = FakeClient::Window;

struct CentreCase {
  const char* name;
  WindowRect rect;
  std::int32_t x, y;
};

class GameViewCentreTest : public ::testing::TestWithParam<CentreCase> {};

// A window of 800 by 600 gives x = (805 - 175) / 2 = 315 and y = (570 - 145) / 2 = 212.5, which
// goes to 212. WidestRectangle spans 4294967295 pixels, more than a signed 32-bit value holds, so
// the edges have to be widened before they are subtracted; the halved result fits in 32 bits
// again.
TEST_P(GameViewCentreTest, FollowsTheWindowRectangle) {
  BotFixture f;
  // The rectangle has to be in place before the update, which reads it once and stores only the
  // centre.
  f.fake.windows.find(W)->rect = GetParam().rect;
  f.bot.input.UpdateGameViewCentre();
  EXPECT_EQ(f.bot.input.GameViewCentreX, GetParam().x);
  EXPECT_EQ(f.bot.input.GameViewCentreY, GetParam().y);
}

// W = |right - left| + 5, H = |bottom - top| - 30; centre ((W - 175) / 2, (H - 145) / 2), a half
// going to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameViewCentreTest,
    ::testing::Values(CentreCase{"Window800x600", {0, 0, 800, 600}, 315, 212},
                      CentreCase{"MovedWindow", {100, 50, 900, 650}, 315, 212},
                      CentreCase{"ReversedEdges", {800, 600, 0, 0}, 315, 212},
                      CentreCase{"HalfRoundsUpToEven", {0, 0, 801, 602}, 316, 214},
                      CentreCase{"HalfRoundsDownToEven", {0, 0, 803, 600}, 316, 212},
                      CentreCase{"WholeNumbers", {0, 0, 802, 601}, 316, 213},
                      CentreCase{"NarrowWindowNegative", {0, 0, 100, 100}, -35, -38},
                      CentreCase{"NegativeHalfToEven", {0, 0, 101, 106}, -34, -34},
                      CentreCase{"NegativeHalfToEvenDown", {0, 0, 103, 104}, -34, -36},
                      CentreCase{"WidestRectangle",
                                 {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                                 2147483562,
                                 2147483560}),
    CaseName());

struct ClickCase {
  const char* name;
  std::string direction;
  std::int32_t x, y; // with the centre at (315, 212)
};

class RightClickBesideTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(RightClickBesideTest, PressesAndReleasesTheRightButtonOnTheSquare) {
  BotFixture f;
  // Starting at 1000 rather than 0 shows that the messages carry the clock's time: press at 1000,
  // release at 1400 after the pause.
  f.fake.clock.now = 1000;
  f.bot.input.UpdateGameViewCentre();
  f.bot.input.RightClickBeside(GetParam().direction);
  // The y coordinate goes in the high 16 bits and x in the low 16. This plain sum is right only
  // while x is not negative, which holds for the cases here; negative values have their own test
  // below.
  const auto point = static_cast<std::uint32_t>(GetParam().y * 65536 + GetParam().x);
  EXPECT_EQ(f.fake.input.messages,
            (std::vector<SentMessage>{{W, WM::RightButtonDown, 2, point, 1000},
                                      {W, WM::RightButtonUp, 2, point, 1400}}));
  EXPECT_EQ(f.fake.clock.sleeps, (std::vector<std::int64_t>{400}));
}

// One square is 32 pixels, so from (315, 212) "up" gives y = 180 and "right" gives x = 347. The
// direction is matched exactly: another case, a trailing blank or an empty string moves nothing
// and clicks the centre.
INSTANTIATE_TEST_SUITE_P(Cases, RightClickBesideTest,
                         ::testing::Values(ClickCase{"Up", "up", 315, 180},
                                           ClickCase{"Down", "down", 315, 244},
                                           ClickCase{"Left", "left", 283, 212},
                                           ClickCase{"Right", "right", 347, 212},
                                           ClickCase{"CapitalUpIsTheCentre", "Up", 315, 212},
                                           ClickCase{"TrailingBlankIsTheCentre", "left ", 315, 212},
                                           ClickCase{"EmptyIsTheCentre", "", 315, 212}),
                         CaseName());

TEST(RightClick, LeftOfTheCentreGivesTheDocumentedParameter) {
  BotFixture f;
  // The centre is set by hand and no update is called, so the result also shows that
  // RightClickBeside uses the stored fields and does not measure the window again.
  f.bot.input.GameViewCentreX = 315;
  f.bot.input.GameViewCentreY = 212;
  f.bot.input.RightClickBeside("left");
  ASSERT_EQ(f.fake.input.messages.size(), 2u);
  EXPECT_EQ(f.fake.input.messages[0].lParam, 212u * 65536u + 283u);
  EXPECT_EQ(f.fake.input.messages[1].lParam, 212u * 65536u + 283u);
}

TEST(RightClick, CentreClicksThePlayersSquare) {
  BotFixture f;
  f.bot.input.GameViewCentreX = 10;
  f.bot.input.GameViewCentreY = 20;
  f.bot.input.RightClickCentre();
  EXPECT_EQ(f.fake.input.messages,
            (std::vector<SentMessage>{{W, WM::RightButtonDown, 2, 20 * 65536 + 10, 0},
                                      {W, WM::RightButtonUp, 2, 20 * 65536 + 10, 400}}));
}

// Each coordinate is cut to 16 bits by itself before the two are joined, so a negative x does not
// borrow from y. With x = -35 and y = 212 - 32 = 180 the high word stays 180 and the low word is
// 65501; adding the signed values would leave 179 in the high word.
TEST(RightClick, NegativeCoordinatesAreCarriedModulo65536) {
  BotFixture f;
  f.fake.windows.find(W)->rect = {0, 0, 100, 600}; // narrower than 170 pixels
  f.bot.input.UpdateGameViewCentre();
  ASSERT_EQ(f.bot.input.GameViewCentreX, -35);
  f.bot.input.RightClickBeside("up");
  ASSERT_EQ(f.fake.input.messages.size(), 2u);
  EXPECT_EQ(f.fake.input.messages[0].lParam, 180u * 65536u + (65536u - 35u));

  // The two messages of the first click must go, because the check below reads index 0.
  f.fake.input.messages.clear();
  f.bot.input.GameViewCentreX = -1;
  f.bot.input.GameViewCentreY = -1;
  f.bot.input.RightClickCentre();
  // Both halves are 0xFFFF. A signed sum, -65536 - 1, would give 0xFFFEFFFF instead.
  EXPECT_EQ(f.fake.input.messages[0].lParam, 0xFFFFFFFFu);
}

TEST(RightClick, NoClientSendsNothingButStillPauses) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.input.RightClickBeside("down");
  f.bot.input.RightClickCentre();
  EXPECT_TRUE(f.fake.input.messages.empty());
  // Two clicks of 400 ms each, on a clock that starts at 0: the pause does not depend on a message
  // having been sent.
  EXPECT_EQ(f.fake.clock.now, 800);
}

struct KeyCase {
  const char* name;
  std::function<void(ClientInput&)> act;
  // In the order of sending. The window, the lParam of 0 and the time of 0 are the same for all
  // cases, so the test adds them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected; // (message, virtual key)
};

class KeyMessageTest : public ::testing::TestWithParam<KeyCase> {};

// The whole list is compared, so a missing release, a swapped order or an extra message fails as
// well. The empty sleep list separates key presses from right clicks, which block for 400 ms.
TEST_P(KeyMessageTest, SendsKeyMessagesWithoutPause) {
  BotFixture f;
  GetParam().act(f.bot.input);
  std::vector<SentMessage> expected;
  for (const auto& [message, key] : GetParam().expected)
    expected.push_back({W, message, key, 0, 0});
  EXPECT_EQ(f.fake.input.messages, expected);
  EXPECT_TRUE(f.fake.clock.sleeps.empty());
}

// The steps use the Windows arrow keys: 0x25 left, 0x26 up, 0x27 right, 0x28 down. SendKeyMessage
// sends one half of a stroke, so a caller that sends Control down must also send it up; PressKey
// and the steps send both halves.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMessageTest,
    ::testing::Values(
        KeyCase{"StepNorth",
                [](ClientInput& i) { i.StepNorth(); },
                {{WM::KeyDown, 0x26}, {WM::KeyUp, 0x26}}},
        KeyCase{"StepSouth",
                [](ClientInput& i) { i.StepSouth(); },
                {{WM::KeyDown, 0x28}, {WM::KeyUp, 0x28}}},
        KeyCase{"StepWest",
                [](ClientInput& i) { i.StepWest(); },
                {{WM::KeyDown, 0x25}, {WM::KeyUp, 0x25}}},
        KeyCase{"StepEast",
                [](ClientInput& i) { i.StepEast(); },
                {{WM::KeyDown, 0x27}, {WM::KeyUp, 0x27}}},
        KeyCase{"ControlDown",
                [](ClientInput& i) { i.SendKeyMessage(KeyAction::Down, VirtualKey::Control); },
                {{WM::KeyDown, 0x11}}},
        KeyCase{"ControlUp",
                [](ClientInput& i) { i.SendKeyMessage(KeyAction::Up, VirtualKey::Control); },
                {{WM::KeyUp, 0x11}}},
        KeyCase{"PressKey",
                [](ClientInput& i) { i.PressKey(0x70); },
                {{WM::KeyDown, 0x70}, {WM::KeyUp, 0x70}}}),
    CaseName());

TEST(KeyMessages, NoClientSendsNothing) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.input.StepNorth();
  f.bot.input.SendKeyMessage(KeyAction::Down, VirtualKey::Control);
  EXPECT_TRUE(f.fake.input.messages.empty());
}

// A key counts as down while it is held, and also once for a press made since the last question.
// Asking therefore uses up such a press, and a second caller asking for the same key would miss
// it.
TEST(IsKeyDown, HeldKeysAndPressesSinceTheLastQuestion) {
  BotFixture f;
  f.fake.keys.held = {0x70};
  f.fake.keys.pressedOnce = {0x71};
  EXPECT_TRUE(f.bot.input.IsKeyDown(0x70));
  EXPECT_TRUE(f.bot.input.IsKeyDown(0x70));
  EXPECT_TRUE(f.bot.input.IsKeyDown(0x71));
  EXPECT_FALSE(f.bot.input.IsKeyDown(0x71)); // the press was reported once
  EXPECT_FALSE(f.bot.input.IsKeyDown(0x72));
  // Five calls make five questions, in order: no answer is cached, not even for the held key asked
  // twice.
  EXPECT_EQ(f.fake.keys.questions, (std::vector<std::uint8_t>{0x70, 0x70, 0x71, 0x71, 0x72}));
}

} // namespace
} // namespace vandrel
