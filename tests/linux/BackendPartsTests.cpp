// The parts of the backend that need no X server: key table, title text, privilege, packet
// library loading, clock and random.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "actions/PacketChannel.h"
#include "client/ClientLink.h"
#include "platform/linux/DlPacketLibrary.h"
#include "platform/linux/LinuxPrivilege.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/SystemRandom.h"
#include "platform/linux/TitleText.h"
#include "platform/linux/VirtualKeys.h"

#include <X11/keysym.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Each row is looked up in both directions, so a key that translates one way only is caught.
// Letters are paired with the lower-case keysym, which is the one the forward lookup must give:
// 'A' yields XK_a, not XK_A.
TEST(VirtualKeys, EveryKeyTheBotUsesHasAKeysymAndMapsBack) {
  struct Case {
    std::uint8_t virtualKey;
    std::uint32_t keysym;
  };
  const Case cases[] = {
      {'A', XK_a},          {'M', XK_m},        {'Z', XK_z},          {'0', XK_0},
      {'9', XK_9},          {0x70, XK_F1},      {0x7B, XK_F12},       {0x87, XK_F24},
      {0x25, XK_Left},      {0x26, XK_Up},      {0x27, XK_Right},     {0x28, XK_Down},
      {0x11, XK_Control_L}, {0x10, XK_Shift_L}, {0x12, XK_Alt_L},     {0x0D, XK_Return},
      {0x1B, XK_Escape},    {0x20, XK_space},   {0x09, XK_Tab},       {0x60, XK_KP_0},
      {0x69, XK_KP_9},      {0x6B, XK_KP_Add},  {0x24, XK_Home},      {0x23, XK_End},
      {0x21, XK_Prior},     {0x22, XK_Next},    {0x2D, XK_Insert},    {0x2E, XK_Delete},
      {0x08, XK_BackSpace}, {0xA1, XK_Shift_R}, {0xA3, XK_Control_R},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the code as a number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(keysymForVirtualKey(c.virtualKey), c.keysym) << int(c.virtualKey);
    // The codes 0xA0 to 0xA5 tell left from right modifiers, but the way back gives the generic
    // code, so these rows are checked forward only. 0xA1 gives XK_Shift_R, while XK_Shift_R gives
    // 0x10.
    if (c.virtualKey < 0xA0 || c.virtualKey > 0xA5) {
      EXPECT_EQ(virtualKeyForKeysym(c.keysym), c.virtualKey) << int(c.virtualKey);
    }
  }
}

TEST(VirtualKeys, KeysymsMapBackToTheCodesWindowsReports) {
  EXPECT_EQ(virtualKeyForKeysym(XK_A), 'A');        // either case
  EXPECT_EQ(virtualKeyForKeysym(XK_Shift_R), 0x10); // the generic code, as key messages
  EXPECT_EQ(virtualKeyForKeysym(XK_Control_R), 0x11);
  EXPECT_EQ(virtualKeyForKeysym(XK_KP_Enter), 0x0D);
  EXPECT_EQ(virtualKeyForKeysym(XK_KP_Home), 0x24); // keypad without Num Lock
  // A shifted character is folded to the key that types it on a US keyboard, as a virtual key
  // names a key and not a character.
  EXPECT_EQ(virtualKeyForKeysym(XK_exclam), '1');
  EXPECT_EQ(virtualKeyForKeysym(XK_ISO_Left_Tab), 0x09);
  // 0 means no match in either direction: the accented letter has no virtual key, and 0xFF below
  // has no keysym.
  EXPECT_EQ(virtualKeyForKeysym(XK_eacute), 0);
  EXPECT_EQ(keysymForVirtualKey(0xFF), 0u);
  EXPECT_EQ(keysymForVirtualKey(0x01), 0u); // a mouse button has no keysym
  // The plural lookup gives the generic code as well as the left-hand one. Comparing sets leaves
  // their order open.
  const auto shift = virtualKeysForKeysym(XK_Shift_L);
  EXPECT_EQ(std::set<std::uint8_t>(shift.begin(), shift.end()),
            (std::set<std::uint8_t>{0x10, 0xA0}));
  // X counts the buttons left 1, middle 2, right 3, while the virtual keys are left 0x01, right
  // 0x02, middle 0x04. The right button therefore changes its number on the way.
  EXPECT_EQ(pointerButtonForVirtualKey(0x02), 3);
  EXPECT_EQ(virtualKeyForPointerButton(1), 0x01);
  EXPECT_EQ(pointerButtonForVirtualKey('A'), 0);
}

