// Framing a payload, handing it to the packet library for the chosen client, and the two
// debug-log entries of every packet.
#include "actions/PacketChannel.h"
#include "../client/CaseTable.h"
#include "BotFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vandrel {
namespace {
using fakes::BotFixture;
using fakes::FakeClient;

// Checks the path of a payload through SendRaw: the length is tested, the frame is built, two log
// entries are written, and the frame goes to the packet library with the process id of the chosen
// client's window. A frame is the payload length in two bytes, low byte first, then the payload
// with 1 taken from its first byte. Logging does not depend on delivery: without a client, a
// window or a library the entries are still written. Only a bad length replaces them with a single
// line.
struct FrameCase {
  const char* name;
  std::vector<std::uint8_t> payload;
  const char* frame;   // bytes handed to the library
  const char* logHex;  // first log entry after the time
  const char* logText; // second log entry
};

class SendRawTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SendRawTest, FramesSubtractsOneAndLogsTheBytesAsSent) {
  BotFixture f;
  // The time heads the hex entry only, so it is set to a value other than the fixture's 12:34:56
  // to show that it comes from the clock.
  f.fake.clock.timeText = "19:30:05";
  f.bot.channel.SendRaw(GetParam().payload);

  ASSERT_EQ(f.fake.packets.frames.size(), 1u);
  const auto& sent = f.fake.packets.frames[0];
  EXPECT_EQ(Hex(sent.frame), GetParam().frame);
  EXPECT_EQ(sent.pid, FakeClient::Pid);
  // These two arguments are the same for all payloads.
  EXPECT_EQ(sent.arg3, 1u);
  EXPECT_EQ(sent.arg4, 0u);
  // The log shows the frame and not the payload: for payload 15 it reads 01 00 14, with the length
  // in front and the first byte already lowered. Only the hex entry ends with a line break.
  EXPECT_EQ(f.log.entries, (std::vector<std::string>{std::string("19:30:05 Packet send: ") +
                                                         GetParam().logHex + "\r\n",
                                                     GetParam().logText}));
}

// SayHi has 6 payload bytes, so the frame starts 06 00 and 97 becomes 96; the following bytes stay
// as they are. The subtraction is modulo 256, so a first byte of 00 becomes FF and borrows nothing
// from the length.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendRawTest,
    ::testing::Values(
        FrameCase{"Logout", {0x15}, "01 00 14", "01 00 14 ", " ..."},
        FrameCase{"SayHi",
                  {0x97, 0x01, 0x02, 0x00, 0x68, 0x69},
                  "06 00 96 01 02 00 68 69",
                  "06 00 96 01 02 00 68 69 ",
                  " ......hi"},
        FrameCase{"OpcodeZeroWrapsToFF", {0x00, 0x41}, "02 00 FF 41", "02 00 FF 41 ", " ...A"},
        FrameCase{"UpperCaseHexDigits",
                  {0xAC, 0xBD, 0xEF},
                  "03 00 AB BD EF",
                  "03 00 AB BD EF ",
                  " ....."}),
    CaseName());

// The upper limit: 254 payload bytes and the 2 length bytes make a frame of 256. At this size the
// length still fits in the low byte, FE, and the high byte is 00.
TEST(SendRaw, ThePayloadMayFillTheFrame) {
  BotFixture f;
  std::vector<std::uint8_t> payload(254, 'a');
  payload[0] = 0x97;
  f.bot.channel.SendRaw(payload);
  ASSERT_EQ(f.fake.packets.frames.size(), 1u);
  const auto& frame = f.fake.packets.frames[0].frame;
  ASSERT_EQ(frame.size(), 256u);
  EXPECT_EQ(frame[0], 0xFE);
  EXPECT_EQ(frame[1], 0x00);
  EXPECT_EQ(frame[2], 0x96);
  EXPECT_EQ(frame[255], 'a');
  ASSERT_EQ(f.log.entries.size(), 2u);
  EXPECT_EQ(f.log.entries[1], " ..." + std::string(253, 'a'));
}

struct BadLengthCase {
  const char* name;
  // Kept apart from the length passed, so that the pointer refers to real bytes even for lengths 0
  // and -1, and the arrays for 255 and 1000 are at least as long as claimed.
  std::size_t arraySize;
  std::int32_t length;
};

class SendRawBadLengthTest : public ::testing::TestWithParam<BadLengthCase> {};

// A payload that cannot be framed is not sent, and one line says why.
TEST_P(SendRawBadLengthTest, SendsNothingAndLogsOneLine) {
  BotFixture f;
  std::vector<std::uint8_t> payload(GetParam().arraySize, 0x42);
  f.bot.channel.SendRaw(payload.data(), GetParam().length);
  EXPECT_TRUE(f.fake.packets.frames.empty());
  // One entry and not two or three: the length is refused before the packet's own entries are
  // written.
  ASSERT_EQ(f.log.entries.size(), 1u);
  EXPECT_EQ(f.log.entries[0], "Packet not sent: length " + std::to_string(GetParam().length) +
                                  " is outside 1 to 254 bytes");
}

