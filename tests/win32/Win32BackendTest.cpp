// The Win32 backend against the stand-in client, under Windows or Wine.
#include "PacketRecorder.h"
#include "StandInLayout.h"
#include "StandInProcess.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vandrel {
namespace {

using namespace vandrel::standin;
using test::StandInProcess;

// The text has to match, character by character, the lines the client reports through
// messagesSince. Message 0x0100 with wParam 0x26 and lParam 0 becomes "0100 00000026 00000000".
// That is 22 characters, and even an eight-digit message number stays within the 32 of the buffer.
std::string messageLine(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
  char line[32];
  std::snprintf(line, sizeof line, "%04X %08X %08X", message, wParam, lParam);
  return line;
}

// One client process serves the whole suite, while each test gets a backend of its own. What a
// test writes into the client's memory, its title or its message list therefore stays there for
// the tests after it, which is why the tests put the title back and count messages from a starting
// point.
class Win32BackendTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    client_ = std::make_unique<StandInProcess>(test::UniqueClientTitle("stand-in"));
  }
  // Ends the client when the suite is done; left to the static pointer alone, it would last until
  // the program's own static clean-up.
  static void TearDownTestSuite() { client_.reset(); }

  // An assertion that fails here keeps the test body from running, so a client that did not start
  // shows up as its start problem in each test rather than as a row of failed reads.
  void SetUp() override { ASSERT_EQ(client_->startProblem(), ""); }

  StandInProcess& client() { return *client_; }
  // A short or refused read is reported with its address in decimal, but the test goes on with
  // whatever value holds, 0 if nothing was copied. A caller that uses the result as a pointer must
  // be ready for that.
  std::uint32_t read32(std::uint32_t address) {
    std::uint32_t value = 0;
    EXPECT_EQ(platform_.memory.read(client().pid(), address, &value, 4), 4u) << address;
    return value;
  }

  // Must stay declared before platform_: members are initialised in order of declaration, and
  // platform_ refers to what this object hands out.
  Win32Platform backend_;
  Platform& platform_ = backend_.platform();
  static std::unique_ptr<StandInProcess> client_;
};

std::unique_ptr<StandInProcess> Win32BackendTest::client_;

TEST_F(Win32BackendTest, WindowListHoldsTheClientWindowsWithTheirTitles) {
  const auto windows = platform_.windows.topLevelWindows();
  const auto shown = std::find_if(windows.begin(), windows.end(), [&](const TopLevelWindow& w) {
    return w.handle == client().handle();
  });
  // Has to be fatal, because the next line dereferences the iterator.
  ASSERT_NE(shown, windows.end());
  EXPECT_EQ(shown->title, client().title());
  // The never shown second window is listed too.
  const std::string hiddenTitle = client().title() + HiddenTitleSuffix;
  const auto hidden = std::find_if(windows.begin(), windows.end(),
                                   [&](const TopLevelWindow& w) { return w.title == hiddenTitle; });
  ASSERT_NE(hidden, windows.end());
  // FindWindowA also finds windows that are not visible, so it gives an independent handle to
  // compare with. The handle goes through uintptr_t because a pointer cannot be cast straight to
  // the integer type.
  EXPECT_EQ(hidden->handle, static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(
                                FindWindowA(WindowClassName, hiddenTitle.c_str()))));
}

TEST_F(Win32BackendTest, TitleIsSetAndReadBackAtMost255Characters) {
  const std::string renamed = "Tibianic -" + std::string(PlayerName) + " " + client().title();
  platform_.windows.setTitle(client().handle(), renamed);
  char direct[300] = {};
  // Asks Windows directly instead of the platform's own list, so an error shared by setter and
  // list could not cancel itself out.
  GetWindowTextA(client().window(), direct, sizeof direct);
  EXPECT_EQ(std::string(direct), renamed);

  const std::string longTitle = "Tibianic " + std::string(300, 'x');
  platform_.windows.setTitle(client().handle(), longTitle);
  std::string listed;
  for (const auto& window : platform_.windows.topLevelWindows()) {
    if (window.handle == client().handle()) {
      listed = window.title;
    }
  }
  // The long title has 9 + 300 = 309 characters. The list gives the first 255 of them, the prefix
  // and 246 times x.
  EXPECT_EQ(listed, longTitle.substr(0, 255));
  // The client is shared, and other tests look for its window under this title.
  platform_.windows.setTitle(client().handle(), client().title());
}

