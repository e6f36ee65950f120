// End-to-end tests of the real vandrel.exe, driven from outside through its windows with real
// window messages, against the stand-in client and the recording packet.dll in the same folder.
#include "NewsServer.h"
#include "PngFile.h"
#include "StandInLayout.h"
#include "StandInProcess.h"
#include "VandrelProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace vandrel::test {
namespace {

using namespace std::chrono_literals;
using win32ui::ControlId;

const std::vector<std::string> LeftColumn = {"SELECT CLIENT", "INFO",  "CAVEBOT",  "SCRIPTER",
                                             "PROTECTOR",     "OTHER", "STOP ALL", "NEWS"};

// Reads a file as lines without their CR. A file that does not exist yet gives an empty list, so
// callers can poll for it inside WaitFor.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class VandrelExe : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = TempFolder("run");
    for (int slot = 0; slot <= 5; ++slot)
      CreateDirectoryA((folder_ + "\\" + std::to_string(slot)).c_str(), nullptr);
    packetLog_ = folder_ + "\\packets.log";
    // Both variables must be set before the program starts, because a child process takes its copy
    // of the environment when it is created.
    SetEnvironmentVariableA("VANDREL_TEST_PACKET_LOG", packetLog_.c_str());
    // Nothing may leave this machine: the news goes to a port where nothing listens.
    SetEnvironmentVariableA("VANDREL_NEWS_ADDRESS", "http://127.0.0.1:9/tibianic-info.txt");
    vandrel_ = std::make_unique<Vandrel>(folder_);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // window without checking it again.
    ASSERT_NE(vandrel_->window(), nullptr) << "vandrel.exe showed no main window";
  }

  Vandrel& bot() { return *vandrel_; }

  // Starts the stand-in client and chooses it in the chooser, as the user does.
  void chooseStandIn() {
    standIn_ = std::make_unique<StandInProcess>(UniqueClientTitle("e2e"));
    ASSERT_EQ(standIn_->startProblem(), "");
    bot().chooseClient(standIn_->window());
  }

  std::unique_ptr<StandInProcess> standIn_;
  std::string folder_;
  std::string packetLog_;
  std::unique_ptr<Vandrel> vandrel_;
};

TEST_F(VandrelExe, IsTheBorderless824x488WindowWithTheLeftColumnInOrder) {
  RECT place;
  GetWindowRect(bot().window(), &place);
  EXPECT_EQ(place.right - place.left, 824);
  EXPECT_EQ(place.bottom - place.top, 488);

  // The left column: the frame's own buttons left of the page area, top to bottom.
  std::vector<std::pair<LONG, std::string>> column;
  for (HWND child : DirectChildren(bot().window())) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    RECT at;
    GetWindowRect(child, &at);
    // Button-class children that start less than 40 pixels from the window's left edge count as
    // the column; buttons on the pages lie further right.
    if (std::string(name) == "Button" && at.left - place.left < 40)
      column.emplace_back(at.top, Text(child));
  }
  // Sorting by the top edge makes the comparison independent of the order in which the child
  // windows are listed.
  std::sort(column.begin(), column.end());
  std::vector<std::string> captions;
  for (const auto& [top, caption] : column)
    captions.push_back(caption);
  EXPECT_EQ(captions, LeftColumn);

  // The frame shows its colour on the screen, between the column's buttons.
  SetForegroundWindow(bot().window());
  ASSERT_TRUE(WaitFor([&] {
    int width = 0, height = 0;
    const auto pixels = ScreenPixels(bot().window(), width, height);
    // Pixel 3 of the middle row, at three bytes per pixel. For 824 by 488 that is (244 * 824 + 3)
    // * 3 = 603177. The size check comes first in the condition, so an empty capture simply counts
    // as not ready.
    const std::size_t at = (static_cast<std::size_t>(height / 2) * width + 3) * 3;
    return pixels.size() > at + 2 && pixels[at] == 73 && pixels[at + 1] == 23 &&
           pixels[at + 2] == 180;
  })) << "the frame is not red 73, green 23, blue 180 on the screen";
}

