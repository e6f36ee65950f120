// The chooser's lines, choosing a line, and the four memory primitives over the fake memory.
#include "client/ClientLink.h"
#include "BotFixture.h"
#include "CaseTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vandrel {
namespace {
using fakes::BotFixture;
using fakes::FakeClient;
using fakes::FakePlatform;

constexpr std::uint32_t A = 0x5C7000; // a scratch cell inside the client's data

// The bytes written since the last clearWrites(), as hex, with their first address.
struct Written {
  std::uint32_t first = 0;
  std::string hex;
};
// Folds the write log into one value. It expects each write at the first address plus the number
// of bytes gathered so far, so a gap, a repeat or a reversed order fails. An empty log gives first
// = 0 and an empty hex text, which is why callers compare the address only when something was
// written.
Written WrittenBytes(const fakes::FakeMemory& memory) {
  Written w;
  std::vector<std::uint8_t> bytes;
  for (const auto& [address, value] : memory.writes()) {
    if (bytes.empty()) w.first = address;
    EXPECT_EQ(address, w.first + bytes.size()) << "writes are not one contiguous run";
    bytes.push_back(value);
  }
  w.hex = Hex(bytes);
  return w;
}

// ---- ReadText ------------------------------------------------------------------------------

struct TextCase {
  const char* name;
  std::vector<std::uint8_t> memory;
  std::string expected;
};

// Each row places its bytes at the cell and names the text that must come back.
class ReadTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadTextTest, StopsBeforeTheFirstStopByte) {
  // The 300 filler bytes are more than the 255 that one read covers, so the read never runs past
  // the prepared memory, whatever the length of the row.
  BotFixture f;
  f.fake.memory.setBytes(FakeClient::Pid, A, GetParam().memory);
  // Bytes after the cell are non-zero, so a missing stop byte would show.
  f.fake.memory.setBytes(FakeClient::Pid, A + static_cast<std::uint32_t>(GetParam().memory.size()),
                         std::vector<std::uint8_t>(300, 'z'));
  const std::string text = f.bot.link.ReadText(A);
  EXPECT_EQ(text, GetParam().expected);
}

std::vector<std::uint8_t> Text(const std::string& s) {
  return {s.begin(), s.end()};
}

// Both 0x00 and 0x0F end a text, while their neighbours 0x0E and 0x10 belong to it. The two long
// rows fix the cap: 300 letters are cut to 255, and 255 letters come back whole although their
// stop byte lies just outside the read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextTest,
    ::testing::Values(
        TextCase{"StopAt0F", {0x52, 0x61, 0x74, 0x0F, 0x78}, "Rat"},
        TextCase{"StopAt00", {0x52, 0x61, 0x74, 0x00, 0x78}, "Rat"},
        TextCase{"FirstByteStops00", {0x00, 0x41}, ""},
        TextCase{"FirstByteStops0F", {0x0F, 0x41}, ""},
        TextCase{"OtherControlBytesKept", {0x01, 0x0E, 0x10, 0xFF, 0x00}, "\x01\x0E\x10\xFF"},
        TextCase{"CappedAt255", Text(std::string(300, 'q')), std::string(255, 'q')},
        TextCase{"Exactly255ThenStop", Text(std::string(255, 'q') + '\0'), std::string(255, 'q')}),
    CaseName());

// The 255-byte read is refused as a whole, so the readable start is not the text.
TEST(ReadText, ARunIntoAnUnmappedPageYieldsTheEmptyText) {
  BotFixture f;
  f.client.setText(A, "Hello world");
  // Leaves "Hello" readable and takes away the rest, so a reader that kept partial data would
  // return those five letters.
  f.fake.memory.unmap(FakeClient::Pid, A + 5, 0x1000);
  EXPECT_EQ(f.bot.link.ReadText(A), "");
}