TEST_F(Win32BackendTest, ProcessAndRectangleOfAWindowAndOfAClosedOne) {
  EXPECT_EQ(platform_.windows.processOf(client().handle()), client().pid());
  const WindowRect rect = platform_.windows.outerRect(client().handle());
  EXPECT_EQ(rect.left, WindowLeft);
  EXPECT_EQ(rect.top, WindowTop);
  EXPECT_EQ(rect.right - rect.left, WindowWidth);
  EXPECT_EQ(rect.bottom - rect.top, WindowHeight);

  // This window belongs to the test process itself, which gives a known owner while it lives and a
  // handle that is surely dead after DestroyWindow. It is created without WS_VISIBLE and so never
  // appears.
  HWND gone = CreateWindowExA(0, "STATIC", "Tibianic gone", 0, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  const auto goneHandle = static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(gone));
  EXPECT_EQ(platform_.windows.processOf(goneHandle), GetCurrentProcessId());
  DestroyWindow(gone);
  EXPECT_EQ(platform_.windows.processOf(goneHandle), 0u);
  const WindowRect none = platform_.windows.outerRect(goneHandle);
  // The bitwise or is 0 only if all four edges are 0, so one comparison covers the whole
  // rectangle.
  EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

TEST_F(Win32BackendTest, ReadsTheCellsTheClientFilled) {
  // The cell holds the address of the player's data, not the data itself. Position and id are then
  // read at offsets from that address, as two separate accesses.
  const std::uint32_t player = read32(PlayerPointerAddress);
  EXPECT_EQ(read32(player + PlayerXOffset), PlayerX);
  EXPECT_EQ(read32(player + PlayerYOffset), PlayerY);
  EXPECT_EQ(read32(player + PlayerZOffset), PlayerZ);
  EXPECT_EQ(read32(player + PlayerIdOffset), PlayerId);
  EXPECT_EQ(read32(PlayerIdAddress), PlayerId);
  EXPECT_EQ(read32(SeeIdAddress), SeeId);
  char name[sizeof PlayerName] = {};
  EXPECT_EQ(platform_.memory.read(client().pid(), CreatureRecordAddress(0) + CreatureNameOffset,
                                  name, sizeof name),
            sizeof name);
  // Compares up to the terminator, so the read above has to bring the terminating zero along with
  // the letters.
  EXPECT_STREQ(name, PlayerName);
}

TEST_F(Win32BackendTest, WritesRoundTripAtTheClientAddresses) {
  struct Case {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
  };
  // The lengths differ on purpose of coverage: 1, 3, 4 and 8 bytes, so an access that rounds to
  // whole 32-bit cells would fail. Bytes stand in memory order, lowest first: 78 56 34 12 is the
  // number 0x12345678, and D3 0B 00 00 is 0x0BD3.
  const Case cases[] = {
      {TargetIdAddress, {0x78, 0x56, 0x34, 0x12}},
      {GoToXAddress, {0x64, 0x00, 0x00}},
      {CreatureRecordAddress(250) + CreatureHealthOffset, {0x2A}},
      {ContainerSlotAddress(10, 19), {0xD3, 0x0B, 0, 0, 5, 0, 0, 0}},
      {0x4BC000, {1, 2, 3, 4}},
      {0x5D4FFC, {0xFF, 0xFE, 0xFD, 0xFC}}, // last cell of the middle range
      {SeeIdAddress, {0xC3, 0x07, 0, 0}},
      {0x71DFFF, {0x99}}, // last byte of the last range
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform_.memory.write(client().pid(), c.address, c.bytes.data(), c.bytes.size()))
        << std::hex << c.address;
    // Starts as zeros, so a read that reports success without copying anything cannot match the
    // bytes written.
    std::vector<std::uint8_t> back(c.bytes.size());
    ASSERT_EQ(platform_.memory.read(client().pid(), c.address, back.data(), back.size()),
              back.size());
    EXPECT_EQ(back, c.bytes) << std::hex << c.address;
  }
  // One large access over the whole middle range.
  std::vector<std::uint8_t> pattern(0x5D5000 - 0x5C6000);
  // The range is 0xF000 = 61440 bytes, or 15 pages of 4096. The pattern runs 3, 10, 17 and so on,
  // reaches 255 at i = 36 and wraps to 6 at i = 37. As 7 is odd it repeats only after 256 bytes,
  // so a piece shifted by less than that would be noticed.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  ASSERT_TRUE(platform_.memory.write(client().pid(), 0x5C6000, pattern.data(), pattern.size()));
  std::vector<std::uint8_t> back(pattern.size());
  EXPECT_EQ(platform_.memory.read(client().pid(), 0x5C6000, back.data(), back.size()), back.size());
  EXPECT_EQ(back, pattern);
}

