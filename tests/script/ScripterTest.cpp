// The host routines and the Scripter timer over the fake client, in virtual time.
#include "BotFixture.h"
#include "bot/Errors.h"
#include "scripter/HostRoutines.h"
#include "scripter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <functional>

namespace vandrel {
namespace {

using Frame = std::vector<std::uint8_t>;

// Drives ScriptRunner one timer tick at a time over a fake client and checks what a script sends,
// reads, writes and shows. tick() stores the script and ticks CheckBox5 before it calls
// ScripterTimer; the effects then collect in the fixture as packet frames, message boxes, log
// entries, client memory and virtual time. They add up over ticks, so tests clear them before a
// second look. The caret double records positions and can call back at the moment of a move. The
// re-entry test builds its own bot, with dialogs that tick the timer again.
class RecordingCaret : public ScriptCaret {
public:
  void moveCaretTo(std::uint32_t position) override {
    positions.push_back(position);
    // An empty std::function throws when called, and most tests set no hook. The position is
    // stored first, so a hook already finds it in the list.
    if (whenMoved) whenMoved();
  }
  std::vector<std::uint32_t> positions;
  std::function<void()> whenMoved;
};

struct Scripter : ::testing::Test {
  fakes::BotFixture f;
  RecordingCaret caret;
  // Must stay below f and caret: members are built in the order of declaration, and the runner is
  // given both.
  ScriptRunner runner{f.bot, caret};