TEST_F(VandrelExe, ChoosingTheStandInNamesTheCharacterAndShowsItsPosition) {
  chooseStandIn();
  const auto chosen = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return bot().text("BCButton1") == standin::PlayerName; }, 2s))
      << "button: " << bot().text("BCButton1");
  // Button and client title share one limit of 2 s from the choice: if the button took 0.5 s, the
  // title has 1.5 s left.
  EXPECT_TRUE(WaitFor([&] { return Text(standIn_->window()) == "Tibianic -Knight Alpha"; },
                      std::chrono::duration_cast<std::chrono::milliseconds>(
                          2s - (std::chrono::steady_clock::now() - chosen))))
      << "client title: " << Text(standIn_->window());

  bot().click("BCButton3");
  HWND status = bot().control("Label2");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(status) != FALSE; }));
  EXPECT_TRUE(WaitFor([&] {
    return Text(status).find("Knight Alpha\r\nPX: 32000\r\nPY: 31000\r\nPZ: 7\r\nSee ID:1987") !=
           std::string::npos;
  })) << Text(status);

  // A screenshot of the Info page for the documentation.
  if (const char* path = std::getenv("VANDREL_SCREENSHOT")) {
    SetWindowPos(bot().window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(bot().window());
    // Gives the raised window time to paint before its pixels are read.
    Sleep(500);
    int width = 0, height = 0;
    const auto pixels = ScreenPixels(bot().window(), width, height);
    EXPECT_TRUE(WritePng(path, width, height, pixels)) << path;
  }
}

TEST_F(VandrelExe, PlusOnTheCavebotPageAddsThePositionLine) {
  chooseStandIn();
  bot().click("BCButton4");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(bot().control("way")) != FALSE; }));
  bot().click("Button3");
  // X 32000, Y 31000, Z 7 as three six-digit upper-case hexadecimal numbers.
  EXPECT_TRUE(WaitFor(
      [&] { return bot().lines("way") == std::vector<std::string>{"007D00007918000007"}; }));
}

TEST_F(VandrelExe, AScriptsSayReachesThePacketLibraryWithTheExactFrame) {
  chooseStandIn();
  bot().click("BCButton5");
  HWND memo = bot().control("memo1");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(memo) != FALSE; }));
  SetEditText(memo, "begin\r\n  say('hi');\r\nend.");
  bot().click("CheckBox5");
  // Built at run time because the process id differs on each run. The line has the format the
  // recording packet.dll writes: id, third and fourth argument, then the frame. The frame starts
  // with its length, 06 00, so the library records 6 + 2 = 8 bytes; the last two, 68 69, are the
  // letters of "hi".
  const std::string expected = [&] {
    char head[40];
    std::snprintf(head, sizeof head,
                  "%08X 00000001 00000000:", static_cast<unsigned>(standIn_->pid()));
    return std::string(head) + " 06 00 96 01 02 00 68 69";
  }();
  // One matching line is enough, so a script that has already run more than once does not fail the
  // test.
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& line : FileLines(packetLog_))
      if (line == expected) return true;
    return false;
  })) << "expected "
      << expected;
  bot().click("CheckBox5");

  // The debug log shows the packet's two lines; "Save to file" writes them with CR LF.
  bot().click("BCButton6");
  bot().click("Button24");
  const std::string saved = folder_ + "\\debuglog.txt";
  // Three lines mean that the heading and the start of a packet entry have reached the file.
  ASSERT_TRUE(WaitFor([&] { return FileLines(saved).size() >= 3; }));
  // Binary mode is needed here: FileLines drops the CR, so it could not show that lines end in CR
  // LF.
  std::ifstream in(saved, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.rfind("Debug log\r\n", 0), 0u) << bytes;
  // The text line has one character per frame byte: six dots for the six bytes before the text,
  // then "hi".
  EXPECT_NE(bytes.find(" Packet send: 06 00 96 01 02 00 68 69 \r\n\r\n ......hi\r\n"),
            std::string::npos)
      << bytes;
}

TEST_F(VandrelExe, ASyntaxErrorShowsTheCompilerBoxesMovesTheCaretAndUnticksEnabled) {
  bot().click("BCButton5");
  HWND memo = bot().control("memo1");
  SetEditText(memo, "var\r\n  hp: integer;\r\nbegin\r\n  hp := gethp\r\n  if hp < 100 then "
                    "say('exura');\r\nend.");
  bot().click("CheckBox5");
  HWND box = bot().box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), "Compiler: [Error] (4:14): ';' expected");
  PressBoxButton(box, IDOK);
  // The first box must be gone before the next one is looked for, or bot().box() could return the
  // same window again.
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  EXPECT_EQ(SendMessageA(bot().control("CheckBox5"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The caret stands where the message points: line 4, column 14.
  const auto start = LOWORD(static_cast<DWORD>(SendMessageA(memo, EM_GETSEL, 0, 0)));
  const auto line = SendMessageA(memo, EM_LINEFROMCHAR, start, 0);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(static_cast<LRESULT>(start) - SendMessageA(memo, EM_LINEINDEX, 3, 0), 13);
  HWND failed = bot().box();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(BoxText(failed), "Compiling failed");
  PressBoxButton(failed, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(failed); }));
  Sleep(1500); // no further tick runs the script
  // "#32770" is the window class of Windows dialogs, message boxes included. A script still
  // enabled would have failed again within the 1.5 s and left a box here.
  EXPECT_TRUE(bot().process().windows("#32770").empty());
}