TEST_F(Win32BackendTest, AReadThatTouchesAnUnreadableByteReadsNothing) {
  // The client publishes the address of its test page in a cell. The page's last byte is at
  // edgePage + 4095, so unmapped is the first address past it.
  const std::uint32_t edgePage = read32(EdgePageCellAddress);
  ASSERT_NE(edgePage, 0u);
  const std::uint32_t unmapped = edgePage + 4096;
  std::uint8_t buffer[512] = {};
  // The last 256 bytes of the page are readable, what follows is not: refused as a whole, as
  // ReadProcessMemory refuses it, so a text read there is the empty text.
  EXPECT_EQ(platform_.memory.read(client().pid(), unmapped - 256, buffer, sizeof buffer), 0u);
  // The smallest crossing: one readable byte followed by one that is not.
  EXPECT_EQ(platform_.memory.read(client().pid(), unmapped - 1, buffer, 2), 0u);
  // Ends exactly at the page's edge and so must succeed in full. This shows that the refusals
  // above come from the bytes beyond the edge and not from the place where the read starts.
  EXPECT_EQ(platform_.memory.read(client().pid(), unmapped - 256, buffer, 256), 256u);
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_EQ(buffer[255], 0xAB);
  // 0xFFFFFF00 + 512 runs past the 32-bit address range; cut to 32 bits the end would be 0x100,
  // below the start. The read at 0xFFFFFFFE does the same with an end of 2.
  EXPECT_EQ(platform_.memory.read(client().pid(), 0xFFFFFF00, buffer, sizeof buffer), 0u);
  EXPECT_EQ(platform_.memory.read(client().pid(), unmapped, buffer, 4), 0u);
  EXPECT_EQ(platform_.memory.read(client().pid(), 0x10, buffer, 4), 0u); // never mapped
  EXPECT_EQ(platform_.memory.read(client().pid(), 0xFFFFFFFE, buffer, 4), 0u);
  // Two bytes lie on the page and two beyond it; a write that cannot be done completely must
  // report failure, just like a read.
  EXPECT_FALSE(platform_.memory.write(client().pid(), unmapped - 2, buffer, 4));
  EXPECT_FALSE(platform_.memory.write(client().pid(), 0x10, buffer, 4));
  // Process 0 is what processOf answers for a window that is gone, so passing that answer on must
  // lead to a refused access.
  EXPECT_EQ(platform_.memory.read(0, SeeIdAddress, buffer, 4), 0u);
  EXPECT_FALSE(platform_.memory.write(0, SeeIdAddress, buffer, 4));
}

TEST_F(Win32BackendTest, AnExitedClientFailsTheNextAccess) {
  // A client of its own, because killing the shared one would break the tests that follow.
  StandInProcess second(test::UniqueClientTitle("second"));
  ASSERT_EQ(second.startProblem(), "");
  const ProcessId pid = platform_.windows.processOf(second.handle());
  ASSERT_EQ(pid, second.pid());
  std::uint32_t value = 0;
  ASSERT_EQ(platform_.memory.read(pid, SeeIdAddress, &value, 4), 4u);
  EXPECT_EQ(value, SeeId);

  second.kill();
  EXPECT_EQ(platform_.windows.processOf(second.handle()), 0u);
  // The same pid was read successfully before the kill, so nothing the backend may keep from that
  // access can be allowed to make this one succeed.
  EXPECT_EQ(platform_.memory.read(pid, SeeIdAddress, &value, 4), 0u);
  EXPECT_FALSE(platform_.memory.write(pid, SeeIdAddress, &value, 4));
}

