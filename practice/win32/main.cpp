// practice-client.exe [--scenario FILE] [--speed N] [--seed N]: a stand-in for the game client
// under Windows, over the same world as the Linux one.
#include "GameWindow.h"
#include "PipeNames.h"
#include "PipeServer.h"
#include "world/ClientImage.h"
#include "world/ControlCommands.h"
#include "world/Scenario.h"
#include "world/World.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

using namespace vandrel::practice;

namespace {

using Clock = std::chrono::steady_clock;
// Fifty ticks a second of real time; how much world time a tick covers depends on the speed.
constexpr auto TickPeriod = std::chrono::milliseconds(20);

// A windowed program has no console: started from the practice folder's start file, the reason
// goes to a message box; started by a program that reads its output, to standard error.
int Fail(const std::string& text, int code) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  if (errors == nullptr || errors == INVALID_HANDLE_VALUE)
    MessageBoxA(nullptr, text.c_str(), "practice-client", MB_OK | MB_ICONERROR);
  else
    std::fprintf(stderr, "practice-client: %s\n", text.c_str());
  // Handing the code back lets a caller report and leave in one statement, as main does with
  // return Fail(error, 1).
  return code;
}

// GetModuleFileNameA returns 0 on failure and the full buffer size when the path was cut short.
// Both give an empty string here, which has no separator, so the answer becomes "." and not half a
// path.
std::string ProgramFolder() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string full(path, length < sizeof path ? length : 0);
  const std::size_t separator = full.find_last_of("\\/");
  return separator == std::string::npos ? std::string(".") : full.substr(0, separator);
}

// The first candidate that exists wins. When neither does, the first path is returned all the
// same, so that the loading error in main names a file the user can look for.
std::string DemoScenarioPath() {
  const std::string here = ProgramFolder();
  for (const std::string& candidate :
       {here + "\\practice-scenarios\\demo.txt", here + "\\..\\share\\vandrel\\practice\\demo.txt"})
    if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  return here + "\\practice-scenarios\\demo.txt";
}

struct Options {
  std::string scenario;
  double speed = 1;
  // Empty unless --seed was given, so that main can keep the scenario's own seed; 0 stays a usable
  // seed.
  std::optional<std::uint64_t> seed;
};

// Nothing when the options are wrong; the message is printed.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  options.scenario = DemoScenarioPath();
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    if (option == "--help" || option == "-h") {
      std::puts("Usage: practice-client [--scenario FILE] [--speed N] [--seed N]\n"
                "Practice client: a small simulated world for Vandrel.");
      std::exit(0);
    }
    // The name is checked before the value, so a misspelt option at the end of the line is
    // reported as unknown, not as lacking a value.
    if (option != "--scenario" && option != "--speed" && option != "--seed") {
      Fail("unknown option " + option, 2);
      return std::nullopt;
    }
    if (k + 1 >= argc) {
      Fail(option + " needs a value", 2);
      return std::nullopt;
    }
    const char* value = argv[++k];
    char* end = nullptr;
    if (option == "--scenario") {
      options.scenario = value;
    } else if (option == "--speed") {
      options.speed = std::strtod(value, &end);
      // strtod leaves end at the first character it could not use: "1.5x" stops at the x and is
      // refused, and an empty value leaves end at its start. The range is written as a negated
      // "inside" test because every comparison with NaN is false, so "nan" is refused too.
      if (end == value || *end != '\0' || !(options.speed > 0 && options.speed <= 100)) {
        Fail("--speed takes a number above 0 and at most 100", 2);
        return std::nullopt;
      }
    } else {
      const unsigned long long seed = std::strtoull(value, &end, 10);
      // strtoull accepts a minus sign and wraps the result, so "-1" would become
      // 18446744073709551615; the test on the first character turns it down.
      if (end == value || *end != '\0' || value[0] == '-') {
        Fail("--seed takes a whole number", 2);
        return std::nullopt;
      }
      options.seed = seed;
    }
  }
  return options;
}

