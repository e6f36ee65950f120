/*
 * Follows a hotkey from the entry boxes to the use-with messages it causes. Button25Click turns
 * key, item id, type and comment into one fixed-width text line in bot.hoty, and Timer3Timer reads
 * those lines back at every poll, so FormatHotkeyLine and ReadHotkeyLine must agree on the widths.
 * Input that is no number raises ConversionError, while numbers that would not survive the way
 * back are refused with a dialog. A line the poll cannot read raises an exception once, after the
 * readable lines have acted.
 */
#include "features/Hotkeys.h"
#include "FeatureFixture.h"
#include "bot/Errors.h"
#include "features/HotkeyEntry.h"

#include <string>

namespace vandrel::fakes {
namespace {
namespace M = ClientMemoryMap;

// Virtual key codes. The entry box shows them in decimal and the list line in hexadecimal, so F1
// is 112 in one and 070 in the other.
constexpr std::uint8_t F1 = 0x70;
constexpr std::uint8_t F2 = 0x71;
// Written as 07D6 in the list lines.
constexpr std::uint32_t LifeFluid = 2006;

struct HotkeysTest : FeatureFixture {
  Hotkeys hotkeys{bot};

  // Makes one poll per 200 ms, so 1000 gives five polls and 600 gives three. The fake clock is not
  // moved.
  void pollFor(int ms) {
    for (int t = 0; t < ms; t += 200)
      hotkeys.Timer3Timer();
  }
  // Target positions (x, y, z) of the use-with messages sent.
  std::vector<std::array<std::uint32_t, 3>> useWithTargets() const {
    // In a use-with message x is the 16-bit field at 9, y the one at 11, and the floor the single
    // byte at 13.
    std::vector<std::array<std::uint32_t, 3>> out;
    for (const auto& m : messages())
      if (m[0] == UseWithOpcode) out.push_back({U16At(m, 9), U16At(m, 11), m[13]});
    return out;
  }
};

// On key up the box text, here the code mixed with the typed letter, is replaced by the bare
// decimal code. Adding then converts 113 to 071 and 2006 to 07D6, followed by the type and the
// text of Edit1.
TEST_F(HotkeysTest, CapturedF2AndUseOnTargetBuildTheFixedWidthLine) {
  bot.controls.hotkey1 = "q"; // what the key typed
  hotkeys.hotkey1KeyDown(F2);
  bot.controls.hotkey1 = "113q";
  hotkeys.hotkey1KeyUp(F2);
  EXPECT_EQ(bot.controls.hotkey1.get(), "113");

  bot.controls.idof = "2006";
  bot.controls.ComboBox2 = 1;
  bot.controls.Edit1 = "UH";
  hotkeys.Button25Click();
  hotkeys.Button25Click(); // duplicates are allowed
  ASSERT_EQ(bot.hoty.count(), 2);
  EXPECT_EQ(bot.hoty.at(0), "071|07D6|1 -UH");
  EXPECT_EQ(bot.hoty.at(1), "071|07D6|1 -UH");
}

// Three and four digits are minimum widths, not limits. 0x10000 therefore takes five digits, and a
// line of that shape is one the reader refuses.
TEST_F(HotkeysTest, LineFormatPadsAndGrowsHexadecimal) {
  EXPECT_EQ(FormatHotkeyLine(112, 2006, 0, "Life Fluid"), "070|07D6|0 -Life Fluid");
  EXPECT_EQ(FormatHotkeyLine(0x10, 0xF, 1, ""), "010|000F|1 -");
  EXPECT_EQ(FormatHotkeyLine(0xFFF, 0x10000, 0, "x"), "FFF|10000|0 -x");
}

// Lower-case hex digits, a missing comment and a type other than 0 or 1 are all readable. A field
// of the wrong width is not, nor is a three-digit key such as 1FF that lies above the range of key
// codes.
TEST_F(HotkeysTest, ReadingFollowsTheFixedWidths) {
  struct Case {
    std::string line;
    bool readable;
    int key, item, type;
  };
  const Case cases[] = {
      {"070|07D6|0 -Life Fluid", true, 0x70, 2006, 0},
      {"071|07d6|1 -UH", true, 0x71, 2006, 1},
      {"070|07D6|7 -other digits do nothing", true, 0x70, 2006, 7},
      {"070|07D6|0", true, 0x70, 2006, 0},
      {"070|07D6|-1 -typed type text", false, 0, 0, 0},
      {"070|10000|0 -item of five digits", false, 0, 0, 0},
      {"70|07D6|0 -short key field", false, 0, 0, 0},
      {"1FF|07D6|0 -no such key", false, 0, 0, 0},
      {"Life Fluid", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"070|07D6|", false, 0, 0, 0},
      {"zzz|07D6|0 -", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string why;
    const auto entry = ReadHotkeyLine(c.line, &why);
    ASSERT_EQ(entry.has_value(), c.readable) << why;
    if (!entry) {
      // A refusal must come with a reason, since the poll's report quotes it to the user.
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(entry->key, c.key);
    EXPECT_EQ(entry->itemId, c.item);
    EXPECT_EQ(entry->type, c.type);
  }
  // The comment starts after the space and dash that follow the type digit.
  EXPECT_EQ(ReadHotkeyLine("070|07D6|0 -Life Fluid")->comment, "Life Fluid");
}

// Either field can fail to convert, first the key and then the item id, and in both cases no
// partial line reaches the list. The first failure is caught by hand because its text is checked
// as well.
TEST_F(HotkeysTest, AddWithTheDesignKeyTextIsAConversionErrorAndAddsNothing) {
  EXPECT_EQ(bot.controls.hotkey1.get(), "A");
  try {
    hotkeys.Button25Click();
    FAIL() << "expected a conversion error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "\"A\" is an invalid integer");
  }
  bot.controls.hotkey1 = "112";
  bot.controls.idof = "fluid";
  EXPECT_THROW(hotkeys.Button25Click(), ConversionError);
  EXPECT_TRUE(bot.hoty.empty());
}

// These inputs are valid numbers, so they raise no exception. They are refused by range instead:
// 65536 would be 10000 in hexadecimal, one digit too wide for the item field, and 300 is above the
// highest key.
TEST_F(HotkeysTest, AddRefusesEntriesThePollingCouldNotReadBack) {
  bot.controls.hotkey1 = "112";
  struct Case {
    std::string key, item;
    int type;
  };
  const Case cases[] = {
      {"112", "65536", 0}, // five hex digits break the fixed widths
      {"112", "-1", 0},    {"300", "2006", 0},
      {"-5", "2006", 0},   {"112", "2006", -1}, // a typed text in the type box
  };
  for (const auto& c : cases) {
    bot.controls.hotkey1 = c.key;
    bot.controls.idof = c.item;
    bot.controls.ComboBox2 = c.type;
    hotkeys.Button25Click();
  }
  EXPECT_TRUE(bot.hoty.empty());
  // One message per refused case, in table order. The assertion stops the test here if there are
  // fewer, because entries 0 and 4 are indexed next.
  ASSERT_EQ(dialogs.messages.size(), std::size(cases));
  EXPECT_EQ(dialogs.messages[0], "Hotkey not added: the item id must be 0 to 65535.");
  EXPECT_EQ(dialogs.messages[4], "Hotkey not added: choose a type from the list.");

  // The largest accepted values just fill their fields: 255 becomes 0FF and 65535 becomes FFFF.
  // Edit1 is not set in this test, so the comment is its initial text.
  bot.controls.hotkey1 = "255";
  bot.controls.idof = "65535";
  bot.controls.ComboBox2 = 0;
  hotkeys.Button25Click();
  EXPECT_EQ(bot.hoty.lines(), std::vector<std::string>{"0FF|FFFF|0 -Life Fluid"});
}

// The first click has no selection and must leave both lines alone.
TEST_F(HotkeysTest, RemoveDeletesOnlyTheSelectedLine) {
  bot.hoty.setLines({"070|07D6|0 -a", "071|07D6|0 -b"});
  hotkeys.Button26Click();
  EXPECT_EQ(bot.hoty.count(), 2);
  bot.hoty.select(0);
  hotkeys.Button26Click();
  EXPECT_EQ(bot.hoty.lines(), std::vector<std::string>{"071|07D6|0 -b"});
}

// Five polls times two containers give ten messages. Container 0 holds two fluids but supplies one
// per poll, the first found. Type 0 aims at the player's own square.
TEST_F(HotkeysTest, HoldingF1UsesTheFluidFromBothBackpacksAtEveryPoll) {
  client.setContainer(0, "Backpack", 20, {{3031, 5}, {LifeFluid, 1}, {LifeFluid, 1}});
  client.setContainer(1, "Green Bag", 8, {{LifeFluid, 1}});
  bot.hoty.setLines({"070|07D6|0 -Life Fluid"});
  fake.keys.held = {F1};

  pollFor(1000);

  const auto targets = useWithTargets();
  ASSERT_EQ(targets.size(), 10u);
  for (const auto& t : targets)
    EXPECT_EQ(t, (std::array<std::uint32_t, 3>{1000, 2000, 7}));
  const auto m = messages();
  EXPECT_EQ(U16At(m[0], 3), 0x40u); // from container 0, its first fluid (slot 1)
  EXPECT_EQ(m[0][5], 1);
  EXPECT_EQ(U16At(m[1], 3), 0x41u); // then container 1
  EXPECT_EQ(U16At(m[0], 6), LifeFluid);
}

// A held key without a line of its own does nothing. Without a client the poll stops before it
// even asks for the key state.
TEST_F(HotkeysTest, NothingIsSentWithoutTheKeyOrWithoutAClient) {
  client.setContainer(0, "Backpack", 20, {{LifeFluid, 1}});
  bot.hoty.setLines({"070|07D6|0 -Life Fluid"});
  fake.keys.held = {F2};
  pollFor(1000);
  EXPECT_TRUE(frames().empty());

  fake.keys.held = {F1};
  // Cleared so that the last check sees only the questions asked while no client is selected.
  fake.keys.questions.clear();
  bot.link.ClientWindowHandle = NoClient;
  pollFor(1000);
  EXPECT_TRUE(frames().empty());
  EXPECT_TRUE(fake.keys.questions.empty());
}

// Three polls run, but the single press is consumed by the first one that asks for it, so the
// fluid is used once.
TEST_F(HotkeysTest, AKeyPressedBetweenTwoPollsActsOnce) {
  client.setContainer(0, "Backpack", 20, {{LifeFluid, 1}});
  bot.hoty.setLines({"070|07D6|0 -Life Fluid"});
  fake.keys.pressedOnce = {F1};
  pollFor(600);
  EXPECT_EQ(useWithTargets().size(), 1u);
}

// The target cell holds a creature id, not an index. The poll finds the record with that id,
// stores its index 3 in TargetIndex and aims at that record's square. 08E1 in the line is item
// 2273.
TEST_F(HotkeysTest, UseOnTargetAimsAtTheAttackedCreaturesRecord) {
  client.setContainer(0, "Backpack", 20, {{2273, 3}});
  client.setCreature(0, {.id = PlayerId, .name = "Me", .x = 1000, .y = 2000, .z = 7});
  client.setCreature(3, {.id = 0x40000021, .name = "Rat", .x = 1003, .y = 1998, .z = 7});
  client.setU32(M::TargetIdAddress, 0x40000021);
  bot.hoty.setLines({"071|08E1|1 -UH"});
  fake.keys.held = {F2};

  hotkeys.Timer3Timer();

  EXPECT_EQ(bot.target.TargetIndex, 3);
  EXPECT_EQ(useWithTargets(), (std::vector<std::array<std::uint32_t, 3>>{{1003, 1998, 7}}));
}

// Each exception carries one line, so the two unreadable lines need two polls to be reported and
// the other eight polls raise nothing. The readable line stands last and must still act in the
// polls that throw.
TEST_F(HotkeysTest, AnUnreadableLineIsReportedOnceAfterTheOthersActed) {
  client.setContainer(0, "Backpack", 20, {{LifeFluid, 1}});
  bot.hoty.setLines({"070|07D6|-1 -typed", "Life Fluid on F1", "070|07D6|0 -Life Fluid"});
  fake.keys.held = {F1};

  std::vector<std::string> reports;
  for (int poll = 0; poll < 10; ++poll) {
    // Sent frames pile up over the polls, so each poll is measured against the count just before
    // it.
    const std::size_t sentBefore = useWithTargets().size();
    try {
      hotkeys.Timer3Timer();
    } catch (const UnreadableHotkeyLine& error) {
      reports.emplace_back(error.what());
    }
    EXPECT_EQ(useWithTargets().size(), sentBefore + 1) << "poll " << poll;
  }

  EXPECT_TRUE(dialogs.messages.empty()); // no box that waits
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0],
            "Hotkey line \"070|07D6|-1 -typed\" is skipped: the type after the item id is not "
            "a digit. Hotkey lines look like 070|07D6|0 -Life Fluid.");
  EXPECT_NE(reports[1].find("\"Life Fluid on F1\""), std::string::npos);
}

// The line is quoted only by its beginning, which keeps the report under 300 characters although
// the key field has 1048577. The second poll stays silent because a line is reported once.
TEST_F(HotkeysTest, AHugeUnreadableLineIsReportedByItsStart) {
  // 1 MB in one line, with a bar far in so that the key field is the whole megabyte.
  const std::string huge = "0" + std::string(1 << 20, 'A') + "|07D6|0 -x";
  bot.hoty.setLines({huge});
  try {
    hotkeys.Timer3Timer();
    FAIL() << "not reported";
  } catch (const UnreadableHotkeyLine& error) {
    const std::string text = error.what();
    EXPECT_LE(text.size(), 300u); // not the megabyte
    EXPECT_EQ(text.rfind("Hotkey line \"0AAAAAAAAA", 0), 0u) << text.substr(0, 200);
  }
  EXPECT_NO_THROW(hotkeys.Timer3Timer()); // once
}

} // namespace
} // namespace vandrel::fakes
