/*
 * Runs the walker's tick over routes given as text lines and checks where it sends the player,
 * which input it makes and which row it selects next. The selected row of bot.way is the walker's
 * place in the route and carries over from tick to tick. A position line is written to the client
 * again on each tick until the player stands there, while an action line acts once and moves on. A
 * hook puts selection changes on the same timeline as keys, clicks and memory writes, so the tests
 * can compare their order and times.
 */
#include "cavebot/Walker.h"
#include "CavebotFixture.h"
#include "bot/Errors.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

namespace M = ClientMemoryMap;
using fakes::CavebotFixture;
using fakes::Hex;
using Events = std::vector<std::string>;

constexpr int Self = 3;
// A position is three fields of six hex digits: x, y and floor. P1 is (0x7D05, 0x7D00, 7), P2 lies
// ten squares south of it, and P3 five squares west of P2.
const std::string P1 = "007D05007D00000007";
const std::string P2 = "007D05007D0A000007";
const std::string P3 = "007D00007D0A000007";

struct WalkerTest : CavebotFixture, ::testing::Test {
  Walker walker{bot};

  // CheckBox2 switches the walker on. The player starts on none of the three positions, so the
  // first tick on any of them does not count as an arrival.
  WalkerTest() {
    bot.link.SelfIndex = Self;
    bot.controls.CheckBox2 = true;
    client.setPlayer(0x7D00, 0x7D00, 7);
    bot.way.selectionChanged = [this](int row) { timeline.add("select " + std::to_string(row)); };
  }
  // Reads back what the walker last wrote to the client; a tick that writes no position leaves the
  // earlier destination here.
  std::pair<std::uint32_t, std::uint32_t> destination() const {
    return {client.u32(M::GoToXAddress), client.u32(M::GoToYAddress)};
  }
  // The fake client's walk: the player is at the destination at once.
  void arrive() {
    const auto [x, y] = destination();
    client.setPlayer(x, y, 7);
  }
  std::string clearTargetWrite() const { return "write " + Hex(M::TargetIdAddress) + "=0/4"; }
};

// A place takes two ticks: one writes the destination, and the next finds the player there and
// selects the following row. Reaching row 2, the last, sends the walker back to row 0 before P3 is
// read, so twelve ticks give six visits that swap between P1 and P2.
TEST_F(WalkerTest, TheLastLineOfTheRouteIsNeverWalkedTo) {
  bot.way.setLines({P1, P2, P3});
  std::vector<std::pair<std::uint32_t, std::uint32_t>> visited;
  for (int tick = 0; tick < 12; ++tick) {
    walker.walkerTimer();
    if (visited.empty() || visited.back() != destination()) visited.push_back(destination());
    arrive();
  }
  using D = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(visited, (std::vector<D>{{0x7D05, 0x7D00},
                                     {0x7D05, 0x7D0A},
                                     {0x7D05, 0x7D00},
                                     {0x7D05, 0x7D0A},
                                     {0x7D05, 0x7D00},
                                     {0x7D05, 0x7D0A}}));
}

// If the last row were read first, "ladder" would cause a right click. Instead the selection goes
// to row 0 and P1 is written in the same tick.
TEST_F(WalkerTest, ASelectionOnTheLastRowWrapsBeforeTheLineIsRead) {
  bot.way.setLines({P1, P2, "ladder"});
  bot.way.select(2);
  walker.walkerTimer();
  EXPECT_EQ(destination(), (std::pair<std::uint32_t, std::uint32_t>{0x7D05, 0x7D00}));
  EXPECT_TRUE(timeline.only({"right"}).empty());
  EXPECT_EQ(bot.way.selected(), 0);
}

// Row 0 is also the last row, so the wrap leads straight back to it and the step is repeated. Key
// codes on the timeline are hexadecimal Windows virtual keys: 25 left, 26 up, 27 right, 28 down.
TEST_F(WalkerTest, ASingleLineIsCarriedOutOnEveryTick) {
  bot.way.setLines({"uu"});
  walker.walkerTimer();
  walker.walkerTimer();
  EXPECT_EQ(timeline.only({"key down"}), (Events{"key down 26", "key down 26"}));
  EXPECT_EQ(bot.way.selected(), 0);
}