TEST_F(Win32BackendTest, KeyAndRightButtonMessagesArriveWithTheirParameters) {
  struct Case {
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
  };
  // For the mouse messages lParam holds y in the high and x in the low 16 bits: 212 * 65536 + 283
  // is 0x00D4011B, the point x = 283, y = 212. For x = -5 the low half is 65536 - 5 = 65531, or
  // 0xFFFB, and y must stay 212 without a borrow.
  const Case cases[] = {
      {WindowMessage::KeyDown, 0x26, 0},
      {WindowMessage::KeyUp, 0x26, 0},
      {WindowMessage::KeyDown, 0x11, 0},
      {WindowMessage::KeyUp, 0x11, 0},
      {WindowMessage::RightButtonDown, WindowMessage::RightButtonHeld, 212u * 65536u + 283u},
      {WindowMessage::RightButtonUp, WindowMessage::RightButtonHeld, 212u * 65536u + 283u},
      // x = -5: the low 16 bits carry x modulo 65536
      {WindowMessage::RightButtonDown, WindowMessage::RightButtonHeld, 212u * 65536u + 65531u},
  };
  // The shared client may already hold messages from earlier tests, so only those after this count
  // are compared.
  const std::size_t before = client().messages().size();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    platform_.input.sendMessage(client().handle(), c.message, c.wParam, c.lParam);
    expected.push_back(messageLine(c.message, c.wParam, c.lParam));
    // Sent, not posted: the client has handled the message when the call returns.
    EXPECT_EQ(client().messagesSince(before), expected);
  }
}

// Presses go to the desktop's input, which is where GetAsyncKeyState looks.
void pressKey(std::uint8_t key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // Without a flag the event is a press; KEYEVENTF_KEYUP turns it into a release. Each press needs
  // its release, or the key stays down for the whole desktop.
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

TEST_F(Win32BackendTest, AsyncKeyStateSeesHeldKeysAndPressesSinceTheLastQuestion) {
  constexpr std::uint8_t Key = VK_F9;
  EXPECT_FALSE(platform_.keys.asyncKeyDown(Key));
  pressKey(Key, true);
  EXPECT_TRUE(platform_.keys.asyncKeyDown(Key));
  EXPECT_TRUE(platform_.keys.asyncKeyDown(Key)); // still held
  pressKey(Key, false);
  // The press was already used up by the questions above, so after the release neither the held
  // state nor the memory of a press is left.
  EXPECT_FALSE(platform_.keys.asyncKeyDown(Key));

  pressKey(Key, true); // a press that is over before anyone asks
  pressKey(Key, false);
  // GetAsyncKeyState also remembers a press since the previous call, and asking clears that
  // memory. Hence true once for the finished press and false right after it.
  EXPECT_TRUE(platform_.keys.asyncKeyDown(Key));
  EXPECT_FALSE(platform_.keys.asyncKeyDown(Key));
}

TEST_F(Win32BackendTest, PacketLibraryFromTheProgramFolderGetsTheFrames) {
  PacketLibrary& packets = platform_.packets;
  ASSERT_TRUE(packets.available());
  EXPECT_EQ(packets.expectedLocation(), Win32PacketLibrary::programFolder() + "\\packet.dll");
  test::PacketRecorder recorder(packets.expectedLocation());
  ASSERT_TRUE(recorder.ready());
  // Drops whatever was recorded earlier, so that the count of two below covers just the two
  // packets sent here.
  recorder.clear();

  // The first two bytes give the length of the rest, low byte first. Here 1 makes a frame of 2 + 1
  // = 3 bytes, and in the next packet 6 makes 2 + 6 = 8. The buffers hold 256 bytes, so the
  // recorded frames also show that the zeros behind the frame are not part of it.
  std::uint8_t logout[256] = {0x01, 0x00, 0x14};
  std::uint8_t say[256] = {0x06, 0x00, 0x96, 0x01, 0x02, 0x00, 0x68, 0x69};
  packets.sendPacket(client().pid(), logout, 1, 0);
  packets.sendPacket(client().pid(), say, 1, 0);
  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].pid, client().pid());
  EXPECT_EQ(calls[0].arg3, 1u);
  EXPECT_EQ(calls[0].arg4, 0u);
  EXPECT_EQ(calls[0].frame, (std::vector<std::uint8_t>{0x01, 0x00, 0x14}));
  EXPECT_EQ(calls[1].frame, std::vector<std::uint8_t>(say, say + 8));
}