TEST_F(VandrelExe, TheActivityListFollowsNewLinesAndDrawsWarningsInTheWarningColours) {
  HWND list = bot().control("activityList");
  HWND memo = bot().control("memo1");
  // Each failed compile is a warning line of its own: the error's column differs each time.
  auto failCompile = [&](int column) {
    // The extra spaces push gethp to the right and the error column with it: 0 reports column 14,
    // 5 reports column 19.
    SetEditText(memo, "var\r\n  hp: integer;\r\nbegin\r\n  hp := " + std::string(column, ' ') +
                          "gethp\r\n  if hp < 100 then say('exura');\r\nend.");
    // Counted before the click, so that the wait at the end can tell the new line from the old
    // ones.
    const auto before = ListLines(list).size();
    bot().click("CheckBox5");
    // Each failure shows two boxes in turn, the compiler's message and then "Compiling failed".
    // The failure also unticks the check box, so the next call's click enables the script again.
    for (int boxes = 0; boxes < 2; ++boxes) {
      HWND box = bot().box();
      ASSERT_NE(box, nullptr);
      PressBoxButton(box, IDOK);
      ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    }
    ASSERT_TRUE(WaitFor([&] { return ListLines(list).size() > before; }));
  };
  bot().click("BCButton5");
  const auto rowHeight = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  RECT inside;
  GetClientRect(list, &inside);
  ASSERT_GT(rowHeight, 0);
  // Whole rows only: a list 100 pixels high with 13 pixel rows shows 7. Three lines more than that
  // force the list to scroll.
  const int visibleRows = static_cast<int>(inside.bottom / rowHeight);
  for (int k = 0; k < visibleRows + 3; ++k)
    failCompile(k);
  const auto lines = ListLines(list);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(visibleRows + 3));
  EXPECT_NE(lines.back().find("Warning: Script stopped: "), std::string::npos) << lines.back();
  // True when the last line is in view: with 7 visible rows and 10 lines, the top row must be at
  // least 3.
  const auto lastInView = [&] {
    return SendMessageA(list, LB_GETTOPINDEX, 0, 0) + visibleRows >=
           static_cast<LRESULT>(ListLines(list).size());
  };
  EXPECT_TRUE(lastInView()) << "top row " << SendMessageA(list, LB_GETTOPINDEX, 0, 0);

  // Scrolled up by the user, the list stays where it is when a line comes.
  SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
  // The column goes on from the loop's last value, visibleRows + 2, so this warning also differs
  // from those before it.
  failCompile(visibleRows + 3);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
  // Back at the bottom, the list has to follow new lines again.
  SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
  failCompile(visibleRows + 4);
  EXPECT_TRUE(lastInView()) << "top row " << SendMessageA(list, LB_GETTOPINDEX, 0, 0);

  // On the screen, the warning lines stand on their light red with dark red text.
  bot().click("BCButton3");
  SetWindowPos(bot().window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(bot().window());
  EXPECT_TRUE(WaitFor([&] {
    int width = 0, height = 0;
    // Both colours must be found in the same capture. The background is compared exactly, the text
    // only by range, because smoothed glyph edges blend the two colours.
    const auto pixels = ScreenPixels(list, width, height);
    bool background = false, text = false;
    for (std::size_t at = 0; at + 2 < pixels.size(); at += 3) {
      const int r = pixels[at], g = pixels[at + 1], b = pixels[at + 2];
      background = background || (r == 255 && g == 228 && b == 228);
      text = text || (r > 120 && g < 60 && b < 60);
    }
    return background && text;
  })) << "no line in red 190, green 0, blue 0 on red 255, green 228, blue 228";
}

TEST_F(VandrelExe, StopAllFlipsToStartAllAndBack) {
  bot().click("BCButton10");
  EXPECT_TRUE(WaitFor([&] { return bot().text("BCButton10") == "START ALL"; }));
  // Clicked only after the wait for the first change, so the two clicks cannot be mistaken for
  // one.
  bot().click("BCButton10");
  EXPECT_TRUE(WaitFor([&] { return bot().text("BCButton10") == "STOP ALL"; }));
}