TEST_F(WalkerTest, APositionWritesTheWalkingFlagAndDestinationWithTheirSizes) {
  bot.way.setLines({P2, P1, P3});
  client.setPlayer(0x7D00, 0x7D00, 0x107); // only the floor's low byte goes to the client
  walker.walkerTimer();
  const std::uint32_t walkingFlag = M::CreatureRecordAddress(Self) + M::CreatureWalkingOffset;
  // Creature records are 156 bytes apart, so record 3 has its flag 468 bytes after that of record
  // 0. The order below matters too: flag first, then x, y and floor, with one byte each for flag
  // and floor and four for each coordinate.
  EXPECT_EQ(walkingFlag, 0x5C68FCu + 156u * Self);
  EXPECT_EQ(timeline.only({"write", "key", "send"}),
            (Events{"write " + Hex(walkingFlag) + "=1/1", "write 5C6890=7D05/4",
                    "write 5C688C=7D0A/4", "write 5C6888=7/1"}));
  EXPECT_EQ(bot.way.selected(), 0); // not there yet
}

// One square short in y keeps the row. The exact square counts as arrival even on floor 6, though
// the line names floor 7. The two writes of x show that the arriving tick still writes its
// destination before the next row is selected.
TEST_F(WalkerTest, ArrivalIsExactXAndYOnAnyFloorAndMovesOnInTheSameTick) {
  bot.way.setLines({P2, P1, P3});
  client.setPlayer(0x7D05, 0x7D09, 7);
  walker.walkerTimer();
  EXPECT_EQ(bot.way.selected(), 0);
  client.setPlayer(0x7D05, 0x7D0A, 6);
  walker.walkerTimer();
  EXPECT_EQ(bot.way.selected(), 1);
  EXPECT_EQ(timeline.only({"write 5C6890"}).size(), 2u);
}

// Text that matches no action word is read as a position, and a field that is missing or not hex
// becomes 0 without an error: "007D0Azzzzzz" keeps its x and gets y 0. The second line, P1, keeps
// row 0 from being the last row.
TEST_F(WalkerTest, HexFieldsAreReadEitherCaseAndABadFieldCountsAsZero) {
  const std::tuple<std::string, std::uint32_t, std::uint32_t> cases[] = {
      {"007d0a007D0B000007", 0x7D0A, 0x7D0B},
      {"Rope", 0, 0}, // capital R is no rope line
      {"xyz", 0, 0},
      {"007D0Azzzzzz", 0x7D0A, 0},
      {"007D0A", 0x7D0A, 0},
  };
  for (const auto& [entry, x, y] : cases) {
    bot.way.setLines({entry, P1});
    walker.walkerTimer();
    EXPECT_EQ(destination(), (std::pair{x, y})) << entry;
    EXPECT_EQ(bot.way.selected(), 0) << entry;
  }
}

// The three steps are repeated on each tick while the text stays, with no pause between them, and
// the walk to the line's position still follows. The match is case-sensitive, so "first" causes no
// step.
TEST_F(WalkerTest, FirstInTheStatusTextStepsWestEastWestBeforeTheWrites) {
  bot.way.setLines({P2, P1});
  client.setText(M::StatusTextAddress, "You are First in line");
  walker.walkerTimer();
  walker.walkerTimer();
  const Events oneTick{"key down 25",
                       "key up 25",
                       "key down 27",
                       "key up 27",
                       "key down 25",
                       "key up 25",
                       "write " + Hex(M::CreatureRecordAddress(Self) + 76) + "=1/1",
                       "write 5C6890=7D05/4",
                       "write 5C688C=7D0A/4",
                       "write 5C6888=7/1"};
  Events twoTicks = oneTick;
  twoTicks.insert(twoTicks.end(), oneTick.begin(), oneTick.end());
  EXPECT_EQ(timeline.only({"key", "write"}), twoTicks);
  EXPECT_TRUE(fake.clock.sleeps.empty());

  timeline.events.clear();
  client.setText(M::StatusTextAddress, "first");
  walker.walkerTimer();
  EXPECT_TRUE(timeline.only({"key"}).empty());
}

// An action entry: its input, the move to the next row, 600 ms, then the target is dropped.
struct ActionCase {
  std::string entry;
  std::vector<std::string> input; // filled in from the centre for right clicks
  // Time between the start of the tick and the move to the next row; the 600 ms pause comes on
  // top. A right click takes 400, a key step 0.
  int holdMs;
};

