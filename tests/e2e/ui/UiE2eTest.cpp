// The window on a real X display against the practice client.
#include "../RunUntil.h"
#include "PracticeClient.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/ClientChooser.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace vandrel {
namespace {

using namespace std::chrono_literals;
using e2e::RunUntil;
using test::PracticeClient;
using test::WaitUntil;

// Lists the windows anew at each call, so it can be polled. The text for a missing window cannot
// equal an expected title and explains itself in a failure message.
std::string TitleOf(LinuxPlatform& native, WindowHandle window) {
  for (const auto& w : native.platform().windows.topLevelWindows())
    if (w.handle == window) return w.title;
  return "<no such window>";
}

TEST(UiE2e, ChoosingThePracticeClientShowsTheCharacter) {
  PracticeClient practice;
  LinuxPlatform native;
  ASSERT_TRUE(native.displayConnected());
  // Where the system forbids reading another process's memory the character cannot be shown, so
  // the test is skipped and does not fail.
  if (const auto problem = native.platform().privilege.memoryAccessProblem(); !problem.empty())
    GTEST_SKIP() << problem;

  MainWindowOptions options;
  // Both addresses point back at this machine, so the window's downloads stay on it and the test
  // does not depend on a network.
  options.newsAddress = QStringLiteral("http://127.0.0.1:9/news.txt");
  options.scriptLibraryAddress = QStringLiteral("http://127.0.0.1:9/");
  MainWindow window(native.platform(), options);
  // The window lives inside the test process, so ending the process for real would end the whole
  // suite.
  window.endProcess = [](int) {};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  auto* selectClient = window.findChild<QPushButton*>(QStringLiteral("BCButton1"));
  QTest::mouseClick(selectClient, Qt::LeftButton);
  ClientChooser* chooser = window.chooser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  auto* refresh = chooser->findChild<QPushButton*>(QStringLiteral("Button1"));
  // The space after the eight digits belongs to the prefix, so the handle has to match as a whole
  // field.
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "$%08X ", practice.windowId());
  QListWidgetItem* line = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        // Each try refreshes first and then looks the line up, because a refresh may replace the
        // items and leave an older pointer dangling. No refresh follows the try that succeeds, so
        // line stays usable below.
        QTest::mouseClick(refresh, Qt::LeftButton);
        const auto found =
            chooser->listClients()->findItems(QString::fromLatin1(prefix), Qt::MatchStartsWith);
        line = found.isEmpty() ? nullptr : found.first();
        return line != nullptr;
      },
      10s))
      << "the chooser does not list the practice client " << prefix;
  EXPECT_TRUE(line->text().contains("Tibianic")) << line->text().toStdString();

  QListWidget* list = chooser->listClients();
  // visualItemRect() is in viewport coordinates, so a line scrolled out of sight would put the
  // click outside the list. The click goes to the viewport because that is the widget which
  // receives an item view's mouse events.
  list->scrollToItem(line);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(line).center());
  // The handle is checked without waiting, since the click's handlers have run when mouseClick()
  // returns; hiding the chooser is given time.
  EXPECT_EQ(window.bot().link.ClientWindowHandle, practice.windowId());
  EXPECT_TRUE(RunUntil([&] { return !chooser->isVisible(); }, 2s));

  // The expected values come from the practice client itself, so they hold for whatever scenario
  // it runs.
  const auto player = practice.state()["player"];
  const QString name = QString::fromStdString(player["name"].get<std::string>());
  // With an empty name the waits below could succeed without the bot having read anything.
  ASSERT_FALSE(name.isEmpty());
  // Waiting for the name on the button also makes sure the character has been read before the
  // status text is taken below.
  ASSERT_TRUE(RunUntil([&] { return selectClient->text() == name; }, 5s))
      << "the client button shows \"" << selectClient->text().toStdString() << "\"";

  const QString status = window.findChild<QLabel*>(QStringLiteral("Label2"))->text();
  const QString expectedStart = QStringLiteral("%1\nPX: %2\nPY: %3\nPZ: %4\nSee ID:")
                                    .arg(name)
                                    .arg(player["x"].get<int>())
                                    .arg(player["y"].get<int>())
                                    .arg(player["z"].get<int>());
  EXPECT_TRUE(status.startsWith(expectedStart)) << status.toStdString();
  // Seven line breaks make eight lines. The text above fixes the first five, up to "See ID:", and
  // the rest are only counted.
  EXPECT_EQ(status.count('\n'), 7) << status.toStdString();
  // The client's own window has to carry the name too, and there is no space after the hyphen.
  EXPECT_TRUE(RunUntil(
      [&] { return TitleOf(native, practice.windowId()) == "Tibianic -" + name.toStdString(); },
      3s))
      << TitleOf(native, practice.windowId());
}