  // Runs one tick of the Scripter timer with the given script, "Enabled" ticked.
  void tick(const std::string& script) {
    f.bot.memo1 = script;
    // Set anew on each call because a compiler message, even a hint, unticks it and the next
    // script would not run.
    f.bot.controls.CheckBox5 = true;
    runner.ScripterTimer();
  }
  std::vector<std::string>& boxes() { return f.dialogs.messages; }
};

TEST_F(Scripter, ExampleScriptUsesTheFluidFromEachContainerWhileF1IsDown) {
  f.client.setPlayer(100, 200, 7);
  f.client.setContainer(0, "Backpack", 20, {{2006, 1}, {3031, 5}});
  f.client.setContainer(1, "Bag", 8, {{2006, 1}});
  f.bot.controls.CheckBox5 = true;
  runner.ScripterTimer(); // the editor's text at start is the example script
  EXPECT_TRUE(f.frames().empty());
  EXPECT_TRUE(boxes().empty());

  // 0x70 is the Windows virtual key code of F1, and 0x71 below is F2.
  f.fake.keys.held.insert(0x70);
  runner.ScripterTimer();
  // Two containers hold item 2006, so two frames are sent; the stack of item 3031 adds none.
  ASSERT_EQ(f.frames().size(), 2u);
  for (const Frame& frame : f.frames()) {
    ASSERT_GE(frame.size(), 3u);
    // The first two bytes of a frame are its length, low byte first, so the message type is the
    // third.
    EXPECT_EQ(frame[2], 0x83); // use with
  }
  EXPECT_EQ(f.log.entries.size(), 4u); // two debug-log lines per message

  // Assigning the set releases F1 and presses F2 in one step, so the tick sends the say frame
  // alone.
  f.fake.keys.held = {0x71};
  f.fake.packets.frames.clear();
  runner.ScripterTimer();
  ASSERT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(f.frames()[0][2], 0x96); // say
  EXPECT_TRUE(f.bot.controls.CheckBox5.get());
}

TEST_F(Scripter, PacketSendsTheFirstLenBytesOfTheArray) {
  tick("begin packet([$15], 1); end.");
  ASSERT_EQ(f.frames().size(), 1u);
  // The first byte goes out one lower than the script gave it: $15 as 0x14, and $A1 as 0xA0
  // further down. Later bytes are sent unchanged.
  EXPECT_EQ(f.frames()[0], (Frame{0x01, 0x00, 0x14}));

  f.fake.packets.frames.clear();
  // LongToByte shifts but does not mask. Index 1 gives the whole value and index 2 gives $123456;
  // storing them in a byte leaves 0x78 and 0x56. Length 3 keeps b[3] out of the frame.
  tick("var b: array[0..3] of byte;\nbegin\n  b[0] := $A1; b[1] := LongToByte($12345678, 1);\n"
       "  b[2] := LongToByte($12345678, 2);\n  packet(b, 3);\nend.");
  ASSERT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(f.frames()[0], (Frame{0x03, 0x00, 0xA0, 0x78, 0x56}));
}

TEST_F(Scripter, PacketLengthBeyondTheArrayOr254IsARuntimeErrorAndSendsNothing) {
  struct Case {
    const char* script;
    const char* logged; // as every refused packet leaves in the debug log
  };
  // The upper bound is the smaller of the array's length and 254: 2 for [1, 2], 254 for 300
  // elements, 1 for [1]. Length 0 falls below the lower bound of 1.
  for (const Case& c : {Case{"begin\n  packet([1, 2], 3);\nend.",
                             "Packet not sent: length 3 is outside 1 to 2 bytes"},
                        Case{"var b: array of byte;\nbegin\n  SetLength(b, 300);\n  b[0] := 1;\n  "
                             "packet(b, 255);\nend.",
                             "Packet not sent: length 255 is outside 1 to 254 bytes"},
                        Case{"begin\n  packet([1], 0);\nend.",
                             "Packet not sent: length 0 is outside 1 to 1 bytes"}}) {
    const char* script = c.script;
    // The fixture lives through all three cases, so what the last one left is dropped before the
    // next tick.
    boxes().clear();
    caret.positions.clear();
    f.log.entries.clear();
    tick(script);
    EXPECT_EQ(f.log.entries, std::vector<std::string>{c.logged}) << script;
    EXPECT_TRUE(f.frames().empty()) << script;
    ASSERT_EQ(boxes().size(), 1u) << script;
    // rfind with start 0 can match at the very beginning alone, so this tests for a prefix.
    EXPECT_EQ(boxes()[0].rfind("Packet length ", 0), 0u) << boxes()[0];
    EXPECT_EQ(caret.positions.size(), 1u);
    EXPECT_EQ(std::string(script).substr(caret.positions[0], 6), "packet");
  }
}

TEST_F(Scripter, ReadsAndWritesOfTheClient) {
  // The read ends at byte 0x0F, so the script sees "Bag" without the rest. In the literal, 'x' is
  // no hex digit and so closes the escape.
  f.client.setText(0x00650000, "Bag\x0Fxyz");
  // memreadinteger is signed: all bits set read as -1.
  f.client.setU32(0x00650100, 0xFFFFFFFF);
  f.client.setCreature(0, {0x40000001, "Rat", 31, 32, 7});
  f.client.setPlayer(100, 200, 7, 0x10000000, 150, 50);
  tick("begin\n"
       "  say(memreadstring($650000) + ' ' + IntToStr(memreadinteger($650100)));\n"
       "  say(IntToStr(targetx) + ',' + IntToStr(targety) + ',' + IntToStr(targetz) + ' ' + "
       "IntToStr(gettargetblpos));\n"
       "  say(IntToStr(LongToByte(300, 1)) + ' ' + IntToStr(LongToByte($12345678, 2)));\n"
       "  say(IntToStr(gethp) + '/' + IntToStr(getmp) + ' ' + IntToStr(playerx));\n"
       "  memwriteinteger($650200, $0102, 2);\n"
       "end.");
  // The streamed part is evaluated on failure alone, so boxes()[0] is not touched while the list
  // is empty.
  ASSERT_TRUE(boxes().empty()) << boxes()[0];
  std::vector<std::string> said;
  // The text of a say frame starts at its seventh byte.
  for (const Frame& frame : f.frames())
    said.emplace_back(frame.begin() + 6, frame.end());
  // 1193046 is $123456, the unmasked result of LongToByte for index 2.
  EXPECT_EQ(said, (std::vector<std::string>{"Bag -1", "31,32,7 0", "300 1193046", "150/50 100"}));
  // Size 2 writes $0102 low byte first and leaves the third byte at 0.
  EXPECT_EQ(f.client.bytes(0x00650200, 3), (Frame{0x02, 0x01, 0x00}));
}

TEST_F(Scripter, LabelsAndTargetIndex) {
  tick("begin setlabel('backtohouse'); end.");
  EXPECT_EQ(f.bot.CurrentLabel, "backtohouse");
  f.client.setCreature(3, {0x40000009, "Orc", 10, 11, 7});
  // The target is found by id: creature 3 carries the same 0x40000009, which is 1073741833 in
  // decimal, so gettarpos yields index 3 and x 10. The label set by the first tick is still there
  // because the bot holds it, not the script.
  f.client.setU32(ClientMemoryMap::TargetIdAddress, 0x40000009);
  tick("begin if getlabel = 'backtohouse' then begin gettarpos; say(IntToStr(gettargetblpos) + "
       "' ' + IntToStr(gettargetid) + ' ' + IntToStr(targetx)); cleartarget; end; end.");
  ASSERT_TRUE(boxes().empty()) << boxes()[0];
  const auto frames = f.frames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_GT(frames[0].size(), 6u);
  EXPECT_EQ(std::string(frames[0].begin() + 6, frames[0].end()), "3 1073741833 10");
  // cleartarget came after say in the script, so the frame shows the old target while the index
  // and the client's id are already 0.
  EXPECT_EQ(f.bot.target.TargetIndex, 0);
  EXPECT_EQ(f.client.u32(ClientMemoryMap::TargetIdAddress), 0u);
}

TEST_F(Scripter, JumpSelectsARouteRowOrEndsTheRun) {
  f.bot.way.setLines({"a", "b", "c"});
  tick("begin jump(0); end.");
  EXPECT_EQ(f.bot.way.selected(), 0);
  EXPECT_TRUE(boxes().empty());
  tick("begin\n  jump(3);\n  say('after');\nend.");
  ASSERT_EQ(boxes().size(), 1u);
  // Rows count from 0, so 3 is the first one past three lines. The 0 after "at" is the main
  // program; the bytecode position behind the dot is left open.
  EXPECT_EQ(boxes()[0].find("List index (3) out of bounds at 0."), 0u) << boxes()[0];
  EXPECT_TRUE(f.frames().empty());
  EXPECT_TRUE(f.bot.controls.CheckBox5.get()); // a run-time error leaves the runner on
}

TEST_F(Scripter, JumpBelowZeroClearsTheSelectionThenEndsTheRunAndPastTheEndKeepsIt) {
  f.bot.way.setLines({"a", "b", "c"});
  for (const char* row : {"-1", "-4"}) {
    // Selected again on each pass, so the -1 left by the previous row cannot make the check
    // succeed.
    f.bot.way.select(1);
    boxes().clear();
    tick(std::string("begin\n  jump(") + row + ");\n  say('after');\nend.");
    ASSERT_EQ(boxes().size(), 1u) << row;
    EXPECT_EQ(boxes()[0].find(std::string("List index (") + row + ") out of bounds at 0."), 0u)
        << boxes()[0];
    EXPECT_EQ(f.bot.way.selected(), -1) << row;
  }
  EXPECT_TRUE(f.frames().empty());

  f.bot.way.select(1);
  boxes().clear();
  tick("begin\n  jump(3);\nend.");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(f.bot.way.selected(), 1); // the row past the end was never selected
}

TEST_F(Scripter, CaretFollowsTheFirstCompilerBoxButPrecedesTheRunTimeErrorBox) {
  std::vector<std::size_t> boxesBeforeCaret;
  std::vector<bool> enabledAtCaret;
  // The hook notes how many boxes were shown and whether the script was still enabled at the very
  // moment the caret moves, since the state after the tick no longer tells the order.
  caret.whenMoved = [&] {
    boxesBeforeCaret.push_back(boxes().size());
    enabledAtCaret.push_back(f.bot.controls.CheckBox5.get());
  };
  // A syntax error: after the "Compiler: " box and the untick, before "Compiling failed".
  tick("begin\n  say('a')\n  say('b');\nend.");
  EXPECT_EQ(boxesBeforeCaret, std::vector<std::size_t>{1});
  EXPECT_EQ(enabledAtCaret, std::vector<bool>{false});

  boxesBeforeCaret.clear();
  boxes().clear();
  tick("var a: integer;\nbegin\n  a := 0;\n  a := 5 div a;\nend.");
  // No box had been shown at the move, and one has by the end of the tick, so for a run-time error
  // the caret goes first.
  EXPECT_EQ(boxesBeforeCaret, std::vector<std::size_t>{0});
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Scripter, WaitSleepsTheWholeSystemAndNegativeWaitsNothing) {
  tick("begin wait(500); wait(-20); wait(0); end.");
  // Time is virtual: wait(500) advances the fake clock by 500, and the other two calls add
  // nothing.
  EXPECT_EQ(f.fake.clock.now, 500);
}

TEST_F(Scripter, SyntaxErrorReportsEveryMessageThenCompilingFailed) {
  tick("var unused: integer;\nbegin\n  say('a')\n  say('b');\nend.");
  // hints about globals come at the end of the program, which this one never reached
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Compiler: [Error] (3:11): ';' expected",
                                               "Compiling failed"}));
  // "var unused: integer;\n" is 21 characters, "begin\n" 6 and "  say('a')" 10, which gives 37
  // counted from 0. Two boxes appear, but the caret moves once.
  EXPECT_EQ(caret.positions, (std::vector<std::uint32_t>{37})); // just after say('a')
  EXPECT_FALSE(f.bot.controls.CheckBox5.get());
  EXPECT_TRUE(f.frames().empty());
  ASSERT_EQ(f.bot.activity.records().size(), 1u);
  EXPECT_EQ(Describe(f.bot.activity.records()[0]), "Script stopped: [Error] (3:11): ';' expected");
}

