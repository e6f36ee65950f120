// The X11 backend against a running test client window.
#include <gtest/gtest.h>

#include "TestClientProcess.h"
#include "X11TestSupport.h"

#include "platform/linux/LinuxMemory.h"
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/X11KeyState.h"
#include "platform/linux/X11Windows.h"
#include "platform/linux/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vandrel {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::TestClientProcess;

class X11Backend : public ::testing::Test {
protected:
  void SetUp() override {
    VANDREL_REQUIRE_DISPLAY();
    ASSERT_TRUE(x.connected());
    ASSERT_NE(own.get(), nullptr);
  }

  std::unique_ptr<TestClientProcess> startClient(const std::string& title) {
    auto client = std::make_unique<TestClientProcess>(title);
    EXPECT_TRUE(client->started()) << client->startProblem();
    return client;
  }

  bool listed(WindowHandle handle, const std::string& title) {
    const auto all = windows.topLevelWindows();
    return std::any_of(all.begin(), all.end(), [&](const TopLevelWindow& window) {
      return window.handle == handle && window.title == title;
    });
  }
  bool listedHandle(WindowHandle handle) {
    const auto all = windows.topLevelWindows();
    return std::any_of(all.begin(), all.end(),
                       [&](const TopLevelWindow& window) { return window.handle == handle; });
  }
  unsigned keycode(KeySym keysym) { return XKeysymToKeycode(own.get(), keysym); }

  XConnection x;
  X11Windows windows{x};
  X11Input input{x};
  LinuxProcessMemory memory;
  test::OwnDisplay own;
};

TEST_F(X11Backend, ListsTheClientWindowWithHandleAndTitleAndSetsBothTitles) {
  auto client = startClient("Tibianic \xE9preuve"); // WM_NAME in Latin-1
  ASSERT_TRUE(client->started());
  EXPECT_TRUE(listed(client->window(), "Tibianic \xE9preuve"));

  windows.setTitle(client->window(), "Tibianic -Kn\xE9ght");
  EXPECT_TRUE(listed(client->window(), "Tibianic -Kn\xE9ght"));
  EXPECT_EQ(own.textProperty(client->window(), "WM_NAME"), "Tibianic -Kn\xE9ght");
  EXPECT_EQ(own.textProperty(client->window(), "_NET_WM_NAME"), "Tibianic -Kn\xC3\xA9ght");
}

TEST_F(X11Backend, ListsHiddenNamedWindowsButNotNamelessOnes) {
  Display* d = own.get();
  const Window hidden = XCreateSimpleWindow(d, own.root(), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(d, hidden, "Tibianic hidden");
  const Window nameless = XCreateSimpleWindow(d, own.root(), 0, 0, 50, 50, 0, 0, 0);
  XSync(d, False);
  EXPECT_TRUE(listed(static_cast<WindowHandle>(hidden), "Tibianic hidden"));
  EXPECT_FALSE(listedHandle(static_cast<WindowHandle>(nameless)));
  XDestroyWindow(d, hidden);
  XDestroyWindow(d, nameless);
  XSync(d, False);
}

TEST_F(X11Backend, UnderAWindowManagerListsTheClientNotTheFrameAndCountsTheFrame) {
  auto client = startClient("Tibianic framed");
  ASSERT_TRUE(client->started());
  Display* d = own.get();
  // Play the window manager: a frame with a title of its own, the client reparented into it
  // with WM_STATE, and the frame's extents announced on the client.
  const Window frame = XCreateSimpleWindow(d, own.root(), 100, 50, 410, 330, 0, 0, 0);
  XStoreName(d, frame, "frame");
  XReparentWindow(d, client->window(), frame, 5, 25);
  const long state[2] = {1, 0};
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  XChangeProperty(d, client->window(), wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state), 2);
  const long extents[4] = {5, 5, 25, 5}; // left, right, top, bottom
  XChangeProperty(d, client->window(), XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
  XMapWindow(d, frame);
  XSync(d, False);

  EXPECT_TRUE(listed(client->window(), "Tibianic framed"));
  EXPECT_FALSE(listedHandle(static_cast<WindowHandle>(frame)));
  const WindowRect rect = windows.outerRect(client->window());
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 100 + 5 + 400 + 5);
  EXPECT_EQ(rect.bottom, 50 + 25 + 300 + 5);

  XDestroyWindow(d, frame); // takes the client's window with it
  XSync(d, False);
}