// Starts the real program in a folder of its own, with nothing to reach outside this machine.
pid_t StartProgram(const QTemporaryDir& workFolder) {
  // The child either becomes the program or leaves through _exit(), which skips destructors and
  // exit handlers. A plain exit could flush the test's buffered output a second time.
  const pid_t child = ::fork();
  if (child == 0) {
    // Files the program writes by relative name land in the temporary folder and not beside the
    // tests.
    if (::chdir(workFolder.path().toLocal8Bit().constData()) != 0) ::_exit(126);
    ::setenv("VANDREL_NEWS_ADDRESS", "http://127.0.0.1:9/news.txt", 1);
    ::setenv("VANDREL_SCRIPT_LIBRARY_ADDRESS", "http://127.0.0.1:9/", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(VANDREL_PROGRAM, "vandrel", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Only the parent gets here; a failed fork gives -1, which the callers assert against.
  return child;
}

// True when the program was still running; it is ended either way.
bool EndProgram(pid_t child) {
  int status = 0;
  // With WNOHANG, waitpid() returns 0 only while the child is still running. This must be asked
  // before the SIGTERM, after which a healthy program and a crashed one would look alike. The
  // second wait collects the ended child, so no zombie is left.
  const bool stillRunning = ::waitpid(child, &status, WNOHANG) == 0;
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  return stillRunning;
}

TEST(UiE2e, TheProgramStartsAndRenamesItsWindow) {
  LinuxPlatform native;
  ASSERT_TRUE(native.displayConnected());
  QTemporaryDir workFolder;
  // The folder is declared before the program starts and outlives EndProgram(), so it is not
  // removed under a running program.
  const pid_t child = StartProgram(workFolder);
  ASSERT_GE(child, 0);

  // Its window carries a fresh 11-letter word of c to z within a second or two.
  const QRegularExpression word(QStringLiteral("^[c-z]{11}$"));
  std::string title;
  const bool renamed = WaitUntil(
      [&] {
        for (const auto& w : native.platform().windows.topLevelWindows()) {
          // The title is random, so the window is recognised by the process that owns it.
          if (native.platform().windows.processOf(w.handle) != static_cast<ProcessId>(child))
            continue;
          // Kept outside the lambda so that a failure can show the last title seen.
          title = w.title;
          if (word.match(QString::fromStdString(title)).hasMatch()) return true;
        }
        return false;
      },
      8s, 100ms);
  // The program is ended before the result is judged, so it is stopped in either case. True here
  // also means that it had not crashed meanwhile.
  EXPECT_TRUE(EndProgram(child));
  EXPECT_TRUE(renamed) << "last title seen: \"" << title << "\"";
}

// The X windows of a program as the server lists them: every child of the root window made by
// the program's connection (its ids share the connection's resource base), with its names.
struct ProgramWindows {
  struct Window {
    xcb_window_t id = 0;
    std::vector<std::string> names; // WM_NAME, _NET_WM_NAME, WM_ICON_NAME, _NET_WM_ICON_NAME
    std::string wmClass;            // instance and class, each ended by a zero byte
  };
  std::vector<Window> windows;
  std::string caption; // WM_NAME of the window with the program's _NET_WM_PID
  bool shown = false;  // whether that window is mapped
};

// Reads window properties straight from the X server over its own connection. xcb hands each reply
// to the caller as malloc'ed memory, so each one is freed here once its data is copied.
class XServer {
public:
  XServer() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~XServer() { xcb_disconnect(connection_); }
  bool connected() const { return !xcb_connection_has_error(connection_); }

  // Works in two passes over the root's children: the first finds the window that states the
  // process id and takes the connection's id base from it, the second collects the windows with
  // that base. Helper windows that state no process id are found this way too.
  ProgramWindows windowsOf(pid_t pid) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    std::vector<xcb_window_t> children;
    if (auto* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr)) {
      const xcb_window_t* ids = xcb_query_tree_children(tree);
      // The ids lie inside the reply, so they are copied before it is freed.
      children.assign(ids, ids + xcb_query_tree_children_length(tree));
      std::free(tree);
    }
    ProgramWindows found;
    std::optional<xcb_window_t> base;
    for (xcb_window_t w : children) {
      const std::string pidBytes = property(w, atom("_NET_WM_PID"));
      std::uint32_t owner = 0;
      // Anything but four bytes leaves owner at 0, which no child process has as its id.
      if (pidBytes.size() == 4) std::memcpy(&owner, pidBytes.data(), 4);
      if (owner == static_cast<std::uint32_t>(pid) && !base) {
        // Clearing the bits a client may choose leaves its base: with mask 0x1FFFFF, window
        // 0x1400007 gives 0x1400000. Only the first matching window sets the base, the caption and
        // the shown flag.
        base = w & ~setup->resource_id_mask;
        found.caption = property(w, XCB_ATOM_WM_NAME);
        // The window may have gone since the tree was read; then there is no reply and shown stays
        // false.
        if (auto* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, w), nullptr)) {
          found.shown = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
          std::free(attributes);
        }
      }
    }
    // Before the program has made its window the result is empty and not shown, so a caller can
    // simply poll again.
    if (!base) return found;
    const xcb_atom_t names[] = {XCB_ATOM_WM_NAME, atom("_NET_WM_NAME"), XCB_ATOM_WM_ICON_NAME,
                                atom("_NET_WM_ICON_NAME")};
    for (xcb_window_t w : children) {
      if ((w & ~setup->resource_id_mask) != *base) continue;
      ProgramWindows::Window window{w, {}, property(w, XCB_ATOM_WM_CLASS)};
      for (xcb_atom_t name : names)
        window.names.push_back(property(w, name));
      found.windows.push_back(window);
    }
    return found;
  }