TEST_F(WalkerTest, ActionEntriesActThenMoveOnThenPauseAndClearTheTarget) {
  bot.input.UpdateGameViewCentre();
  const int cx = bot.input.GameViewCentreX, cy = bot.input.GameViewCentreY;
  auto click = [](int x, int y) {
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    return Events{"right down " + at, "right up " + at};
  };
  // Words are found anywhere in the line and by exact case. "ladder" contains "dd" as well, so it
  // has to be tested before "dd" or it would become a step south. The use_ lines click 32 pixels
  // from the centre, towards the named side.
  const ActionCase cases[] = {
      {"uu", {"key down 26", "key up 26"}, 0},
      {"dd", {"key down 28", "key up 28"}, 0},
      {"ll", {"key down 25", "key up 25"}, 0},
      {"rr", {"key down 27", "key up 27"}, 0},
      {"Ladder", {"key down 28", "key up 28"}, 0}, // "dd" inside it: a step south
      {"ladder", click(cx, cy), 400},
      {"use_up", click(cx, cy - 32), 400},
      {"use_down", click(cx, cy + 32), 400},
      {"use_left", click(cx - 32, cy), 400},
      {"use_right", click(cx + 32, cy), 400},
  };
  for (const auto& c : cases) {
    bot.target.TargetId = 77; // set by hand: the walker would not act on an active target
    bot.way.setLines({c.entry, P1, P2});
    timeline.events.clear();
    const std::int64_t start = fake.clock.now;
    walker.walkerTimer();
    // Events are cleared after setLines, so this first selection is made by the tick itself. For
    // "use_up" the rest is a click, row 1 selected at 400 ms and the target cleared at 1000 ms.
    Events expected{"select 0"};
    expected.insert(expected.end(), c.input.begin(), c.input.end());
    expected.push_back("select 1");
    expected.push_back(clearTargetWrite());
    EXPECT_EQ(timeline.only({"key", "right", "select", "write", "send"}), expected) << c.entry;
    EXPECT_EQ(timeline.timeOf("select 1"), start + c.holdMs) << c.entry;
    EXPECT_EQ(timeline.timeOf(clearTargetWrite()), start + c.holdMs + 600) << c.entry;
    EXPECT_EQ(bot.target.TargetId, 0u) << c.entry;
  }
}

// ":a[b" has both a colon and a bracket, and the label stays "before", so the bracket is tested
// first. Each of these lines takes one tick and makes no input or pause. "wait" only raises the
// timer's interval from 1000 to 60000, and "restart" selects row 0.
TEST_F(WalkerTest, PassedOverLabelWaitAndRestartLines) {
  bot.CurrentLabel = "before";
  bot.way.setLines({":a[b", ":hunt", "[note]", "wait", P1, "restart", P2, P3});
  walker.walkerTimer();
  EXPECT_EQ(bot.CurrentLabel, "before");
  EXPECT_EQ(bot.way.selected(), 1);
  walker.walkerTimer();
  EXPECT_EQ(bot.CurrentLabel, "hunt");
  walker.walkerTimer();
  EXPECT_EQ(bot.way.selected(), 3);
  EXPECT_EQ(bot.timers.walker.interval(), 1000);
  walker.walkerTimer();
  EXPECT_EQ(bot.timers.walker.interval(), 60000);
  EXPECT_EQ(bot.way.selected(), 4);
  client.setPlayer(0x7D05, 0x7D00, 7);
  walker.walkerTimer(); // arrives on P1
  walker.walkerTimer(); // restart
  EXPECT_EQ(bot.way.selected(), 0);
  EXPECT_TRUE(timeline.only({"key", "right", "send"}).empty());
  EXPECT_TRUE(fake.clock.sleeps.empty());
}

// Nothing sets the interval back, so once a wait line is met all later ticks are a minute apart.
// Ticks 0 and 5 land on the wait line: between them come uu, two ticks for P1, and ladder. The
// second time the value is already 60000, yet changed still fires, which makes two.
TEST_F(WalkerTest, AWaitLineSlowsEveryLaterTickOfEveryKind) {
  int intervalChanges = 0;
  bot.timers.walker.changed = [&] { ++intervalChanges; };
  bot.way.setLines({"wait", "uu", P1, "ladder", P2});
  for (int tick = 0; tick < 8; ++tick) {
    walker.walkerTimer();
    arrive();
    EXPECT_EQ(bot.timers.walker.interval(), 60000) << tick;
  }
  EXPECT_EQ(intervalChanges, 2); // the wait line, met twice
}

// The colon may stand anywhere in the line. The copy starts at the second character whatever that
// is, so here the label keeps its colon and has room for 99 of the 120 letters.
TEST_F(WalkerTest, TheLabelIsTakenFromTheSecondCharacterAtMostOneHundred) {
  bot.way.setLines({"x:" + std::string(120, 'n'), P1});
  walker.walkerTimer();
  EXPECT_EQ(bot.CurrentLabel, ":" + std::string(99, 'n'));
}