TEST_F(Scripter, AHintReportsButTheScriptStillRunsOnce) {
  tick("var spare: integer;\nbegin\n  logout;\nend.");
  EXPECT_EQ(boxes(),
            (std::vector<std::string>{"Compiler: [Hint] (1:5): Variable 'spare' never used"}));
  ASSERT_EQ(f.frames().size(), 1u);
  EXPECT_EQ(f.frames()[0], (Frame{0x01, 0x00, 0x14}));
  EXPECT_FALSE(f.bot.controls.CheckBox5.get());
  // Called directly, because tick() would tick CheckBox5 again and so hide that the hint had
  // cleared it.
  runner.ScripterTimer(); // switched off: no second run
  EXPECT_EQ(f.frames().size(), 1u);
}

TEST_F(Scripter, DivisionByZeroMovesTheCaretAndRunsAgainNextTick) {
  const std::string script = "var a: integer;\nbegin\n  a := 0;\n  a := 5 div a;\nend.";
  tick(script);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Division by zero at 0.", 0), 0u) << boxes()[0];
  ASSERT_EQ(caret.positions.size(), 1u);
  EXPECT_EQ(caret.positions[0], script.find("a := 5"));
  // A run-time error leaves CheckBox5 ticked, so the same script fails again and shows a second
  // box, while the activity list keeps a single record.
  runner.ScripterTimer();
  EXPECT_EQ(boxes().size(), 2u);
  // Listed once as the script's warning, with the box's own words.
  ASSERT_EQ(f.bot.activity.records().size(), 1u);
  EXPECT_EQ(Describe(f.bot.activity.records()[0]), "Script stopped: " + boxes()[0]);
  EXPECT_EQ(f.bot.activity.state(Feature::Scripter).mode, FeatureMode::Stuck);
  // A run that ends without an error takes the feature out of Stuck again.
  tick("begin end.");
  EXPECT_EQ(f.bot.activity.state(Feature::Scripter).mode, FeatureMode::Acting);
}