TEST_F(VandrelExe, SaveThenLoadOfASlotBringsBackAllFiveLists) {
  chooseStandIn();
  bot().click("BCButton4");
  bot().click("Button3"); // the position line
  bot().click("Button8"); // and a rope line, through its box
  bot().answer("384");
  bot().click("Button4");
  bot().answer("Rat");
  bot().click("Button7");
  bot().answer("2148");
  bot().click("BCButton6");
  HWND key = bot().control("hotkey1");
  // Posted to the control directly, so the test does not depend on which window has the keyboard
  // focus. The key-up value has its top two bits set, as a real release has; VK_F1 is 112, the
  // number expected below.
  PostMessageA(key, WM_KEYDOWN, VK_F1, 1);
  PostMessageA(key, WM_KEYUP, VK_F1, 0xC0000001);
  ASSERT_TRUE(WaitFor([&] { return bot().text("hotkey1") == "112"; })) << bot().text("hotkey1");
  bot().click("Button25");
  SetEditText(bot().control("memo1"), "begin\r\n  say('saved');\r\nend.");
  // Saving has to wait for this line, or the slot could be written without the hotkey.
  ASSERT_TRUE(WaitFor([&] { return bot().lines("hoty").size() == 1; }));
  // Button3 gives the first line. Button8 adds two: the position once more, then "rope" with the
  // number typed into its box.
  const std::vector<std::string> way = {"007D00007918000007", "007D00007918000007", "rope384"};
  ASSERT_EQ(bot().lines("way"), way);
  const auto hoty = bot().lines("hoty");

  bot().choose("ComboBox1", 2);
  bot().click("Button16");
  // Polls hotkeys.txt alone; the way and monster files are read straight after it, so they have to
  // be complete by the time its line appears.
  ASSERT_TRUE(WaitFor([&] { return FileLines(folder_ + "\\2\\hotkeys.txt").size() == 1; }));
  EXPECT_EQ(FileLines(folder_ + "\\2\\wpt.txt"), way);
  EXPECT_EQ(FileLines(folder_ + "\\2\\mon.txt"), std::vector<std::string>{"Rat"});

  // A second vandrel.exe in the same folder loads the slot into its empty lists.
  Vandrel fresh(folder_);
  ASSERT_NE(fresh.window(), nullptr);
  // Empty lists at the start show that what appears later came from the slot and was not there
  // already.
  ASSERT_TRUE(fresh.lines("way").empty());
  // This time the slot is typed into the box, in other letter case.
  HWND slotText = FindWindowExA(fresh.control("ComboBox1"), nullptr, "Edit", nullptr);
  ASSERT_NE(slotText, nullptr);
  // Selects the whole text, so that typing replaces the current entry instead of adding to it.
  SendMessageA(slotText, EM_SETSEL, 0, -1);
  Type(slotText, "slot 2");
  ASSERT_TRUE(WaitFor([&] { return fresh.text("ComboBox1") == "slot 2"; }));
  fresh.click("Button15");
  EXPECT_TRUE(WaitFor([&] { return fresh.lines("way") == way; }));
  EXPECT_EQ(fresh.lines("monlist"), std::vector<std::string>{"Rat"});
  EXPECT_EQ(fresh.lines("lootids"), std::vector<std::string>{"2148"});
  // Compared with what the first program showed, so the test does not fix the wording of a hotkey
  // line.
  EXPECT_EQ(fresh.lines("hoty"), hoty);
  EXPECT_EQ(fresh.text("memo1"), "begin\r\n  say('saved');\r\nend.");
}

TEST_F(VandrelExe, DraggingTheFrameMovesTheWindowByThePointersWay) {
  RECT before;
  GetWindowRect(bot().window(), &before);
  // The pointer goes from (100, 10) to (130, 25) in client coordinates, so the window has to move
  // by 30 and 15. The messages are posted and return at once, hence the wait for the new place.
  PostMessageA(bot().window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
  PostMessageA(bot().window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 25));
  PostMessageA(bot().window(), WM_LBUTTONUP, 0, MAKELPARAM(130, 25));
  RECT after{};
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(bot().window(), &after);
    return after.left == before.left + 30 && after.top == before.top + 15;
  })) << "moved by "
      << after.left - before.left << ", " << after.top - before.top;
}

