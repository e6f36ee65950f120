/*
 * Runs the profile slots against real files and checks both directions: the bot's lists and script
 * text go out to a numbered folder and come back from it. The fixture gives each test a fresh
 * working folder; the test makes the slot folder it needs and calls Save or Load directly, or
 * through the button handlers, which take the slot from ComboBox1. Save writes wpt.txt first, then
 * mon.txt and loot.txt, and only then the script and the hotkeys, so the failure tests can tell
 * what came before the failing file from what came after it. Failures arrive as FileError, whose
 * text is compared.
 */
#include "profiles/ProfileSlots.h"

#include "BotFixture.h"
#include "profiles/TextFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Symbolic links and file modes are POSIX matters: Windows has no modes, needs a privilege to
// make links, and its C++ library does not read them.
#ifdef _WIN32
#define SKIP_WITHOUT_POSIX_FILES(what) GTEST_SKIP() << what << " are POSIX only"
#else
// A void expression keeps the semicolon after the macro valid where there is nothing to skip. In
// the Windows branch GTEST_SKIP returns from the test body, so the macro belongs before the test's
// first step.
#define SKIP_WITHOUT_POSIX_FILES(what) static_cast<void>(0)
#endif

// Owner, group and others together: taking away all three makes a file read-only whichever of
// these classes the user running the test falls into.
constexpr auto AnyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
// Under the common umask of 022 a new file gets 0644, so finding 0640 after a save shows that the
// mode was carried over and did not come from a newly created file.
constexpr auto Mode0640 = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// Runs each test in an empty working folder of its own, as the slots are relative to it.
struct ProfileTest : fakes::BotFixture, ::testing::Test {
  // Initialised before the constructor body changes the working folder, so it still holds the
  // place the destructor has to return to.
  fs::path previous = fs::current_path();
  fs::path folder;
  ProfileSlots slots{bot};