// At most five characters are read, so "rope123456" gives 12345, and a leading blank is accepted.
// In the frame the rope's id is in bytes 8 and 9 and the spot's in 16 and 17, low byte first.
TEST_F(WalkerTest, RopeUsesTheSpotIdFromCharactersFiveToNine) {
  client.setContainer(0, "Backpack", 20, {{3031, 5}, {RopeItemId, 1}});
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"rope384", 384}, {"rope1386", 1386}, {"rope123456", 12345}, {"rope 77", 77}};
  for (const auto& [entry, spot] : cases) {
    // Frames pile up across cases, so they are cleared to make frames()[0] belong to this line.
    fake.packets.frames.clear();
    bot.way.setLines({entry, P1});
    timeline.events.clear();
    walker.walkerTimer();
    ASSERT_EQ(frames().size(), 1u) << entry;
    const auto f = frames()[0];
    EXPECT_EQ(f[2], 0x83) << entry;
    EXPECT_EQ(f[8] | f[9] << 8, static_cast<int>(RopeItemId)) << entry;
    EXPECT_EQ(static_cast<std::uint32_t>(f[16] | f[17] << 8), spot) << entry;
    EXPECT_EQ(bot.way.selected(), 1) << entry;
    EXPECT_EQ(timeline.timeOf(clearTargetWrite()), timeline.timeOf("select 1") + 600) << entry;
  }
}

TEST_F(WalkerTest, ARopeLineThatIsNoNumberReportsOnceAndStaysCurrent) {
  client.setContainer(0, "Backpack", 20, {{RopeItemId, 1}});
  bot.way.setLines({":ropeguy", P1}); // "rope" is tested before ":"
  try {
    walker.walkerTimer();
    FAIL() << "no conversion error";
  } catch (const ConversionError& error) {
    // The number is cut from a fixed place in the line, not from behind the word: characters five
    // to nine of ":ropeguy" are "eguy".
    EXPECT_STREQ(error.what(), "\"eguy\" is an invalid integer");
  }
  EXPECT_EQ(bot.way.selected(), 0);
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(bot.CurrentLabel, "");

  // Later ticks wait on the line quietly instead of raising a box every second.
  EXPECT_NO_THROW(walker.walkerTimer());
  EXPECT_NO_THROW(walker.walkerTimer());
  EXPECT_EQ(bot.way.selected(), 0);
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(fake.clock.sleeps.empty());

  // Switching the walker off and on again reports it anew.
  bot.controls.CheckBox2 = false;
  // This tick runs while the walker is off, so that it meets the switched-off state before the box
  // is ticked again.
  walker.walkerTimer();
  bot.controls.CheckBox2 = true;
  EXPECT_THROW(walker.walkerTimer(), ConversionError);

  // So does another broken rope line, and a fixed line is carried out.
  bot.way.setLines({"rope", P1});
  // A bare "rope" leaves an empty spot id, which is no number either. The line differs from the
  // one already reported, so it raises its own error.
  EXPECT_THROW(walker.walkerTimer(), ConversionError);
  bot.way.setLines({"rope384", P1});
  walker.walkerTimer();
  EXPECT_EQ(frames().size(), 1u);
  EXPECT_EQ(bot.way.selected(), 1);
}

TEST_F(WalkerTest, IdleTicksOnlyUpdateTheGameViewCentre) {
  bot.way.setLines({"uu", P1});
  auto* window = fake.windows.find(fakes::FakeClient::Window);
  int width = 800;
  bot.input.UpdateGameViewCentre();
  // Widening the window by 100 must move the centre by 50, which proves that the tick measured the
  // window again. The count starts at 800 so that the first change, to 900, is also a step of 100.
  auto idleTick = [&] {
    window->rect.right = (width += 100);
    const int before = bot.input.GameViewCentreX;
    walker.walkerTimer();
    EXPECT_EQ(bot.input.GameViewCentreX, before + 50);
  };
  bot.target.TargetActive = true;
  idleTick();
  bot.target.TargetActive = false;
  bot.controls.CheckBox2 = false;
  idleTick();
  bot.controls.CheckBox2 = true;
  bot.way.clear();
  idleTick();
  EXPECT_TRUE(timeline.only({"write", "key", "right", "send"}).empty());
  // An idle tick must not even select the first row.
  EXPECT_EQ(bot.way.selected(), -1);
}

} // namespace
} // namespace vandrel