TEST_F(Scripter, Edit6SetsTheIntervalOrStopsTheTickWithAConversionError) {
  f.bot.controls.Edit6 = "250";
  runner.ScripterTimer();
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 250);

  f.bot.controls.Edit6 = "abc";
  f.bot.controls.CheckBox7 = true;
  // Caught by hand rather than with EXPECT_THROW, since the text of the exception matters too.
  try {
    runner.ScripterTimer();
    FAIL() << "no conversion error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"abc\" is an invalid integer");
  }
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 250);
  EXPECT_TRUE(f.frames().empty()); // the gold change did not run either
  // The exception leaves ScripterTimer, and the busy state must not outlive it.
  EXPECT_FALSE(runner.busy());

  f.bot.controls.Edit6 = "0";
  f.bot.controls.CheckBox7 = false;
  runner.ScripterTimer();
  EXPECT_GE(f.bot.timers.Scripter.interval(), 1);
}

TEST_F(Scripter, RandomizedIntervalsStayBetween1200And5199) {
  f.bot.controls.CheckBox21 = true;
  f.bot.controls.Edit6 = "50";
  // The interval is 1200 plus the random number, so 0 and 3999 give both ends of the range. The 50
  // in Edit6 has no effect while CheckBox21 is ticked.
  f.fake.random.next = {0, 3999};
  runner.ScripterTimer();
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 1200);
  runner.ScripterTimer();
  EXPECT_EQ(f.bot.timers.Scripter.interval(), 5199);
}

