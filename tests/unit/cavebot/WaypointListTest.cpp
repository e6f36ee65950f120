/*
 * Presses the buttons that build a route and checks the lines they leave in bot.way. Each
 * recording button adds the player's position as hex text; an action button then adds a second
 * line with its action, after asking a question for ropes and labels. The fake dialogs hand out
 * queued answers and keep each question, so its text and prefilled value can be checked as well.
 */
#include "cavebot/WaypointList.h"
#include "CavebotFixture.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

using fakes::CavebotFixture;
using Lines = std::vector<std::string>;

struct WaypointListTest : CavebotFixture, ::testing::Test {
  WaypointList list{bot};
};

// Each number is padded to six digits: 32369 is 0x7E71 and becomes 007E71, and floor 10 becomes
// 00000A. Adding lines leaves the selection at -1.
TEST_F(WaypointListTest, PlusRecordsThePositionAsEighteenUpperCaseHexDigits) {
  client.setPlayer(32369, 32241, 7);
  list.Button3Click();
  client.setPlayer(32000, 32000, 10);
  list.Button3Click();
  EXPECT_EQ(bot.way.lines(), (Lines{"007E71007DF1000007", "007D00007D0000000A"}));
  EXPECT_EQ(bot.way.selected(), -1);
}

// Without a client the position reads as zeros, and the button still adds a line instead of
// refusing.
TEST_F(WaypointListTest, PlusWithoutAClientRecordsZeros) {
  bot.link.ClientWindowHandle = NoClient;
  list.Button3Click();
  EXPECT_EQ(bot.way.lines(), (Lines{"000000000000000000"}));
}

// The position comes first so that the player is led to the square before the action is carried
// out there. The list is cleared for each button because lines are added at the end.
TEST_F(WaypointListTest, EachActionButtonAddsThePositionThenItsAction) {
  const std::pair<void (WaypointList::*)(), std::string> buttons[] = {
      {&WaypointList::Button9Click, "ladder"},     {&WaypointList::Button10Click, "use_up"},
      {&WaypointList::Button11Click, "use_down"},  {&WaypointList::Button12Click, "use_left"},
      {&WaypointList::Button13Click, "use_right"}, {&WaypointList::Button17Click, "uu"},
      {&WaypointList::Button18Click, "dd"},        {&WaypointList::Button19Click, "ll"},
      {&WaypointList::Button20Click, "rr"},
  };
  client.setPlayer(0x7D01, 0x7D02, 7);
  for (const auto& [button, action] : buttons) {
    bot.way.clear();
    (list.*button)();
    EXPECT_EQ(bot.way.lines(), (Lines{"007D01007D02000007", action})) << action;
  }
  EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(WaypointListTest, RopeAsksForTheSpotAfterItsPositionIsListed) {
  std::vector<std::size_t> questionsAtChange;
  // Notes how many questions had been asked at each change of the list. {0, 1} means that the
  // position was added before the question and the rope line after it.
  bot.way.changed = [&] { questionsAtChange.push_back(dialogs.questions.size()); };
  client.setPlayer(0x7D00, 0x7D00, 7);
  dialogs.answers = {"1386"};
  list.Button8Click();
  EXPECT_EQ(bot.way.lines(), (Lines{"007D00007D00000007", "rope1386"}));
  EXPECT_EQ(questionsAtChange, (std::vector<std::size_t>{0, 1}));
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].caption, "SPOT");
  EXPECT_EQ(dialogs.questions[0].prompt,
            "Type spot id. If you dont know it, Look on rope spot, and check id in SEEID (Info)");
  EXPECT_EQ(dialogs.questions[0].answer, "384");
}

TEST_F(WaypointListTest, QuestionAnswersAreTakenAsTypedAndCancelGivesThePrefilledOne) {
  // nullopt stands for a cancelled question, which falls back to the prefilled 384 or name. An
  // empty answer is different and leaves a bare "rope". Each click adds two lines, so the answers
  // show up at the odd indexes, and blanks are kept as typed.
  dialogs.answers = {std::nullopt, "", " 12 ", "hunt", std::nullopt};
  list.Button8Click();
  list.Button8Click();
  list.Button8Click();
  list.Button14Click();
  list.Button14Click();
  const Lines& lines = bot.way.lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "rope384");
  EXPECT_EQ(lines[3], "rope");
  EXPECT_EQ(lines[5], "rope 12 ");
  EXPECT_EQ(lines[7], ":hunt");
  EXPECT_EQ(lines[9], ":name");
  EXPECT_EQ(dialogs.questions[3].caption, "Label");
  EXPECT_EQ(dialogs.questions[3].prompt,
            "Add label name. Is needed when you add script to cavebot");
  EXPECT_EQ(dialogs.questions[3].answer, "name");
}

// With no row selected, minus removes nothing. Once row 1 is selected it takes out "b" alone, and
// clearing a list that is already empty has no effect.
TEST_F(WaypointListTest, MinusRemovesOnlyTheSelectedLineAndClearRemovesAll) {
  bot.way.setLines({"a", "b", "c"});
  list.Button5Click();
  EXPECT_EQ(bot.way.lines(), (Lines{"a", "b", "c"}));
  bot.way.select(1);
  list.Button5Click();
  EXPECT_EQ(bot.way.lines(), (Lines{"a", "c"}));
  list.Button27Click();
  EXPECT_TRUE(bot.way.empty());
  list.Button27Click();
  EXPECT_TRUE(bot.way.empty());
}

} // namespace
} // namespace vandrel