TEST(ReadText, FailedReadsYieldTheEmptyText) {
  BotFixture f;
  f.client.setText(A, "Hello");
  f.fake.memory.unmap(FakeClient::Pid, A, 16);
  EXPECT_EQ(f.bot.link.ReadText(A), "");

  // This cell lies beyond the 16 unmapped bytes and stays readable, so here the empty text can
  // come only from the missing client.
  f.client.setText(A + 32, "Hello");
  f.bot.link.ClientWindowHandle = NoClient;
  EXPECT_EQ(f.bot.link.ReadText(A + 32), "");
}

// ---- ReadInt32 -----------------------------------------------------------------------------

TEST(ReadInt32, ReadsFourBytesLittleEndianUnsigned) {
  BotFixture f;
  // The fifth byte, 0x77, lies outside the value and must not leak into it. The first byte is the
  // lowest: 01 00 00 10 gives 0x10000001.
  f.fake.memory.setBytes(FakeClient::Pid, A, {0x01, 0x00, 0x00, 0x10, 0x77});
  EXPECT_EQ(f.bot.link.ReadInt32(A), 0x10000001u);
  f.fake.memory.setBytes(FakeClient::Pid, A, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(f.bot.link.ReadInt32(A), 0xFFFFFFFFu);
}

// A failed read looks the same to the caller as a cell that holds 0.
TEST(ReadInt32, FailedReadsYieldZero) {
  BotFixture f;
  f.client.setU32(A, 1234);
  f.client.setU32(A + 16, 5678);
  // 1234 is stored as D2 04 00 00, so the two bytes before the hole would already make 1234. The
  // result 0 shows that a partial read is thrown away.
  f.fake.memory.unmap(FakeClient::Pid, A + 2, 1); // half the cell is readable
  f.fake.memory.unmap(FakeClient::Pid, A + 16, 4);
  EXPECT_EQ(f.bot.link.ReadInt32(A), 0u);
  EXPECT_EQ(f.bot.link.ReadInt32(A + 16), 0u);
}

TEST(ReadInt32, NoClientReadsNothing) {
  BotFixture f;
  f.client.setU32(A, 1234);
  f.bot.link.ClientWindowHandle = NoClient;
  EXPECT_EQ(f.bot.link.ReadInt32(A), 0u);
  // The call has to give up before it reaches the memory, not merely fail there.
  EXPECT_EQ(f.fake.memory.readCalls, 0);
}

// Only the window handle is kept between accesses. The process is found from it each time, so
// changing the handle redirects the next read or write with no further step.
TEST(ClientLink, EveryAccessLooksUpTheProcessAnew) {
  BotFixture f;
  constexpr WindowHandle other = 0x00B00001;
  constexpr ProcessId otherPid = 5151;
  f.fake.memory.addProcess(otherPid);
  f.fake.windows.add({other, "Tibianic -Other", otherPid, {}});
  f.client.setU32(A, 11);
  // The same address holds 11 in one process and 22 in the other, so the value read tells which
  // process was used.
  f.fake.memory.setBytes(otherPid, A, {22, 0, 0, 0});

  EXPECT_EQ(f.bot.link.ReadInt32(A), 11u);
  f.bot.link.ClientWindowHandle = other;
  EXPECT_EQ(f.bot.link.ReadInt32(A), 22u);
  f.bot.link.WriteValue(A + 4, 0x33, 1);
  EXPECT_EQ(f.fake.memory.byte(otherPid, A + 4), 0x33);
  // The first process must stay untouched, which shows that writes follow the new handle as reads
  // do.
  EXPECT_EQ(f.fake.memory.byte(FakeClient::Pid, A + 4), 0x00);

  // The window closes: the stale handle stays, and the next access fails.
  f.fake.windows.windows.pop_back();
  // The entry removed is the window added last, the one now chosen. Its process still has its
  // memory, so the 0 below comes from the failed window lookup and not from an unmapped cell.
  EXPECT_EQ(f.bot.link.ClientWindowHandle, other);
  EXPECT_EQ(f.bot.link.ReadInt32(A), 0u);
  EXPECT_EQ(f.bot.link.ClientProcess(), 0u);
}

// ---- WriteValue ----------------------------------------------------------------------------

struct ValueCase {
  // One call of WriteValue: the size says how many low bytes of the value go out. With 100 =
  // 0x00000064 and size 3 these are 64 00 00, and the top byte is not written.
  const char* name;
  std::uint32_t value;
  std::int32_t size;
  const char* expected; // bytes written at A, in order; "" when nothing is written
};

class WriteValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(WriteValueTest, WritesTheLowBytesLeastSignificantFirst) {
  BotFixture f;
  // Fills eight bytes with a marker, four for the value and four behind it, and then empties the
  // log so that it holds nothing but the writes under test.
  f.fake.memory.setBytes(FakeClient::Pid, A, std::vector<std::uint8_t>(8, 0xEE));
  f.fake.memory.clearWrites();
  f.bot.link.WriteValue(A, GetParam().value, GetParam().size);
  const Written w = WrittenBytes(f.fake.memory);
  EXPECT_EQ(w.hex, GetParam().expected);
  // With nothing written, first is 0 and says nothing about the target address.
  if (!w.hex.empty()) {
    EXPECT_EQ(w.first, A);
  }
  // Nothing beyond the value's own four bytes is touched.
  EXPECT_EQ(Hex(f.client.bytes(A + 4, 4)), "EE EE EE EE");
}

// Sizes outside 1..4 are clamped: above 4 writes the four bytes, below 1 writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteValueTest,
    ::testing::Values(ValueCase{"Hundred3", 100, 3, "64 00 00"},
                      ValueCase{"Full4", 0x11223344, 4, "44 33 22 11"},
                      ValueCase{"Low1", 0x11223344, 1, "44"}, ValueCase{"Low2", 0xFFFF, 2, "FF FF"},
                      ValueCase{"Size5ClampedTo4", 0x11223344, 5, "44 33 22 11"},
                      ValueCase{"Size1000ClampedTo4", 0x11223344, 1000, "44 33 22 11"},
                      ValueCase{"Size0WritesNothing", 0x11223344, 0, ""},
                      ValueCase{"NegativeWritesNothing", 0x11223344, -1, ""},
                      ValueCase{"MinIntWritesNothing", 7, INT32_MIN, ""}),
    CaseName());