  // The random number and the test's name keep test processes that run side by side out of each
  // other's folders. The working folder belongs to the whole process, so two tests of this fixture
  // cannot share a process on parallel threads.
  ProfileTest() {
    folder = fs::temp_directory_path() /
             ("vandrel-profiles-" + std::to_string(std::random_device{}()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  // The process leaves the folder before deleting it: Windows refuses to remove a current folder,
  // and elsewhere the next test would start in one that no longer exists.
  ~ProfileTest() override {
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  // Binary mode keeps CR LF as it is on disk; text mode on Windows would turn it into LF and hide
  // a wrong line ending. A file that cannot be opened gives an empty string, just like an empty
  // file, so existence has to be checked separately.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Puts exactly the given bytes on disk, replacing any earlier content. The temporary stream
  // closes at the end of the statement, so the file is complete before the next step. The folder
  // must already exist, as a failed open goes unnoticed here.
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Each of the five saved members gets a different value, so two files swapped by mistake would
  // show. The memo has bare LF breaks and none after its last line, which lets the save tests see
  // both the conversion and the added final break.
  void fillLists() {
    bot.way.setLines({"007D00007D00000007", "ladder"});
    bot.monlist.setLines({"Rotworm", "Cave Rat"});
    bot.lootids.setLines({"2148"});
    bot.memo1 = "begin\n  say('hi');\nend.";
    bot.hoty.setLines({"112  2006 0 Life Fluid"});
  }
  // A directory iterator promises no order, so the names are sorted by their bytes to match a
  // fixed list: "hop.txt" comes before "hotkeys.txt" because p is below t. Folders and stray
  // temporary files are listed too.
  static std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Goes through the button handler, so the number in ComboBox1 must become the folder name. The
// memo's three lines end in three CR LF pairs, though its text held just two breaks.
TEST_F(ProfileTest, SaveWritesTheFiveFilesWithCrLf) {
  fs::create_directory("2");
  fillLists();
  bot.controls.ComboBox1 = 2;

  slots.Button16Click();

  EXPECT_EQ(contents("2/wpt.txt"), "007D00007D00000007\r\nladder\r\n");
  EXPECT_EQ(contents("2/mon.txt"), "Rotworm\r\nCave Rat\r\n");
  EXPECT_EQ(contents("2/loot.txt"), "2148\r\n");
  EXPECT_EQ(contents("2/script.txt"), "begin\r\n  say('hi');\r\nend.\r\n");
  EXPECT_EQ(contents("2/hotkeys.txt"), "112  2006 0 Life Fluid\r\n");
  // The complete listing is compared, so a temporary file left by the save would show as an extra
  // name.
  EXPECT_EQ(filesIn("2"), (std::vector<std::string>{"hotkeys.txt", "loot.txt", "mon.txt",
                                                    "script.txt", "wpt.txt"}));
}

// Empty content still writes a file of zero bytes, not a lone CR LF. If the file were skipped,
// lines from an earlier save would stay in the slot. The test relies on the fixture's lists
// starting out empty; the memo is emptied by hand.
TEST_F(ProfileTest, EmptyListsGiveEmptyFiles) {
  fs::create_directory("0");
  bot.memo1 = "";
  slots.Save(0);
  for (const char* name : {"wpt.txt", "mon.txt", "loot.txt", "script.txt", "hotkeys.txt"})
    EXPECT_EQ(fs::file_size(fs::path("0") / name), 0u) << name;
}

// Nothing is decoded or trimmed on the way: bytes above 0x7F, a control byte, a tab, leading and
// trailing spaces and an empty line all come back. The length 12 ends the odd line after the first
// of its two closing spaces. The memo returns without a final break, although its file has one.
TEST_F(ProfileTest, SaveThenLoadGivesBackEveryByte) {
  fs::create_directory("5");
  const std::string odd = std::string("caf\xE9 \xA0\x01\tend  ", 12);
  bot.way.setLines({odd, "", " lead", "[note]"});
  bot.monlist.setLines({"Dragon Lord"});
  bot.memo1 = "const\n\nx=1;";
  slots.Save(5);

  // The members are changed between the two calls, so the old values can only come back from the
  // files.
  bot.way.setLines({"other"});
  bot.monlist.clear();
  bot.memo1 = "changed";
  slots.Load(5);

  EXPECT_EQ(bot.way.lines(), (std::vector<std::string>{odd, "", " lead", "[note]"}));
  EXPECT_EQ(bot.monlist.lines(), std::vector<std::string>{"Dragon Lord"});
  EXPECT_EQ(bot.memo1.get(), "const\n\nx=1;");
}

// Just wpt.txt counts as a file here, so way is replaced while the other four members keep what
// fillLists gave them. A missing file means "leave this list alone", not "empty it".
TEST_F(ProfileTest, LoadReplacesOnlyTheListsWhoseFilesExist) {
  fs::create_directory("1");
  write("1/wpt.txt", "uu\r\ndd\r\n");
  fs::create_directory("1/mon.txt"); // a folder of that name is not a file
  fillLists();
  bot.way.select(1);

  slots.Load(1);

  EXPECT_EQ(bot.way.lines(), (std::vector<std::string>{"uu", "dd"}));
  // The selection goes with the old lines, even though index 1 would also exist in the new list.
  EXPECT_EQ(bot.way.selected(), -1);
  EXPECT_EQ(bot.monlist.lines(), (std::vector<std::string>{"Rotworm", "Cave Rat"}));
  EXPECT_EQ(bot.lootids.lines(), std::vector<std::string>{"2148"});
  EXPECT_EQ(bot.memo1.get(), "begin\n  say('hi');\nend.");
  EXPECT_EQ(bot.hoty.lines().size(), 1u);
}

// Traced through the bytes: a ends at LF, b at CR, c at the CR LF pair, which counts as one break,
// and d at the end of the file.
TEST_F(ProfileTest, LoadAcceptsEveryLineBreak) {
  fs::create_directory("3");
  write("3/wpt.txt", "a\nb\rc\r\nd");
  slots.Load(3);
  EXPECT_EQ(bot.way.lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// There are two ways of having nothing to load: -1 in ComboBox1, and slot 2, whose folder does not
// exist. Neither throws, whereas Save reports a missing folder as an error.
TEST_F(ProfileTest, LoadWithoutSlotOrFolderChangesNothing) {
  fillLists();
  fs::create_directory("4"); // another slot's files are not touched
  write("4/wpt.txt", "x\r\n");
  bot.controls.ComboBox1 = -1;
  slots.Button15Click();
  slots.Load(2);
  EXPECT_EQ(bot.way.lines(), (std::vector<std::string>{"007D00007D00000007", "ladder"}));
  EXPECT_EQ(bot.memo1.get(), "begin\n  say('hi');\nend.");
}

// Save does not make the slot folder itself. Slot -1 gets no special treatment: it turns into the
// path ./-1/ and fails there like any other folder that is absent.
TEST_F(ProfileTest, SaveIntoAMissingFolderReportsTheFirstFileAndWritesNothing) {
  fillLists();
  struct Case {
    int slot;
    const char* message;
  };
  for (const Case& c : {Case{-1, "Unable to create file \"./-1/wpt.txt\""},
                        Case{3, "Unable to create file \"./3/wpt.txt\""}}) {
    bot.controls.ComboBox1 = c.slot;
    // The message is compared as well as the type, hence a try block in place of EXPECT_THROW.
    // ADD_FAILURE covers the case in which Save returns normally.
    try {
      slots.Button16Click();
      ADD_FAILURE() << "no error for slot " << c.slot;
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The working folder is still empty, so Save made neither a slot folder nor a temporary file
  // before it gave up.
  EXPECT_TRUE(filesIn(".").empty());
}

// A save is whole per file, not per profile: the first failure stops it, and files already written
// keep their new content. On POSIX, renaming over a file needs write permission on the folder and
// not on the file, so a replacement by rename would not stop at a read-only file by itself.
TEST_F(ProfileTest, ReadOnlyFileStopsTheSaveAndStaysWhole) {
  fs::create_directory("2");
  write("2/loot.txt", "3031\r\n2152\r\n");
  write("2/script.txt", "old script\r\n");
  // Only the write bits go; the file stays readable, as its content is compared after the failed
  // save.
  fs::permissions("2/loot.txt", AnyWrite, fs::perm_options::remove);
  fillLists();

  try {
    slots.Save(2);
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Unable to create file \"./2/loot.txt\"");
  }

  EXPECT_EQ(contents("2/wpt.txt"), "007D00007D00000007\r\nladder\r\n"); // written before
  EXPECT_EQ(contents("2/mon.txt"), "Rotworm\r\nCave Rat\r\n");
  EXPECT_EQ(contents("2/loot.txt"), "3031\r\n2152\r\n");
  EXPECT_EQ(contents("2/script.txt"), "old script\r\n"); // after it: not written
  EXPECT_FALSE(fs::exists("2/hotkeys.txt"));
  // No temporary file is left behind.
  EXPECT_EQ(filesIn("2"),
            (std::vector<std::string>{"loot.txt", "mon.txt", "script.txt", "wpt.txt"}));
  fs::permissions("2/loot.txt", fs::perms::owner_write, fs::perm_options::add); // to clean up
}

// The new content is 4 bytes and the old one much longer, so writing over the start without
// cutting the file would leave a tail of the previous route.
TEST_F(ProfileTest, SaveReplacesThePreviousProfileAsAWhole) {
  fs::create_directory("0");
  write("0/wpt.txt", "a much longer previous route line\r\nsecond\r\nthird\r\n");
  bot.way.setLines({"uu"});
  slots.Save(0);
  EXPECT_EQ(contents("0/wpt.txt"), "uu\r\n");
  EXPECT_EQ(filesIn("0"), (std::vector<std::string>{"hotkeys.txt", "loot.txt", "mon.txt",
                                                    "script.txt", "wpt.txt"}));
}

// Windows does not move a file over one that another program holds open (an editor, say):
// the save reports it, and the old file and the folder stay as they were.
TEST_F(ProfileTest, SaveOverAFileHeldOpenElsewhereReportsItAndKeepsTheOldOne) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX replaces a file that is open elsewhere";
#endif
  fs::create_directory("1");
  write("1/wpt.txt", "old route\r\n");
  std::ifstream held("1/wpt.txt", std::ios::binary); // shares reading and writing, not deleting
  ASSERT_TRUE(held.is_open());
  fillLists();
  try {
    slots.Save(1);
    ADD_FAILURE() << "saved over a file held open";
  } catch (const FileError& error) {
    // Searching backwards from position 0 can match only at index 0, so this tests for a prefix.
    // What follows the colon is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Unable to write file \"./1/wpt.txt\": ", 0), 0u)
        << error.what();
  }
  // The handle is closed before the fixture deletes the folder, since an open one would block that
  // just as it blocked the save.
  held.close();
  EXPECT_EQ(contents("1/wpt.txt"), "old route\r\n");
  // wpt.txt is the first file of a save, so after this failure none of the others may have been
  // started.
  EXPECT_EQ(filesIn("1"), std::vector<std::string>{"wpt.txt"});
}

TEST_F(ProfileTest, SaveKeepsTheFilesPermissions) {
  SKIP_WITHOUT_POSIX_FILES("File modes");
  fs::create_directory("0");
  write("0/wpt.txt", "old\r\n");
  fs::permissions("0/wpt.txt", Mode0640);
  slots.Save(0);
  EXPECT_EQ(fs::status("0/wpt.txt").permissions(), Mode0640);
}

// A slot file that is a link (profiles kept elsewhere, shared between slots) is saved into the
// file it leads to; the link stays a link.
TEST_F(ProfileTest, SaveWritesThroughASymbolicLinkToItsTarget) {
  SKIP_WITHOUT_POSIX_FILES("Symbolic links");
  fs::create_directory("2");
  fs::create_directory("shared");
  write("shared/route.txt", "old route\r\n");
  fs::permissions("shared/route.txt", Mode0640);
  // A relative target counts from the folder that holds the link: from 2/ it leads to
  // shared/route.txt, while from the working folder it would lead outside it.
  fs::create_symlink("../shared/route.txt", "2/wpt.txt");          // relative to the link's folder
  // The target is missing, so fs::exists, which follows links, says false for this name although
  // the link is there. Save has to create the file where the link points.
  fs::create_symlink(fs::absolute("shared/mon.txt"), "2/mon.txt"); // not there yet
  // Here 2/loot.txt leads to 2/hop.txt and that leads to shared/loot.txt. Following one step alone
  // would put the lines into hop.txt's place and leave shared without the file.
  fs::create_symlink("hop.txt", "2/loot.txt");                     // a chain of two links
  fs::create_symlink("../shared/loot.txt", "2/hop.txt");
  fillLists();

  slots.Save(2);

  // is_symlink looks at the entry itself. The content checks alone could not tell a link from a
  // plain file that had taken its place.
  EXPECT_TRUE(fs::is_symlink("2/wpt.txt"));
  EXPECT_TRUE(fs::is_symlink("2/mon.txt"));
  EXPECT_TRUE(fs::is_symlink("2/loot.txt"));
  EXPECT_EQ(contents("shared/route.txt"), "007D00007D00000007\r\nladder\r\n");
  EXPECT_EQ(contents("shared/mon.txt"), "Rotworm\r\nCave Rat\r\n");
  EXPECT_EQ(contents("shared/loot.txt"), "2148\r\n");
  EXPECT_EQ(fs::status("shared/route.txt").permissions(), Mode0640);
  // The targets' folder is listed as well, so a temporary file made beside a target would be seen.
  EXPECT_EQ(filesIn("shared"), (std::vector<std::string>{"loot.txt", "mon.txt", "route.txt"}));
  EXPECT_EQ(filesIn("2"), (std::vector<std::string>{"hop.txt", "hotkeys.txt", "loot.txt", "mon.txt",
                                                    "script.txt", "wpt.txt"}));
}

// The link names itself, so following it never reaches a file, and the search for the target has
// to end with an error. The message is the one used for a missing folder, and the link survives.
TEST_F(ProfileTest, SaveOverALoopOfLinksIsRefused) {
  SKIP_WITHOUT_POSIX_FILES("Symbolic links");
  fs::create_directory("2");
  fs::create_symlink("wpt.txt", "2/wpt.txt");
  fillLists();
  try {
    slots.Save(2);
    ADD_FAILURE() << "saved over a loop of links";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Unable to create file \"./2/wpt.txt\"");
  }
  EXPECT_TRUE(fs::is_symlink("2/wpt.txt"));
}

// 16 MB is the most a profile file may hold; one byte more is refused with its name.
TEST_F(ProfileTest, LoadRefusesAFileAbove16MegabytesAndReadsOneOfExactly16) {
  constexpr std::uintmax_t Limit = 16 * 1024 * 1024;
  fs::create_directory("1");
  write("1/wpt.txt", "uu\r\n");
  // resize_file does not create files, so an empty one is made first.
  write("1/loot.txt", "");
  fs::resize_file("1/loot.txt", Limit + 1); // sparse: no disk written
  fillLists();
  try {
    slots.Load(1);
    ADD_FAILURE() << "loaded a file above 16 MB";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "File \"./1/loot.txt\" is larger than 16 MB and was not read");
  }
  EXPECT_EQ(bot.way.lines(), std::vector<std::string>{"uu"}); // before it: loaded
  EXPECT_EQ(bot.lootids.lines(), std::vector<std::string>{"2148"});
  EXPECT_EQ(bot.memo1.get(), "begin\n  say('hi');\nend."); // after it: untouched

  fs::resize_file("1/loot.txt", Limit);
  slots.Load(1);
  ASSERT_EQ(bot.lootids.lines().size(), 1u);
  // The grown file holds zero bytes and no break, so it loads as one line as long as the file.
  // This also shows that a zero byte does not end a line.
  EXPECT_EQ(bot.lootids.lines()[0].size(), Limit);
}

} // namespace
} // namespace vandrel