// 255 is the first length too large and 0 the first too small. The length is signed, so -1 must be
// refused as it stands and not be taken for a huge unsigned size.
INSTANTIATE_TEST_SUITE_P(Cases, SendRawBadLengthTest,
                         ::testing::Values(BadLengthCase{"Length255", 300, 255},
                                           BadLengthCase{"Length1000", 1000, 1000},
                                           BadLengthCase{"Length0", 4, 0},
                                           BadLengthCase{"Negative", 4, -1}),
                         CaseName());

// Every byte's rendering in the second entry: itself when in the printable set, else ".".
TEST(PacketCharEntry, ShowsExactlyItsPrintableSet) {
  const std::string printable =
      " !#$,.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::vector<std::uint8_t> all(256);
  std::string expected = " ";
  for (int b = 0; b < 256; ++b) {
    all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    const char c = static_cast<char>(b);
    // The search covers only the characters of the string and not its terminator, so byte 0 is
    // expected as a dot. Quotes, brackets, the minus sign and bytes from 128 up are also outside
    // the set.
    expected += printable.find(c) != std::string::npos ? c : '.';
  }
  EXPECT_EQ(PacketCharEntry(all.data(), 256), expected);
  // With no bytes the leading blank remains, as it belongs to the entry and not to a byte.
  EXPECT_EQ(PacketCharEntry(all.data(), 0), " ");
}

TEST(PacketHexEntry, TwoDigitsAndABlankPerByteThenCrLf) {
  const std::vector<std::uint8_t> frame{0x00, 0x0A, 0xFF, 0x5C};
  EXPECT_EQ(PacketHexEntry("07:08:09", frame.data(), 4), "07:08:09 Packet send: 00 0A FF 5C \r\n");
}

TEST(SendRaw, NoClientLogsButTouchesNothing) {
  BotFixture f;
  f.bot.link.ClientWindowHandle = NoClient;
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0x15});
  EXPECT_TRUE(f.fake.packets.frames.empty());
  EXPECT_EQ(f.log.entries,
            (std::vector<std::string>{"12:34:56 Packet send: 01 00 14 \r\n", " ..."}));
  // Not even a read is tried, since without a client there is no process whose memory could be
  // meant.
  EXPECT_EQ(f.fake.memory.readCalls + f.fake.memory.writeCalls, 0);
}

// The handle is still set here but no window answers to it any more. A handle other than NoClient
// is therefore not enough to send; both log entries appear all the same.
TEST(SendRaw, AClosedClientWindowIsNotSentTo) {
  BotFixture f;
  f.fake.windows.windows.clear();
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0xBF});
  EXPECT_TRUE(f.fake.packets.frames.empty());
  EXPECT_EQ(f.log.entries.size(), 2u);
}

// The process id is looked up from the handle for each packet. If it were kept from the first
// call, the second frame would go to the client chosen before.
TEST(SendRaw, AsksForTheClientProcessAtEveryCall) {
  BotFixture f;
  constexpr WindowHandle other = 0x00B00001;
  f.fake.windows.add({other, "Tibianic", 5151, {}});
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0x15});
  f.bot.link.ClientWindowHandle = other;
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0x15});
  ASSERT_EQ(f.fake.packets.frames.size(), 2u);
  EXPECT_EQ(f.fake.packets.frames[0].pid, FakeClient::Pid);
  EXPECT_EQ(f.fake.packets.frames[1].pid, 5151u);
}

// The notice comes before the entries of the first packet and is not repeated for the second, so
// the channel has to remember between calls that it was given.
TEST(SendRaw, AMissingLibraryIsReportedOnceAndPacketsAreStillLogged) {
  BotFixture f;
  f.fake.packets.present = false;
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0x15});
  f.bot.channel.SendRaw(std::vector<std::uint8_t>{0xBF});
  EXPECT_TRUE(f.fake.packets.frames.empty());
  EXPECT_EQ(f.log.entries,
            (std::vector<std::string>{"Packets are logged but not delivered: no packet library at "
                                      "/opt/vandrel/libpacket.so",
                                      "12:34:56 Packet send: 01 00 14 \r\n", " ...",
                                      "12:34:56 Packet send: 01 00 BE \r\n", " ..."}));
}

// Unlike the packet entries, the text gets neither a time nor a line break.
TEST(LogDebug, AppendsOneEntryAsGiven) {
  BotFixture f;
  f.bot.channel.LogDebug("Body on: 100 200 7");
  EXPECT_EQ(f.log.entries, (std::vector<std::string>{"Body on: 100 200 7"}));
}

} // namespace
} // namespace vandrel