TEST(WriteValue, NoClientWritesNothing) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.link.WriteValue(A, 100, 3);
  // Counting calls also catches a write that is attempted and refused, which the memory's contents
  // would not show.
  EXPECT_EQ(f.fake.memory.writeCalls, 0);
}

// ---- WriteText -----------------------------------------------------------------------------

struct TextWriteCase {
  // The size counts the terminator too. "abc" needs 4 to end in 00; with 3 the letters are written
  // without one. The bytes written are the smaller of the size and the length plus one, and none
  // for a size of 0 or less.
  const char* name;
  std::string text;
  std::int32_t size;
  const char* expected;
};

class WriteTextTest : public ::testing::TestWithParam<TextWriteCase> {};

// The marker bytes and the emptied log serve as in the WriteValue test. The log alone decides
// here, so a terminator that was not written shows as a missing 00.
TEST_P(WriteTextTest, WritesSizeBytesOfTheTextAndItsTerminator) {
  BotFixture f;
  f.fake.memory.setBytes(FakeClient::Pid, A, std::vector<std::uint8_t>(16, 0xEE));
  f.fake.memory.clearWrites();
  f.bot.link.WriteText(A, GetParam().text, GetParam().size);
  const Written w = WrittenBytes(f.fake.memory);
  EXPECT_EQ(w.hex, GetParam().expected);
  if (!w.hex.empty()) {
    EXPECT_EQ(w.first, A);
  }
}

