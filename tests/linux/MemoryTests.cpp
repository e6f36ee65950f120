// Process memory and process identity against a forked child that shares our addresses.
#include "platform/linux/LinuxMemory.h"
#include "platform/linux/ProcessIdentity.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vandrel {
namespace {

// mmap and munmap work in whole pages, so this has to be the machine's page size for the hole to
// begin where the tests expect it.
constexpr std::size_t Page = 4096;

// Two readable pages, the page behind them unmapped, copied into a child that waits.
class ForkedProcess : public ::testing::Test {
protected:
  void SetUp() override {
    // The interface takes 32-bit client addresses, so the pages sit where the client's do.
    void* area = mmap(reinterpret_cast<void*>(0x5C6000), 3 * Page, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // MAP_FIXED_NOREPLACE fails if something already lies there, and a kernel that does not know
    // the flag may choose another address; the comparison catches both. base_ is set only
    // afterwards, so TearDown unmaps nothing after a failure.
    ASSERT_EQ(area, reinterpret_cast<void*>(0x5C6000));
    base_ = static_cast<std::uint8_t*>(area);
    // Mapping three pages and giving the third back makes sure that a hole follows the data,
    // instead of leaving it to chance.
    munmap(base_ + 2 * Page, Page);
    // Each byte is its offset modulo 256, so a test can work out what any address holds: offset 4
    // holds 0x04, offset 4095 holds 0xFF.
    for (std::size_t i = 0; i < 2 * Page; ++i)
      base_[i] = static_cast<std::uint8_t>(i);
    // The fork comes after the filling, so the child starts with the same bytes at the same
    // addresses. The mapping is private, so later writes stay in one process.
    child_ = fork();
    if (child_ == 0) {
      pause();
      // If a handled signal ends the pause, _exit keeps the child from running the remaining tests
      // or flushing output buffers copied from the parent.
      _exit(0);
    }
    ASSERT_GT(child_, 0);
  }
  void TearDown() override {
    // child_ is -1 if set-up stopped before the fork or a test has reaped the child itself. kill
    // with -1 would signal every process we are allowed to reach.
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (base_ != nullptr) munmap(base_, 2 * Page);
  }
  std::uint32_t at(std::size_t offset) const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base_) + offset);
  }
  ProcessId pid() const { return static_cast<ProcessId>(child_); }

  LinuxProcessMemory memory;
  std::uint8_t* base_ = nullptr;
  pid_t child_ = -1;
};

TEST_F(ForkedProcess, ReadsAndWritesRoundTrip) {
  std::uint32_t value = 0;
  // Offsets 4 to 7 hold 04 05 06 07, which a little-endian machine reads as 0x07060504.
  ASSERT_EQ(memory.read(pid(), at(4), &value, 4), 4u);
  EXPECT_EQ(value, 0x07060504u);
  const std::uint8_t bytes[3] = {0x64, 0, 0};
  ASSERT_TRUE(memory.write(pid(), at(Page - 1), bytes, 3)); // across the page boundary
  std::uint8_t back[3] = {1, 1, 1};
  ASSERT_EQ(memory.read(pid(), at(Page - 1), back, 3), 3u);
  EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
  // The same address is valid in both processes, so a round trip inside our own memory would pass
  // the checks above. Our byte must still be 0xFF.
  EXPECT_EQ(base_[Page - 1], static_cast<std::uint8_t>(Page - 1)) << "our own copy changed";
}

// A refused read yields nothing, not the start before the hole: a script must get the empty
// text here, as ReadProcessMemory gives it on Windows.
TEST_F(ForkedProcess, AReadThatRunsIntoTheUnmappedPageReadsNothing) {
  std::uint8_t text[255];
  std::memset(text, 0xEE, sizeof text);
  // Ten bytes lie before the hole and 245 reach into it; the answer must be 0, not 10.
  EXPECT_EQ(memory.read(pid(), at(2 * Page - 10), text, sizeof(text)), 0u);
  EXPECT_EQ(memory.read(pid(), at(2 * Page - 1), text, 2), 0u);
  EXPECT_EQ(memory.read(pid(), at(2 * Page), text, sizeof(text)), 0u);
  std::vector<std::uint8_t> all(3 * Page);
  EXPECT_EQ(memory.read(pid(), at(0), all.data(), all.size()), 0u);
  // Up to the hole, exactly: whole.
  EXPECT_EQ(memory.read(pid(), at(2 * Page - 10), text, 10), 10u);
  EXPECT_EQ(text[9], static_cast<std::uint8_t>(2 * Page - 1));
  EXPECT_EQ(memory.read(pid(), at(0), all.data(), 2 * Page), 2 * Page);
}