TEST(TitleText, Latin1AndUtf8RoundTrip) {
  // 0xE9 is 11 101001 in bits: the upper two go behind 110000 to make C3, the lower six behind 10
  // to make A9. 0xFF, the last Latin-1 code, becomes C3 BF in the same way.
  const std::string latin1 = "Tibianic -Kn\xE9ght \xFF";
  EXPECT_EQ(latin1ToUtf8(latin1), "Tibianic -Kn\xC3\xA9ght \xC3\xBF");
  EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(latin1)), latin1);
  // The literal is split because a hex escape swallows every hex digit that follows, and b is one.
  // The three bytes E2 82 AC are one character, so they give one question mark.
  EXPECT_EQ(utf8ToLatin1("a\xE2\x82\xAC"
                         "b"),
            "a?b"); // the euro sign is not Latin-1
  // C3 announces a continuation byte but b follows, and 80 is a continuation without a start.
  // Decoding has to resume at the byte that broke the sequence, or b would be lost with C3.
  EXPECT_EQ(utf8ToLatin1("a\xC3"
                         "b\x80"
                         "c"),
            "abc"); // malformed bytes are dropped
  EXPECT_EQ(utf8ToLatin1("\xF0\x9F\x98\x80!"), "?!");
}

// Gives LinuxPrivilege two small files to read in place of the kernel's, so the cases need neither
// root nor a certain system setting. The process id and test name in the folder name keep parallel
// runs apart.
class PrivilegeFiles : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("vandrel-privilege-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the object that reads them is built.
  LinuxPrivilege privilege(const std::string& scope, bool capability) {
    if (!scope.empty()) std::ofstream(folder / "scope") << scope << "\n";
    // CapEff is a hexadecimal bit mask. 0x80000 is 1 shifted left by 19, and bit 19 is
    // CAP_SYS_PTRACE.
    std::ofstream(folder / "status")
        << "Name:\tvandrel\nCapEff:\t" << (capability ? "0000000000080000" : "0000000000000000")
        << "\n";
    return LinuxPrivilege((folder / "scope").string(), (folder / "status").string());
  }
  fs::path folder;
};

TEST_F(PrivilegeFiles, ScopeAndCapabilityDecide) {
  struct Case {
    std::string scope; // empty: no Yama
    bool capability;
    bool readable;
    std::string mentions;
  };
  // Without a scope file, or with scope 0, access needs no capability; 1 and 2 need it; 3 refuses
  // even with it.
  const Case cases[] = {
      {"", false, true, ""},      {"0", false, true, ""},      {"1", false, false, "is 1"},
      {"1", true, true, ""},      {"2", false, false, "is 2"}, {"2", true, true, ""},
      {"3", true, false, "is 3"},
  };
  for (const Case& c : cases) {
    // privilege() writes no scope file for an empty scope but does not delete one either, so
    // without this a row could read the value of the row before it.
    fs::remove(folder / "scope");
    LinuxPrivilege p = privilege(c.scope, c.capability);
    const std::string problem = p.memoryAccessProblem();
    EXPECT_EQ(problem.empty(), c.readable) << c.scope << " " << c.capability << ": " << problem;
    // An empty text is found at position 0 of any string, so this line only bites in the rows that
    // expect a refusal.
    EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    // Switching the privilege on succeeds only where memory is readable; switching it off succeeds
    // in every row.
    EXPECT_EQ(p.enableDebugPrivilege("SeDebugPrivilege", true), c.readable);
    EXPECT_TRUE(p.enableDebugPrivilege("SeDebugPrivilege", false));
  }
}

// A folder of its own for each case, the recording library copied or linked into it.
class PacketLibraryFolder : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("vandrel-packet-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since copy_file throws
    // when its target exists.
    fs::remove_all(root);
    fs::create_directories(root);
    chmod(root.c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(root); }
  // A folder below the root with the given mode.
  fs::path folder(const std::string& name, mode_t mode) {
    fs::create_directories(root / name);
    // chmod ignores the umask. With a umask of 022, a folder created as 0775 would come out as
    // 0755, and the cases that expect a refusal would have nothing to refuse.
    chmod((root / name).c_str(), mode);
    return root / name;
  }
  fs::path copyLibrary(const fs::path& into, mode_t mode) {
    const fs::path library = into / "libpacket.so";
    fs::copy_file(recording, library);
    chmod(library.c_str(), mode);
    return library;
  }
  const fs::path recording = fs::path(VANDREL_TEST_PACKET_FOLDER) / "libpacket.so";
  fs::path root;
};