// A size above the text's length plus one is cut at the terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTextTest,
    ::testing::Values(
        TextWriteCase{"Size2", "abc", 2, "61 62"}, TextWriteCase{"Size4", "abc", 4, "61 62 63 00"},
        TextWriteCase{"Size3NoTerminator", "abc", 3, "61 62 63"},
        TextWriteCase{"Size10CutAtTerminator", "abc", 10, "61 62 63 00"},
        TextWriteCase{"HugeSizeCutAtTerminator", "abc", INT32_MAX, "61 62 63 00"},
        TextWriteCase{"EmptyText", "", 1, "00"}, TextWriteCase{"EmptyTextLargeSize", "", 50, "00"},
        TextWriteCase{"Size0", "abc", 0, ""}, TextWriteCase{"NegativeSize", "abc", -4, ""}),
    CaseName());

// The size of 4 would write the whole text with a client present, so the missing handle is the
// only reason for silence.
TEST(WriteText, NoClientWritesNothing) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.link.WriteText(A, "abc", 4);
  EXPECT_EQ(f.fake.memory.writeCalls, 0);
}

// ---- The chooser ---------------------------------------------------------------------------

TEST(ClientChooser, ListsTibianicWindowsInSystemOrder) {
  // The titles cover the match rule: "Tibianic" may stand anywhere in the title, but only in this
  // spelling of upper and lower case.
  FakePlatform fake;
  fake.windows.add({0x000A03F2, "Tibianic", 1, {}});
  fake.windows.add({0x00000001, "tibianic", 2, {}});
  fake.windows.add({0x000012AB, "Tibianic -Knight Alpha", 3, {}});
  fake.windows.add({0x00000005, "Notepad", 4, {}});
  fake.windows.add({0x00000006, "TIBIANIC", 5, {}});
  fake.windows.add({0xFFFFFFFF, "My Tibianic client", 6, {}});
  fake.windows.add({0x00000007, "", 7, {}});
  ClientLink link(fake.platform);

  // A line is "$", the handle as eight upper-case hexadecimal digits padded with zeros, one blank
  // and the title. 0x12AB becomes $000012AB, and this fixed width is what ChooseClientLine relies
  // on.
  EXPECT_EQ(link.ClientListLines(),
            (std::vector<std::string>{"$000A03F2 Tibianic", "$000012AB Tibianic -Knight Alpha",
                                      "$FFFFFFFF My Tibianic client"}));
}

// Nine characters are the "$" and eight digits. The titles try to mislead: one has digits of its
// own, and one handle has its top bit set and would not fit a signed 32-bit number.
TEST(ClientChooser, ChoosingALineTakesTheHandleFromItsFirstNineCharacters) {
  FakePlatform fake;
  fake.windows.add({0x000A03F2, "Tibianic", 1, {}});
  fake.windows.add({0xFEDCBA98, "Tibianic -Knight Alpha", 2, {}});
  fake.windows.add({0x0000029A, "Tibianic 666", 3, {}});
  ClientLink link(fake.platform);

  for (const auto& window : fake.windows.windows) {
    const auto lines = link.ClientListLines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.ends_with(" " + window.title);
    });
    // ASSERT ends the test here, because the next statements dereference the iterator.
    ASSERT_NE(line, lines.end());
    EXPECT_TRUE(link.ChooseClientLine(*line));
    EXPECT_EQ(link.ClientWindowHandle, window.handle) << *line;
  }
}

TEST(ClientChooser, ALineWithoutAHandleChangesNothing) {
  FakePlatform fake;
  ClientLink link(fake.platform);
  // Starts from a handle that is not zero, so a failed conversion that stored 0 would be noticed.
  link.ClientWindowHandle = 0x1234;
  for (const std::string line : {"", "Tibianic", "$", "$XYZ Tibianic", "000A03F2 Tibianic"}) {
    EXPECT_FALSE(link.ChooseClientLine(line)) << line;
    EXPECT_EQ(link.ClientWindowHandle, 0x1234u) << line;
  }
  // Blanks inside the first nine characters are trimmed: a short handle still converts.
  EXPECT_TRUE(link.ChooseClientLine("$A03F2    Tibianic"));
  // The first nine characters are "$A03F2" and three blanks, which leaves "$A03F2" after trimming.
  EXPECT_EQ(link.ClientWindowHandle, 0xA03F2u);
}

} // namespace
} // namespace vandrel