TEST_F(X11Backend, OuterRectOfAnUnframedWindowIsItsGeometry) {
  auto client = startClient("Tibianic plain");
  ASSERT_TRUE(client->started());
  const WindowRect rect = windows.outerRect(client->window());
  EXPECT_EQ(rect.right - rect.left, 400);
  EXPECT_EQ(rect.bottom - rect.top, 300);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
}

TEST_F(X11Backend, FindsTheProcessAndItsMemoryAtTheClientAddresses) {
  auto client = startClient("Tibianic memory");
  ASSERT_TRUE(client->started());
  const ProcessId pid = windows.processOf(client->window());
  ASSERT_EQ(pid, static_cast<ProcessId>(client->pid()));

  const std::uint32_t address = client->address();
  std::uint8_t bytes[4] = {};
  ASSERT_EQ(memory.read(pid, address + 8, bytes, 4), 4u);
  EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(8 * 7));
  EXPECT_EQ(bytes[3], static_cast<std::uint8_t>(11 * 7));

  const std::uint32_t value = 0x01020304;
  ASSERT_TRUE(memory.write(pid, address + 100, &value, sizeof(value)));
  std::uint32_t back = 0;
  ASSERT_EQ(memory.read(pid, address + 100, &back, sizeof(back)), 4u);
  EXPECT_EQ(back, value);

  // A text read that runs off the end of the mapping is refused as a whole.
  char text[255] = {};
  EXPECT_EQ(memory.read(pid, address + 2 * 4096 - 16, text, sizeof(text)), 0u);
  EXPECT_EQ(memory.read(pid, address + 2 * 4096 - 16, text, 16), 16u);
  EXPECT_EQ(std::string(text, 16), std::string(16, 'z'));
  EXPECT_EQ(memory.read(pid, address + 2 * 4096, text, sizeof(text)), 0u);
}

TEST_F(X11Backend, KeysArriveWithTheirKeycodesAndTheModifierState) {
  auto client = startClient("Tibianic keys");
  ASSERT_TRUE(client->started());
  const WindowHandle w = client->window();
  struct Case {
    std::uint8_t virtualKey;
    KeySym keysym;
  };
  const Case cases[] = {{'A', XK_a},       {'Z', XK_z},        {'5', XK_5},       {0x70, XK_F1},
                        {0x7B, XK_F12},    {0x0D, XK_Return},  {0x1B, XK_Escape}, {0x20, XK_space},
                        {0x09, XK_Tab},    {0x25, XK_Left},    {0x26, XK_Up},     {0x27, XK_Right},
                        {0x28, XK_Down},   {0x60, XK_KP_0},    {0x69, XK_KP_9},   {0x24, XK_Home},
                        {0x23, XK_End},    {0x21, XK_Prior},   {0x22, XK_Next},   {0x2D, XK_Insert},
                        {0x2E, XK_Delete}, {0x10, XK_Shift_L}, {0x12, XK_Alt_L}};
  for (const Case& c : cases) {
    input.sendMessage(w, WindowMessage::KeyDown, c.virtualKey, 0);
    input.sendMessage(w, WindowMessage::KeyUp, c.virtualKey, 0);
  }
  for (const Case& c : cases) {
    const auto events = client->lines(2, 3s);
    ASSERT_EQ(events.size(), 2u) << "virtual key " << int(c.virtualKey);
    const unsigned code = keycode(c.keysym);
    const bool isShift = c.virtualKey == 0x10;
    const bool isAlt = c.virtualKey == 0x12;
    EXPECT_EQ(events[0], "key down " + std::to_string(code) + " 0") << int(c.virtualKey);
    const unsigned upState = isShift ? ShiftMask : isAlt ? Mod1Mask : 0;
    EXPECT_EQ(events[1], "key up " + std::to_string(code) + " " + std::to_string(upState))
        << int(c.virtualKey);
  }

  // The idle guard's sequence: Control held over two arrow presses.
  const unsigned control = keycode(XK_Control_L);
  const unsigned left = keycode(XK_Left);
  input.sendMessage(w, WindowMessage::KeyDown, 0x11, 0);
  input.sendMessage(w, WindowMessage::KeyDown, 0x25, 0);
  input.sendMessage(w, WindowMessage::KeyUp, 0x25, 0);
  input.sendMessage(w, WindowMessage::KeyUp, 0x11, 0);
  const std::string c = std::to_string(ControlMask);
  EXPECT_EQ(client->lines(4, 3s),
            (std::vector<std::string>{"key down " + std::to_string(control) + " 0",
                                      "key down " + std::to_string(left) + " " + c,
                                      "key up " + std::to_string(left) + " " + c,
                                      "key up " + std::to_string(control) + " " + c}));
}