TEST_F(Scripter, GoldChangeAndAlarmRunWhileTheScriptIsOff) {
  f.client.setContainer(0, "Backpack", 20, {{2148, 100}});
  f.bot.controls.CheckBox7 = true;
  f.bot.controls.CheckBox9 = true;
  runner.ScripterTimer();
  runner.ScripterTimer();
  // One frame and one sound per tick: the fake client does not change the stack in answer to a
  // frame, so the second tick finds the same 100 coins.
  EXPECT_EQ(f.frames().size(), 2u);
  EXPECT_EQ(f.fake.sound.played.size(), 2u);
}

// A box that lets the timer tick again while it is open, as the window's modal boxes do.
class ReenteringDialogs : public UserDialogs {
public:
  std::function<void()> whileOpen;
  std::vector<std::string> messages;
  std::string questionBox(const std::string&, const std::string&, const std::string& a) override {
    return a;
  }
  void messageBox(const std::string& text) override {
    messages.push_back(text);
    // Runs after the text is stored and before messageBox returns, so the nested tick happens
    // while the outer one is still inside its script error.
    if (whileOpen) whileOpen();
  }
};

TEST(ScripterReentry, ATickWhileABoxIsOpenRunsAllButTheScript) {
  fakes::FakePlatform fake;
  fakes::FakeClient client{fake};
  ReenteringDialogs dialogs;
  fakes::RecordingUiHooks ui;
  fakes::RecordingLog log;
  Bot bot{fake.platform, dialogs, ui, log};
  bot.link.ClientWindowHandle = fakes::FakeClient::Window;
  client.setContainer(0, "Backpack", 20, {{2148, 100}, {2148, 100}});
  RecordingCaret caret;
  // Built last, since it refers to the bot and the caret; the dialogs above must likewise outlive
  // the bot.
  ScriptRunner runner{bot, caret};
  int nested = 0;
  dialogs.whileOpen = [&] {
    ++nested;
    bot.controls.CheckBox9 = true; // a game master came: "Play Alarm" is ticked meanwhile
    runner.ScripterTimer();
  };
  bot.controls.CheckBox5 = true;
  bot.controls.CheckBox7 = true;
  bot.memo1 = "begin\n  raise Exception.Create('stop');\nend.";
  runner.ScripterTimer();
  // If the nested tick ran the script, it would raise again, open another box and recurse, so this
  // count would exceed 1.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(dialogs.messages.size(), 1u); // the nested tick ran no script and showed nothing
  // A single sound also shows that the outer tick had passed its alarm step before the box opened;
  // otherwise it would have found CheckBox9 ticked and played a second one.
  EXPECT_EQ(fake.sound.played, std::vector<std::string>{"alert.wav"}); // but sounded the alarm
  EXPECT_EQ(fake.packets.frames.size(), 2u); // and changed gold, as the first tick did
  EXPECT_FALSE(runner.busy());
}

TEST(HostRoutineTable, HasThe32DeclarationsInOrder) {
  EXPECT_EQ(HostRoutineDeclarations.size(), 32u);
  // The entries are C strings, so STREQ compares their characters and not their addresses. The
  // leading space and the missing semicolon below belong to the declarations and must stay.
  EXPECT_STREQ(HostRoutineDeclarations[0], "procedure cleartarget;");
  EXPECT_STREQ(HostRoutineDeclarations[10], " function getlabel:string;");
  EXPECT_STREQ(HostRoutineDeclarations[30], "function iskey(code:byte):boolean");
  EXPECT_STREQ(HostRoutineDeclarations[31], "procedure useitem(itemid:integer);");
}

} // namespace
} // namespace vandrel