TEST_F(VandrelExe, TheSameErrorIsShownInOneBoxAtATime) {
  // A delay that is no number fails at every Scripter tick, once a second.
  SetEditText(bot().control("Edit6"), "abc");
  ASSERT_TRUE(WaitFor([&] { return bot().process().windows("#32770").size() == 1; }, 5s));
  // Long enough for two more failing ticks; a second box for the same error would show up in the
  // count.
  Sleep(2500);
  const auto boxes = bot().process().windows("#32770");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(BoxText(boxes.front()), "\"abc\" is an invalid integer");
  // Closed, the box comes back at the next failing tick.
  PressBoxButton(boxes.front(), IDOK);
  EXPECT_TRUE(WaitFor(
      [&] {
        // The window handle must differ from the closed box's, otherwise a box that has not closed
        // yet would pass as the new one.
        const auto again = bot().process().windows("#32770");
        return again.size() == 1 && again.front() != boxes.front();
      },
      5s));
}

TEST_F(VandrelExe, TheCaptionIsARandomWordEverySecondAndUnderscoreMinimises) {
  // A word here is exactly 11 characters, each from 'c' to 'z', which sets it apart from an
  // ordinary title.
  auto isWord = [](const std::string& caption) {
    return caption.size() == 11 &&
           std::all_of(caption.begin(), caption.end(), [](char c) { return c >= 'c' && c <= 'z'; });
  };
  std::string first;
  // The caption is stored while it is tested, so the next wait compares with the very one that
  // passed and a failure prints the last one seen.
  ASSERT_TRUE(WaitFor([&] { return isWord(first = Text(bot().window())); }, 3s)) << first;
  std::string next;
  EXPECT_TRUE(WaitFor([&] { return isWord(next = Text(bot().window())) && next != first; }, 3s))
      << next;

  bot().click("BCButton7");
  EXPECT_TRUE(WaitFor([&] { return IsIconic(bot().window()) != FALSE; }));
}

TEST_F(VandrelExe, XEndsTheProcessWithExitCodeZero) {
  bot().click("BCButton2");
  // Starts at a value other than 0, so the check below passes only if the real exit code was
  // stored.
  DWORD code = 99;
  ASSERT_TRUE(bot().process().waitForExit(10000, code));
  EXPECT_EQ(code, 0u);
}

// The news is fetched once, one second after start, and shown whatever happens; a failed
// request is not tried again.
TEST(VandrelNews, OneRequestOnlyAndItsBodyShownAsLines) {
  struct Case {
    bool answer;
    const char* shown;
  };
  // The body mixes line ends on purpose: the lone LF must become CR LF for the edit control, and
  // the break at the end must not be shown. For a dropped connection the text stays empty.
  for (const Case& c : {Case{true, "First news line\r\nsecond one"}, Case{false, ""}}) {
    SCOPED_TRACE(c.answer ? "answered" : "dropped");
    // Declared before the program, so it is destroyed after it and goes on counting for as long as
    // the program runs.
    NewsServer server("First news line\nsecond one\r\n", c.answer);
    SetEnvironmentVariableA("VANDREL_NEWS_ADDRESS", server.address().c_str());
    Vandrel bot(TempFolder("news"));
    ASSERT_NE(bot.window(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return server.requests() == 1; }));
    if (c.answer) {
      EXPECT_TRUE(WaitFor([&] { return bot.text("news") == c.shown; })) << bot.text("news");
    }
    Sleep(3000); // three more seconds of ticks
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(bot.text("news"), c.shown);
  }
}

// The unzipped package, started from its own folder as a double click does: vandrel.exe
// alone with its alarm sound, its slot folders and no packet.dll.
TEST(VandrelPackage, StartsFromTheUnzippedFolderAndEndsWithX) {
  const char* folder = std::getenv("VANDREL_PACKAGE_DIR");
  // Without a package to test, the variable unset or empty, the test is skipped and does not fail.
  if (!folder || !*folder) GTEST_SKIP() << "VANDREL_PACKAGE_DIR names no unzipped package";
  for (const char* file : {"alert.wav", "README.txt", "0", "5"})
    EXPECT_NE(GetFileAttributesA((std::string(folder) + "\\" + file).c_str()),
              INVALID_FILE_ATTRIBUTES)
        << file;
  // The second argument names the packaged executable, so this runs the package's own program and
  // not the one beside the tests.
  Vandrel packaged(folder, std::string(folder) + "\\vandrel.exe");
  ASSERT_NE(packaged.window(), nullptr);
  // The button still has its start caption, since no client has been chosen.
  EXPECT_EQ(packaged.text("BCButton1"), "SELECT CLIENT");
  packaged.click("BCButton2");
  DWORD code = 99;
  ASSERT_TRUE(packaged.process().waitForExit(10000, code));
  EXPECT_EQ(code, 0u);
}

} // namespace
} // namespace vandrel::test