// Window handles carry only 32 significant bits, even in a 64-bit process, so the cut loses
// nothing and the number fits the JSON answers.
std::uint32_t WindowNumber(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  Scenario scenario;
  try {
    scenario = LoadScenarioFile(options->scenario);
  } catch (const std::exception& error) {
    return Fail(options->scenario + ": " + error.what(), 2);
  }
  // This has to come before the World is built, since the scenario is handed to its constructor.
  if (options->seed) scenario.seed = *options->seed;
  double speed = options->speed;

  World world(scenario);
  ClientImage image;
  std::string error;
  if (!image.map(error)) return Fail(error, 1);

  const auto pid = static_cast<std::uint32_t>(GetCurrentProcessId());
  const std::string controlName = ControlPipeName(pid);
  const std::string packetName = PacketPipeName(pid);
  // Pull comes first: a push may overwrite cells the bot has just written, so its changes must be
  // in the world before the world is written out.
  auto sync = [&] {
    image.pull(world);
    image.push(world);
  };
  GameWindow window(world, sync);

  std::optional<Clock::time_point> quitAt;
  std::optional<int> exitCode;
  ControlHooks hooks;
  hooks.describe = [&] {
    return nlohmann::json{{"pid", pid},
                          {"window", WindowNumber(window.handle())},
                          {"window_open", window.open()},
                          {"control", controlName},
                          {"packet", packetName},
                          {"speed", speed},
                          {"centre", window.open() ? nlohmann::json{{"x", window.layout().centreX},
                                                                    {"y", window.layout().centreY}}
                                                   : nlohmann::json()},
                          {"memory", image.describe()}};
  };
  hooks.moveBlock = [&](std::optional<std::uint32_t> offset) { return image.moveBlock(offset); };
  hooks.unmap = [&](const std::string& region) { return image.unmap(region); };
  hooks.closeWindow = [&] { window.destroy(); };
  // Only a deadline is set here; the loop keeps turning for another 50 ms, which gives the answer
  // to this very command time to go out.
  hooks.quit = [&] { quitAt = Clock::now() + std::chrono::milliseconds(50); };
  hooks.exitNow = [&](int code) { exitCode = code; };
  hooks.setSpeed = [&](double value) { speed = value; };
  ControlCommands commands(world, hooks);

  PipeServer packets(packetName, PipeServer::Mode::Messages, [&](const std::string& frame) {
    world.receiveFrame(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
    sync();
    window.repaint();
    return std::string();
  });
  PipeServer control(controlName, PipeServer::Mode::Lines, [&](const std::string& line) {
    std::string answer = commands.handleLine(line);
    // The change reaches the client's memory before the answer, so a reader that got the
    // answer sees the new cells.
    sync();
    window.repaint();
    return answer;
  });
  // Both pipes listen before the hello line is printed, so a program that reads the names from it
  // can connect at once.
  if (!packets.listen(error)) return Fail(error, 1);
  if (!control.listen(error)) return Fail(error, 1);
  if (!window.create(error)) return Fail(error, 1);

  // Fills the mapped ranges from the world before the window shows and the hello line invites
  // anyone to read them.
  sync();
  window.show();
  const nlohmann::json hello{{"pid", pid},
                             {"control", controlName},
                             {"packet", packetName},
                             {"window", WindowNumber(window.handle())}};
  std::fputs(DumpLine(hello).c_str(), stdout);
  // Standard output is fully buffered when it goes to a pipe; without the flush the starting
  // program would wait for a line still held here.
  std::fflush(stdout);

  auto last = Clock::now();
  auto nextTick = last + TickPeriod;
  // World milliseconds not yet played, always less than one between ticks. At speed 0.33 a 20 ms
  // tick owes 6.6: the world advances 6 and 0.6 stays, so the next tick owes 7.2 and advances 7.
  double owed = 0;
  int frame = 0;
  std::optional<Clock::time_point> exitBy;
  for (;;) {
    std::vector<HANDLE> events;
    packets.appendEvents(events);
    control.appendEvents(events);
    const auto now = Clock::now();
    // Rounded up, because a remaining 0.4 ms cut down to 0 would make the loop spin without
    // sleeping until the tick is due.
    const auto wait = nextTick > now ? std::chrono::ceil<std::chrono::milliseconds>(nextTick - now)
                                     : std::chrono::milliseconds(0);
    // The result is not needed: whether a pipe event, a window message or the timeout ended the
    // wait, the turn below looks at all of them.
    MsgWaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                              static_cast<DWORD>(wait.count()), QS_ALLINPUT);
    MSG message;
    bool quit = false;
    // The queue is emptied completely, since the wait above wakes only for new input and would
    // sleep on messages left behind.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (quit) break;
    packets.serve();
    control.serve();
    if (exitCode) {
      // At once, without any clean-up, once the answer has gone out (or after a second).
      if (!exitBy) exitBy = Clock::now() + std::chrono::seconds(1);
      if (control.flushed() || Clock::now() >= *exitBy) {
        // TerminateProcess skips the C runtime's shutdown, so buffered output has to be flushed by
        // hand.
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(*exitCode));
      }
    }
    if (quitAt && Clock::now() >= *quitAt) break;
    if (Clock::now() >= nextTick) {
      const auto current = Clock::now();
      // Counts the real time passed, not a fixed 20 ms, so a late tick loses nothing: 35 ms at
      // speed 2 adds 70.
      owed += std::chrono::duration<double, std::milli>(current - last).count() * speed;
      last = current;
      const auto whole = static_cast<std::int64_t>(owed);
      owed -= static_cast<double>(whole);
      // Pulling before the advance lets a destination the bot has just written count in this very
      // step; the push then shows the result.
      image.pull(world);
      world.advance(whole);
      image.push(world);
      if (++frame % 3 == 0) window.repaint();
      nextTick += TickPeriod;
      // After a long stall the missed ticks are not run one by one, as owed already covered their
      // time. A tick due at 100 ms but run at 170 would next be due at 120, which is past, so it
      // moves to 190.
      if (nextTick < current) nextTick = current + TickPeriod;
    }
  }
  return 0;
}