TEST_F(ForkedProcess, AWriteIntoAPartlyUnmappedRangeChangesNothing) {
  const std::uint8_t bytes[20] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                  0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_FALSE(memory.write(pid(), at(2 * Page - 10), bytes, sizeof(bytes)));
  std::uint8_t back[10] = {};
  ASSERT_EQ(memory.read(pid(), at(2 * Page - 10), back, 10), 10u);
  // Offset 8182 modulo 256 is 0xF6. Finding 0xAA here would mean that the write had begun before
  // it failed.
  EXPECT_EQ(back[0], static_cast<std::uint8_t>(2 * Page - 10));
  EXPECT_FALSE(memory.write(pid(), at(2 * Page), bytes, 4));
}

TEST_F(ForkedProcess, NoProcessOrAGoneProcessFailsQuietly) {
  std::uint32_t value = 0x12345678;
  // Process id 0 stands for no process, which is also what the window lookup gives for a window
  // that is gone.
  EXPECT_EQ(memory.read(0, at(0), &value, 4), 0u);
  EXPECT_FALSE(memory.write(0, at(0), &value, 4));
  EXPECT_EQ(memory.read(pid(), at(0), nullptr, 4), 0u);

  const auto started = processStartTime(pid());
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(processStartTime(pid()), started);

  kill(child_, SIGKILL);
  // A zombie has no memory left to read and counts as gone.
  siginfo_t info{};
  // WNOWAIT waits for the death but leaves the child unreaped, so it is a zombie during the next
  // two checks. waitpid then removes it, and the same calls are tried with no process at all.
  waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT);
  EXPECT_EQ(memory.read(pid(), at(0), &value, 4), 0u);
  EXPECT_FALSE(processStartTime(pid()).has_value());
  waitpid(child_, nullptr, 0);
  EXPECT_EQ(memory.read(pid(), at(0), &value, 4), 0u);
  EXPECT_FALSE(memory.write(pid(), at(0), &value, 4));
  EXPECT_FALSE(processStartTime(pid()).has_value());
  // The id is free again and may go to another process, so TearDown must not kill it.
  child_ = -1;
}

TEST(ProcessIdentity, StartTimeIsField22CountedFromTheLastParenthesis) {
  // S is field 3 and the numbers 1 to 18 are fields 4 to 21, which makes 777 field 22. substr(1)
  // drops the leading blank, as the text before it ends with one.
  const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777 20 21";
  EXPECT_EQ(startTimeFromStat("42 (wine) " + fields.substr(1)), 777u);
  // A program name may hold blanks and parentheses. Counting from the first closing one would take
  // "(b" for the state.
  EXPECT_EQ(startTimeFromStat("42 (a) (b c)) " + fields.substr(1)), 777u);
  // The state Z marks a zombie, which has no start time here although 777 is in its place.
  EXPECT_FALSE(startTimeFromStat("42 (wine) Z 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 777"));
  EXPECT_FALSE(startTimeFromStat("42 (wine) S 1 2 3"));
  EXPECT_FALSE(startTimeFromStat("garbage"));
  EXPECT_FALSE(processStartTime(0).has_value());
}

TEST(ProcessIdentity, OnlyAProcessRunningAsUsThroughAndThroughIsOurs) {
  // The id lines as the kernel writes them: real, effective, saved and file-system id.
  const auto status = [](const std::string& uids, const std::string& gids) {
    return "Name:\twine\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" + uids + "\nGid:\t" + gids +
           "\nGroups:\t1000 27\n";
  };
  struct Case {
    std::string text;
    bool ours;
  };
  // All four ids on both lines must match: a set-user-id program keeps the real id 1000 while its
  // effective id is 0. 10000 begins with 1000, so comparing prefixes would not do. A missing or
  // short line counts as not ours.
  const Case cases[] = {
      {status("1000\t1000\t1000\t1000", "1000\t1000\t1000\t1000"), true},
      {status("0\t0\t0\t0", "0\t0\t0\t0"), false},                         // root's
      {status("1001\t1001\t1001\t1001", "1000\t1000\t1000\t1000"), false}, // another user's
      {status("1000\t0\t0\t0", "1000\t1000\t1000\t1000"), false}, // set-user-id root, or sudo
      {status("1000\t1000\t0\t1000", "1000\t1000\t1000\t1000"), false},
      {status("1000\t1000\t1000\t1000", "1000\t42\t42\t42"), false}, // set-group-id
      {status("10000\t10000\t10000\t10000", "1000\t1000\t1000\t1000"), false},
      {"Uid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\n", true},
      {"Name:\tx\nUid:\t1000\t1000\t1000\t1000\n", false}, // no group line
      {"Name:\tx\nUid:\t1000\n", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statusRunsAs(c.text, 1000, 1000), c.ours) << c.text;

  // The same rule applied to this test's own process; a user id one higher must not match.
  EXPECT_TRUE(runsAs(static_cast<std::uint32_t>(getpid()), getuid(), getgid()));
  EXPECT_FALSE(runsAs(static_cast<std::uint32_t>(getpid()), getuid() + 1, getgid()));
  EXPECT_FALSE(runsAs(0, getuid(), getgid()));
}

} // namespace
} // namespace vandrel