// The recording library built by this folder's CMakeLists.
struct RecordedCall {
  // The layout must match the structure the library hands out: the test reaches it through a
  // pointer from dlsym, so no compiler compares the two.
  std::uint32_t pid, arg3, arg4;
  std::uint8_t firstBytes[3];
  int calls;
};

TEST_F(PacketLibraryFolder, LoadsFromTheGivenFolderAndCallsSendPacket) {
  // A copy with known modes: the build folder's depend on the builder's umask.
  const fs::path here = folder("given", 0755);
  copyLibrary(here, 0755);
  DlPacketLibrary library(here.string());
  ASSERT_TRUE(library.available()) << library.problem();
  EXPECT_EQ(library.expectedLocation(), (here / "libpacket.so").string());
  const std::uint8_t frame[256] = {0x01, 0x00, 0x14};
  library.sendPacket(4242, frame, 1, 0);

  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this is the very
  // copy that sendPacket called, with its record. The handle adds a reference, which dlclose gives
  // back.
  void* same = dlopen(library.expectedLocation().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(same, nullptr);
  auto recorded = reinterpret_cast<const RecordedCall* (*)()>(dlsym(same, "LastRecordedCall"));
  ASSERT_NE(recorded, nullptr);
  const RecordedCall* call = recorded();
  // One sendPacket must make one call, and the checks below show each argument landing in its own
  // place.
  EXPECT_EQ(call->calls, 1);
  EXPECT_EQ(call->pid, 4242u);
  EXPECT_EQ(call->arg3, 1u);
  EXPECT_EQ(call->arg4, 0u);
  EXPECT_EQ(call->firstBytes[2], 0x14);
  dlclose(same);
}

TEST_F(PacketLibraryFolder, AMissingOrRelativeLibraryIsNotLoaded) {
  const fs::path empty = folder("empty", 0755);
  DlPacketLibrary missing(empty.string());
  EXPECT_FALSE(missing.available());
  EXPECT_EQ(missing.expectedLocation(), (empty / "libpacket.so").string());
  EXPECT_NE(missing.problem().find("was not found"), std::string::npos) << missing.problem();
  const std::uint8_t frame[256] = {};
  missing.sendPacket(1, frame, 1, 0); // nothing to call, nothing happens

  // A relative path would mean another file whenever the working folder changes. Some reason must
  // be given, but its wording is left open.
  DlPacketLibrary relative("bin");
  EXPECT_FALSE(relative.available());
  EXPECT_FALSE(relative.problem().empty());
}

// Who may change the file, or the folder it really lies in, decides; a link is followed to
// the file it leads to.
TEST_F(PacketLibraryFolder, ALibraryOthersMayChangeIsRefusedAndTheReasonSaid) {
  struct Case {
    const char* name;
    mode_t fileMode, realFolderMode;
    bool throughLink;
    const char* reason; // empty: loaded
  };
  // The modes are octal. In 0775 the middle digit lets the group write, in 0757 the last digit
  // lets everyone; 0777 does both, and the wider reason is expected. The folder counts as well as
  // the file, because whoever may write to a folder can replace what lies in it.
  const Case cases[] = {
      {"safe", 0755, 0755, false, ""},
      {"group-writable", 0775, 0755, false, "members of its group"},
      {"world-writable", 0757, 0755, false, "any user"},
      {"in-a-group-folder", 0755, 0775, false, "members of its group"},
      {"link-to-safe", 0755, 0755, true, ""},
      {"link-to-group-writable", 0664, 0755, true, "members of its group"},
      {"link-into-open-folder", 0755, 0777, true, "any user"},
  };
  for (const Case& c : cases) {
    const fs::path real = folder(std::string(c.name) + "-real", c.realFolderMode);
    const fs::path library = copyLibrary(real, c.fileMode);
    fs::path asked = real;
    if (c.throughLink) {
      // The link's own folder is 0755 in every row, so a refusal can only come from where the link
      // leads. In the last row the file is 0755 too, which leaves the 0777 folder as the cause.
      asked = folder(std::string(c.name) + "-link", 0755);
      fs::create_symlink(library, asked / "libpacket.so");
    }
    DlPacketLibrary loaded(asked.string());
    const std::string problem = loaded.problem();
    if (c.reason[0] == 0) {
      EXPECT_TRUE(loaded.available()) << c.name << ": " << problem;
      EXPECT_EQ(problem, "") << c.name;
    } else {
      EXPECT_FALSE(loaded.available()) << c.name;
      EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
      EXPECT_NE(problem.find("not loaded"), std::string::npos) << c.name << ": " << problem;
    }
  }
}

TEST_F(PacketLibraryFolder, AFifoUnderTheNameIsRefusedWithoutWaiting) {
  const fs::path here = folder("fifo", 0755);
  // Mode 0644 would pass the check for who may write, so the refusal must come from the file's
  // type.
  ASSERT_EQ(mkfifo((here / "libpacket.so").c_str(), 0644), 0);
  DlPacketLibrary fifo(here.string()); // an open that waited for a writer would hang here
  EXPECT_FALSE(fifo.available());
  EXPECT_NE(fifo.problem().find("not a regular file"), std::string::npos) << fifo.problem();
}

// The debug log names the loader's reason, not a missing library.
TEST_F(PacketLibraryFolder, TheDebugLogSaysWhyPacketsAreNotDelivered) {
  const fs::path here = folder("log", 0755);
  copyLibrary(here, 0775);
  DlPacketLibrary refused(here.string());
  ASSERT_FALSE(refused.available());

  fakes::FakePlatform fake;
  fakes::FakeClient client(fake);
  // Built by position, with the real, refusing library in the packet place and fakes in all the
  // others. The order must follow the members of Platform.
  Platform platform{fake.memory, fake.windows, fake.input,  fake.keys,     refused,
                    fake.sound,  fake.clock,   fake.random, fake.privilege};
  ClientLink link(platform);
  link.ClientWindowHandle = fakes::FakeClient::Window;
  struct Log : LogSink {
    void append(const std::string& entry) override { entries.push_back(entry); }
    std::vector<std::string> entries;
  } log;
  PacketChannel channel(link, platform, log);
  channel.SendRaw(std::vector<std::uint8_t>{0x15});
  ASSERT_FALSE(log.entries.empty());
  // The whole text is compared: the channel's opening words, then the loader's own reason with the
  // path. Later entries are left open.
  EXPECT_EQ(log.entries[0],
            "Packets are logged but not delivered: " + (here / "libpacket.so").string() +
                " may be changed by the members of its group, so it is not loaded");
}

TEST(PacketLibrary, TheDefaultFolderIsTheProgramsOwn) {
  const std::string folder = DlPacketLibrary::programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  // Finding the running test program in the folder shows that it is the executable's folder and
  // not just the working one.
  EXPECT_TRUE(fs::exists(fs::path(folder) / VANDREL_TEST_PROGRAM_NAME));
  // With no argument the location is built from programFolder(). Whether a library lies there does
  // not matter here.
  DlPacketLibrary library;
  EXPECT_EQ(library.expectedLocation(), folder + "/libpacket.so");
}

TEST(SystemClock, MonotonicSleepAndTimeText) {
  SystemClock clock;
  const std::int64_t before = clock.nowMs();
  // A negative time must simply return. Only a lower bound is checked afterwards, since a busy
  // machine may sleep longer than asked.
  clock.sleepMs(-5);
  clock.sleepMs(15);
  EXPECT_GE(clock.nowMs() - before, 15);
  // Each field has two digits, as in 07:05:09. The pattern leaves room for second 60, which the C
  // time functions allow for a leap second.
  EXPECT_TRUE(
      std::regex_match(clock.longTimeText(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
      << clock.longTimeText();
}

TEST(SystemRandom, UniformCoversItsRangeAndNothingElse) {
  SystemRandom random;
  // The bound itself is excluded, so a range of 1 can only give 0; a zero or negative range has no
  // values and gives 0 too.
  EXPECT_EQ(random.uniform(0), 0);
  EXPECT_EQ(random.uniform(-3), 0);
  EXPECT_EQ(random.uniform(1), 0);
  std::set<int> seen;
  // The chance that 2000 draws miss one given value of seven is (6/7)^2000, about 1 in 10^134, so
  // a missing value means it cannot come up.
  for (int i = 0; i < 2000; ++i) {
    const int value = random.uniform(7);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 7u);
  // Reseeding must leave the generator usable and within its range; that the sequence changes is
  // not checked.
  random.reseedFromClock();
  EXPECT_LT(random.uniform(2000), 2000);
}

} // namespace
} // namespace vandrel