private:
  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    // The zero passed above lets the server create a name it does not know yet, so NONE stands for
    // a failed request and not for an unknown name.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }
  // Gives an empty string both when the window lacks the property and when the request fails. The
  // limit of 4096 counts units of four bytes, so up to 16 KiB are read.
  std::string property(xcb_window_t window, xcb_atom_t name) {
    auto* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::string value;
    if (reply) {
      const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
      // Copied by length and not as a C string, because a class property has zero bytes inside it.
      value.assign(bytes, bytes + xcb_get_property_value_length(reply));
      std::free(reply);
    }
    return value;
  }
  xcb_connection_t* connection_;
};

// What is wrong with a program's windows; empty when each carries the caption's random word
// or no name, and an 11-letter class of c to z.
std::string NamingProblems(const ProgramWindows& program) {
  const QRegularExpression word(QStringLiteral("^[c-z]{11}$"));
  const auto isWord = [&](const std::string& text) {
    return word.match(QString::fromStdString(text)).hasMatch();
  };
  // The other names are compared with the caption, so without a proper one there is nothing to
  // measure them by. A program whose window was not found has an empty caption and is reported
  // here as well.
  if (!isWord(program.caption)) return "caption \"" + program.caption + "\"; ";
  std::string problems;
  for (const auto& w : program.windows) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", w.id);
    for (const std::string& name : w.names)
      if (!name.empty() && name != program.caption)
        problems += std::string(id) + " is named \"" + name + "\"; ";
    if (w.wmClass.empty()) continue;
    // The two parts are cut at the zero bytes: in "ccc", zero, "ddd", zero, the instance has 3
    // characters, the class starts at 4, and its length is 7 - 3 - 1 = 3.
    const std::string instance = w.wmClass.substr(0, w.wmClass.find('\0'));
    const std::string className = w.wmClass.substr(
        instance.size() + 1, w.wmClass.find('\0', instance.size() + 1) - instance.size() - 1);
    if (!isWord(instance) || !isWord(className))
      problems += std::string(id) + " has the class \"" + instance + "\", \"" + className + "\"; ";
  }
  return problems;
}

TEST(UiE2e, EveryWindowOfTheProgramCarriesItsRandomWordOrNoName) {
  XServer server;
  ASSERT_TRUE(server.connected());
  // Two programs at once: their classes must differ, so no class is fixed.
  QTemporaryDir folderA, folderB;
  const pid_t a = StartProgram(folderA);
  const pid_t b = StartProgram(folderB);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);

  // The names as soon as the window is shown, long before the first caption tick.
  ProgramWindows windowsA, windowsB;
  const bool appeared = WaitUntil(
      [&] {
        // A program is asked again only until its window is shown, so each result stays the
        // earliest view of it while the other program catches up. The 5 ms step keeps that view
        // close to the moment of showing.
        if (!windowsA.shown) windowsA = server.windowsOf(a);
        if (!windowsB.shown) windowsB = server.windowsOf(b);
        return windowsA.shown && windowsB.shown;
      },
      10s, 5ms);
  const std::string problemsAtStart = NamingProblems(windowsA) + NamingProblems(windowsB);
  const std::string firstCaptionA = windowsA.caption;

  // And after a caption tick has renamed them.
  std::string problems = "no window seen";
  const bool named = WaitUntil(
      [&] {
        windowsA = server.windowsOf(a);
        windowsB = server.windowsOf(b);
        problems = NamingProblems(windowsA) + NamingProblems(windowsB);
        // A rename that falls between two property reads gives a mixed picture, which counts as a
        // problem; the next try reads everything again.
        return windowsA.caption != firstCaptionA && problems.empty();
      },
      10s, 100ms);
  // Both programs are ended before the assertions, since a failed ASSERT returns at once and would
  // leave them running.
  EXPECT_TRUE(EndProgram(a));
  EXPECT_TRUE(EndProgram(b));
  ASSERT_TRUE(appeared);
  EXPECT_EQ(problemsAtStart, "");
  EXPECT_TRUE(named) << problems;
  // More than the shown window: the helper windows were listed and checked too.
  EXPECT_GE(windowsA.windows.size(), 2u);
  for (const auto& wa : windowsA.windows) {
    for (const auto& wb : windowsB.windows) {
      // Windows without a class are passed over, because two empty classes would count as equal.
      if (!wa.wmClass.empty()) {
        EXPECT_NE(wa.wmClass, wb.wmClass);
      }
    }
  }
}

} // namespace
} // namespace vandrel