std::string makeTempFolder(const char* tag) {
  char base[MAX_PATH + 1] = {};
  GetTempPathA(sizeof base, base);
  // GetTempPathA ends its answer with a backslash, so the name follows directly. Two calls within
  // the same tick still differ as long as their tags do.
  const std::string folder = std::string(base) + "vandrel-" + tag + "-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

TEST_F(Win32BackendTest, PacketLibraryIsNeverTakenFromTheSearchPath) {
  // A packet.dll in the working folder and on PATH, none in the folder asked for.
  const std::string empty = makeTempFolder("empty");
  const std::string planted = makeTempFolder("planted");
  const std::string plantedLibrary = planted + "\\packet.dll";
  // A real copy of the library, so that a search reaching it would load it; a dummy file could
  // fail to load and hide the mistake.
  ASSERT_TRUE(CopyFileA((Win32PacketLibrary::programFolder() + "\\packet.dll").c_str(),
                        plantedLibrary.c_str(), FALSE));
  char previousFolder[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof previousFolder, previousFolder);
  SetCurrentDirectoryA(planted.c_str());
  const std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Changes the environment block of the process, which the Windows library search reads. The old
  // value was copied into a string first and is put back below.
  SetEnvironmentVariableA("PATH", (planted + ";" + previousPath).c_str());

  {
    Win32PacketLibrary fromEmpty(empty);
    EXPECT_FALSE(fromEmpty.available());
    EXPECT_EQ(fromEmpty.expectedLocation(), empty + "\\packet.dll");
    // The working folder is the planted one, so "." does name a folder with a packet.dll in it. It
    // must still be refused, because a relative folder depends on where the process happens to
    // stand.
    Win32PacketLibrary relative(".");
    EXPECT_FALSE(relative.available());
  }
  // Asked by full path, so the genuine packet.dll of the program folder, which may be loaded under
  // the same base name, does not count.
  EXPECT_EQ(GetModuleHandleA(plantedLibrary.c_str()), nullptr);

  // Must come before the folder is removed: Windows does not remove a folder that is a process's
  // working folder. The file goes first too, since RemoveDirectoryA takes only empty folders.
  SetCurrentDirectoryA(previousFolder);
  SetEnvironmentVariableA("PATH", previousPath.c_str());
  DeleteFileA(plantedLibrary.c_str());
  RemoveDirectoryA(planted.c_str());
  RemoveDirectoryA(empty.c_str());
}

TEST_F(Win32BackendTest, DebugPrivilegeIsAdjustedByName) {
  EXPECT_TRUE(platform_.privilege.enableDebugPrivilege("SeDebugPrivilege", true));
  EXPECT_FALSE(platform_.privilege.enableDebugPrivilege("SeNoSuchPrivilege", true));
  EXPECT_TRUE(platform_.privilege.enableDebugPrivilege("SeDebugPrivilege", false));
  // Switched on again after the off case, so that memoryAccessProblem is asked with the privilege
  // enabled.
  EXPECT_TRUE(platform_.privilege.enableDebugPrivilege("SeDebugPrivilege", true));
  EXPECT_EQ(platform_.privilege.memoryAccessProblem(), "");
}

TEST(Win32ClockTest, SleepsAndCountsInMilliseconds) {
  Win32Clock clock;
  const std::int64_t start = clock.nowMs();
  clock.sleepMs(-100); // no pause
  clock.sleepMs(50);
  // Only a lower bound, 34 ms, is checked, because a sleep may last longer on a busy machine.
  EXPECT_GE(clock.nowMs() - start, 50 - 16); // the tick count moves in steps of up to 16 ms
  EXPECT_NE(clock.longTimeText(), "");
}

TEST(Win32RandomTest, UniformCoversItsRangeAndNothingElse) {
  // An empty or negative range has no value to draw from, and the answer for both is 0.
  Win32Random random;
  EXPECT_EQ(random.uniform(0), 0);
  EXPECT_EQ(random.uniform(-3), 0);
  bool seen[7] = {};
  for (int i = 0; i < 2000; ++i) {
    const int value = random.uniform(7);
    // Both limits are fatal because value is the index into seen two lines on.
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    seen[value] = true;
  }
  // With 2000 even draws the chance of missing one given value is (6/7)^2000, far below 1 in
  // 10^100, so a gap means a fault in the range and not bad luck.
  EXPECT_TRUE(std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; }));
}

} // namespace
} // namespace vandrel