TEST_F(X11Backend, RightClicksArriveAtTheClientAreaPoint) {
  auto client = startClient("Tibianic clicks");
  ASSERT_TRUE(client->started());
  const WindowHandle w = client->window();
  input.sendMessage(w, WindowMessage::RightButtonDown, 2, 212u * 65536u + 283u);
  input.sendMessage(w, WindowMessage::RightButtonUp, 2, 212u * 65536u + 283u);
  // A window narrower than the game view gives a negative x, carried modulo 65536.
  input.sendMessage(w, WindowMessage::RightButtonDown, 2, 10u * 65536u + (65536u - 5u));
  input.sendMessage(w, WindowMessage::RightButtonUp, 2, 10u * 65536u + (65536u - 5u));
  const std::string held = std::to_string(Button3Mask);
  EXPECT_EQ(client->lines(4, 3s),
            (std::vector<std::string>{"button down 3 283 212 0", "button up 3 283 212 " + held,
                                      "button down 3 -5 10 0", "button up 3 -5 10 " + held}));
}

TEST_F(X11Backend, APressThatCameAndWentIsReportedOnce) {
  X11KeyState keys;
  ASSERT_TRUE(keys.latchesPresses()) << "the X server has no XInput2";
  Display* d = own.get();
  const unsigned k = keycode(XK_k);
  EXPECT_FALSE(keys.asyncKeyDown('K'));

  XTestFakeKeyEvent(d, k, True, CurrentTime);
  XTestFakeKeyEvent(d, k, False, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(keys.asyncKeyDown('K'));
  EXPECT_FALSE(keys.asyncKeyDown('K'));
  EXPECT_FALSE(keys.asyncKeyDown('J'));

  // Held: down at every question until released.
  XTestFakeKeyEvent(d, keycode(XK_Shift_R), True, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(keys.asyncKeyDown(0x10)); // VK_SHIFT
  EXPECT_TRUE(keys.asyncKeyDown(0xA1)); // VK_RSHIFT
  EXPECT_TRUE(keys.asyncKeyDown(0x10));
  EXPECT_FALSE(keys.asyncKeyDown(0xA0)); // VK_LSHIFT: the other side
  XTestFakeKeyEvent(d, keycode(XK_Shift_R), False, CurrentTime);
  XSync(d, False);
  EXPECT_FALSE(keys.asyncKeyDown(0x10));
}

TEST_F(X11Backend, FlashMarksTheWindowUrgent) {
  auto client = startClient("Tibianic flash");
  ASSERT_TRUE(client->started());
  windows.flash(client->window());
  XWMHints* hints = XGetWMHints(own.get(), client->window());
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->flags & XUrgencyHint);
  XFree(hints);

  Atom type = 0;
  int format = 0;
  unsigned long items = 0, rest = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(own.get(), client->window(), XInternAtom(own.get(), "_NET_WM_STATE", False), 0,
                     32, False, XA_ATOM, &type, &format, &items, &rest, &data);
  ASSERT_EQ(items, 1u);
  EXPECT_EQ(reinterpret_cast<Atom*>(data)[0],
            XInternAtom(own.get(), "_NET_WM_STATE_DEMANDS_ATTENTION", False));
  XFree(data);
}

TEST_F(X11Backend, ADestroyedWindowStopsBeingServedWhileItsProcessLives) {
  auto client = startClient("Tibianic closing");
  ASSERT_TRUE(client->started());
  const WindowHandle w = client->window();
  ASSERT_EQ(windows.processOf(w), static_cast<ProcessId>(client->pid()));
  client->send("destroy");
  ASSERT_EQ(client->nextLine(3s), "destroyed");
  EXPECT_TRUE(eventually([&] { return windows.processOf(w) == 0; }));

  // Everything else on the dead window fails quietly.
  EXPECT_FALSE(listedHandle(w));
  const WindowRect rect = windows.outerRect(w);
  EXPECT_EQ(rect.right, 0);
  EXPECT_EQ(rect.bottom, 0);
  windows.setTitle(w, "Tibianic -gone");
  windows.flash(w);
  input.sendMessage(w, WindowMessage::KeyDown, 0x26, 0);
  input.sendMessage(w, WindowMessage::RightButtonDown, 2, 0);
  EXPECT_EQ(windows.processOf(w), 0u);
}

TEST_F(X11Backend, AnExitedClientMakesTheNextAccessFail) {
  auto client = startClient("Tibianic exiting");
  ASSERT_TRUE(client->started());
  const WindowHandle w = client->window();
  const ProcessId pid = windows.processOf(w);
  ASSERT_EQ(pid, static_cast<ProcessId>(client->pid()));
  const std::uint32_t address = client->address();
  std::uint32_t value = 0;
  ASSERT_EQ(memory.read(pid, address, &value, 4), 4u);

  client->kill();
  EXPECT_EQ(memory.read(windows.processOf(w), address, &value, 4), 0u);
  EXPECT_FALSE(memory.write(windows.processOf(w), address, &value, 4));
  EXPECT_TRUE(eventually([&] { return windows.processOf(w) == 0; }));
  input.sendMessage(w, WindowMessage::KeyDown, 0x26, 0);
}

TEST_F(X11Backend, AnotherChosenClientIsUsedFromTheNextAccess) {
  auto first = startClient("Tibianic one");
  auto second = startClient("Tibianic two");
  ASSERT_TRUE(first->started() && second->started());
  EXPECT_EQ(windows.processOf(first->window()), static_cast<ProcessId>(first->pid()));
  EXPECT_EQ(windows.processOf(second->window()), static_cast<ProcessId>(second->pid()));
  EXPECT_EQ(windows.processOf(first->window()), static_cast<ProcessId>(first->pid()));
}

// A process that runs as another user: as root a child that gives up its ids on request,
// otherwise the init process.
class OtherUsersProcess {
public:
  static constexpr uid_t Nobody = 65534;
  OtherUsersProcess() {
    if (geteuid() != 0) {
      if (!runsAs(1, getuid(), getgid())) pid_ = 1;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(fds[1]);
      char go = 0;
      if (read(fds[0], &go, 1) == 1 && setresgid(Nobody, Nobody, Nobody) == 0 &&
          setresuid(Nobody, Nobody, Nobody) == 0)
        pause();
      _exit(1);
    }
    close(fds[0]);
    toChild_ = fds[1];
    pid_ = child_;
  }
  ~OtherUsersProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  OtherUsersProcess(const OtherUsersProcess&) = delete;
  OtherUsersProcess& operator=(const OtherUsersProcess&) = delete;
  // Zero when no such process can be had.
  pid_t pid() const { return pid_; }
  // Whether it still runs as us until told to become another user (only the forked child).
  bool startsAsUs() const { return child_ > 0; }
  // Becomes the other user; true once it is.
  bool becomeOther() {
    if (child_ <= 0) return true;
    if (write(toChild_, "x", 1) != 1) return false;
    return eventually([&] { return runsAs(static_cast<std::uint32_t>(child_), Nobody, Nobody); });
  }

private:
  pid_t pid_ = 0;
  pid_t child_ = -1;
  int toChild_ = -1;
};

TEST_F(X11Backend, AWindowNamingAnotherUsersProcessHasNoProcess) {
  OtherUsersProcess other;
  if (other.pid() == 0) GTEST_SKIP() << "no process of another user to point at";
  Display* d = own.get();
  const Window window = XCreateSimpleWindow(d, own.root(), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(d, window, "Tibianic planted");
  // Any X client may claim any process as the owner of its window.
  const long pid = other.pid();
  XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSync(d, False);
  const auto handle = static_cast<WindowHandle>(window);

  if (other.startsAsUs()) {
    ASSERT_EQ(windows.processOf(handle), static_cast<ProcessId>(other.pid()));
    ASSERT_TRUE(other.becomeOther());
    // Seen as ours a moment ago: the next check refuses it.
    EXPECT_TRUE(eventually([&] { return windows.processOf(handle) == 0; }));
  } else {
    EXPECT_EQ(windows.processOf(handle), 0u);
  }
  EXPECT_EQ(X11Windows(x).processOf(handle), 0u); // a fresh look refuses it as well
  XDestroyWindow(d, window);
  XSync(d, False);
}

// ---- opening the display ----

// Sets $DISPLAY for one test and puts the old value back.
class DisplayVariable {
public:
  DisplayVariable() {
    if (const char* now = std::getenv("DISPLAY")) saved_ = now;
  }
  ~DisplayVariable() {
    if (saved_) {
      setenv("DISPLAY", saved_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  void set(const std::string& value) { setenv("DISPLAY", value.c_str(), 1); }
  void unset() { unsetenv("DISPLAY"); }
  const std::optional<std::string>& saved() const { return saved_; }

private:
  std::optional<std::string> saved_;
};

// A display number nobody serves, with a socket of our own listening where its server would:
// a server that is there but turns connections away.
class ListeningWithoutServing {
public:
  ListeningWithoutServing() {
    for (int number = 700; number < 800 && fd_ < 0; ++number) {
      if (XConnection::serverListens(":" + std::to_string(number))) continue;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, path.data(), path.size()); // abstract, left behind by none
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
        fd_ = fd;
        number_ = number;
      } else {
        close(fd);
      }
    }
  }
  ~ListeningWithoutServing() {
    if (fd_ >= 0) close(fd_);
  }
  ListeningWithoutServing(const ListeningWithoutServing&) = delete;
  ListeningWithoutServing& operator=(const ListeningWithoutServing&) = delete;
  bool ready() const { return fd_ >= 0; }
  int number() const { return number_; }

private:
  int fd_ = -1;
  int number_ = -1;
};

TEST(XConnectionOpen, TriesOnlyWhereAServerIsThereAndRetriesOnlyWhenItRefuses) {
  DisplayVariable display;
  int attempts = 0;
  const auto failing = [&attempts](const char*) -> Display* {
    ++attempts;
    return nullptr;
  };

  display.unset(); // no display at all: nothing to try, nothing to wait for
  EXPECT_FALSE(XConnection(failing).connected());
  EXPECT_EQ(attempts, 0);

  ListeningWithoutServing refusing;
  ASSERT_TRUE(refusing.ready());
  const std::string nobody = ":" + std::to_string(refusing.number() + 1000);
  ASSERT_FALSE(XConnection::serverListens(nobody));
  display.set(nobody); // nobody there: one attempt
  attempts = 0;
  EXPECT_FALSE(XConnection(failing).connected());
  EXPECT_EQ(attempts, 1);
  attempts = 0;
  XConnection real; // the same through Xlib itself
  EXPECT_FALSE(real.connected());

  display.set(":" + std::to_string(refusing.number())); // there, but turning us away: retries
  EXPECT_TRUE(XConnection::serverListens(":" + std::to_string(refusing.number())));
  EXPECT_TRUE(XConnection::serverListens("unix:" + std::to_string(refusing.number()) + ".0"));
  attempts = 0;
  EXPECT_FALSE(XConnection(failing).connected());
  EXPECT_GT(attempts, 1);

  if (!display.saved() || display.saved()->empty()) GTEST_SKIP() << "no X display to connect to";
  // A server that accepts the third attempt is connected, and asked no more.
  const std::string served = *display.saved();
  attempts = 0;
  XConnection third([&](const char*) -> Display* {
    return ++attempts < 3 ? nullptr : XOpenDisplay(served.c_str());
  });
  EXPECT_TRUE(third.connected());
  EXPECT_EQ(attempts, 3);
  display.set(served);
  attempts = 0;
  XConnection once([&](const char* name) {
    ++attempts;
    return XOpenDisplay(name);
  });
  EXPECT_TRUE(once.connected());
  EXPECT_EQ(attempts, 1);
}

} // namespace
} // namespace vandrel
