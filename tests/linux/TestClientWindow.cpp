// A tiny stand-in client for the backend tests: an X window with a title and _NET_WM_PID,
// two pages of memory at a fixed client address with an unmapped page behind them, and a log
// of the key and button events it receives, written to stdout one line each.
//
//   ready <window> <address>        once, at start
//   key down|up <keycode> <state>   per key event
//   button down|up <n> <x> <y> <state>
// Commands on stdin: "destroy" (the window goes, the process stays), "exit".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr unsigned long MemoryAddress = 0x5C6000;
constexpr std::size_t PageSize = 4096;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool mapClientMemory() {
  // Three pages claimed, the third given back, so the page behind the two is surely unmapped.
  void* wanted = reinterpret_cast<void*>(MemoryAddress);
  void* got = mmap(wanted, 3 * PageSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != wanted) return false;
  munmap(static_cast<char*>(got) + 2 * PageSize, PageSize);
  auto* bytes = static_cast<unsigned char*>(got);
  for (std::size_t i = 0; i < 2 * PageSize; ++i)
    bytes[i] = static_cast<unsigned char>(i * 7);
  // A text that runs up to the unmapped page.
  std::memset(bytes + 2 * PageSize - 16, 'z', 16);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  const std::string title = argc > 1 ? argv[1] : "Tibianic test window";
  if (!mapClientMemory()) {
    say("error cannot map client memory");
    return 1;
  }
  Display* display = nullptr;
  for (int attempt = 0; attempt < 8 && display == nullptr; ++attempt) {
    if (attempt > 0) usleep(10000 * static_cast<unsigned>(attempt)); // a busy server
    display = XOpenDisplay(nullptr);
  }
  if (display == nullptr) {
    say("error no display");
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, 400, 300,
                                            0, 0, WhitePixel(display, 0));
  XStoreName(display, window, title.c_str());
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(display, window,
               KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
  XMapWindow(display, window);
  XSync(display, False);
  char ready[64];
  std::snprintf(ready, sizeof(ready), "ready %lu %lu", window, MemoryAddress);
  say(ready);

  std::string input;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      char line[128] = {};
      if (event.type == KeyPress || event.type == KeyRelease) {
        std::snprintf(line, sizeof(line), "key %s %u %u", event.type == KeyPress ? "down" : "up",
                      event.xkey.keycode, event.xkey.state);
      } else if (event.type == ButtonPress || event.type == ButtonRelease) {
        std::snprintf(line, sizeof(line), "button %s %u %d %d %u",
                      event.type == ButtonPress ? "down" : "up", event.xbutton.button,
                      event.xbutton.x, event.xbutton.y, event.xbutton.state);
      }
      if (line[0] != 0) say(line);
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    poll(fds, 2, 200);
    if (fds[1].revents != 0) {
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
      if (got <= 0) break; // the test went away
      input.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
        const std::string command = input.substr(0, end);
        input.erase(0, end + 1);
        if (command == "exit") {
          XCloseDisplay(display);
          return 0;
        }
        if (command == "destroy") {
          XDestroyWindow(display, window);
          XSync(display, False);
          say("destroyed");
        }
      }
    }
  }
  XCloseDisplay(display);
  return 0;
}
