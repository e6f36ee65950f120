// What a memory primitive costs through the Linux backend (window -> process lookup, then one
// read, as the client link does it), against a bare process_vm_readv of the same bytes.
// Needs an X display ($DISPLAY): the target is a child process with a window carrying its pid.
#include <benchmark/benchmark.h>

#include "client/ClientMemoryMap.h"
#include "platform/linux/LinuxPlatform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace map = vandrel::ClientMemoryMap;

constexpr int Records = map::CreatureScanLast + 1; // 251
constexpr std::size_t TextRead = 255;              // what ReadText reads

// Shared by setup, the benchmarks and teardown, since a benchmark function receives nothing but
// its State. The backend pointer is set only while the benchmarks run.
struct Target {
  pid_t pid = -1;
  Display* display = nullptr;
  Window window = 0;
  vandrel::LinuxPlatform* backend = nullptr;
};
Target target;

// Builds the list in this process; the child forked afterwards inherits it at the same address.
bool mapCreatureList() {
  // The client's creature list, at its own address, with a name in every record.
  const std::uintptr_t from = map::CreatureListAddress & ~std::uintptr_t{0xFFF};
  // Measured from the page start and rounded up to whole 4096-byte pages: a span of 0x1234 gives
  // 0x2000. An exact multiple gets one page more, 0x1000 also giving 0x2000.
  const std::size_t length =
      ((map::CreatureListAddress + Records * map::CreatureStride - from) | 0xFFF) + 1;
  // MAP_FIXED_NOREPLACE fails rather than overwrite a mapping already there. Kernels that don't
  // know the flag take the address as a hint, so the result is compared with the address asked
  // for.
  void* area = mmap(reinterpret_cast<void*>(from), length, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (area != reinterpret_cast<void*>(from)) return false;
  for (int i = 0; i < Records; ++i) {
    char* record = reinterpret_cast<char*>(map::CreatureListAddress) +
                   static_cast<std::size_t>(i) * map::CreatureStride;
    std::snprintf(record + map::CreatureNameOffset, 32, "Rat %d", i);
  }
  return true;
}

// The order matters: the list is mapped before the fork so the child has it, and the display is
// opened after the fork so the child shares no X connection.
bool startTarget() {
  if (!mapCreatureList()) {
    std::fprintf(stderr, "cannot map the creature list at its client address\n");
    return false;
  }
  target.pid = fork();
  // The child only has to exist and hold the memory. _exit keeps it from running the parent's exit
  // handlers.
  if (target.pid == 0) {
    pause();
    _exit(0);
  }
  target.display = XOpenDisplay(nullptr);
  if (target.display == nullptr) {
    std::fprintf(stderr, "no X display: set DISPLAY (for example run Xvfb :58 and DISPLAY=:58)\n");
    return false;
  }
  // The window is never mapped, so it does not appear on the screen.
  target.window = XCreateSimpleWindow(target.display, DefaultRootWindow(target.display), 0, 0, 100,
                                      100, 0, 0, 0);
  XStoreName(target.display, target.window, "Tibianic bench");
  // Xlib reads format-32 property data as an array of long, even where long has 64 bits, so the
  // pid is widened first.
  const long pid = target.pid;
  XChangeProperty(target.display, target.window, XInternAtom(target.display, "_NET_WM_PID", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                  1);
  // Waits until the server has handled the requests, so that other connections can find the window
  // and its pid from here on.
  XSync(target.display, False);
  return true;
}

// Also works after a start that stopped halfway. The pid test matters, because kill with -1 would
// signal every process this user may signal.
void stopTarget() {
  if (target.pid > 0) {
    kill(target.pid, SIGKILL);
    waitpid(target.pid, nullptr, 0);
  }
  if (target.display != nullptr) XCloseDisplay(target.display);
}

// Returns the number of bytes copied, or 0 when the call fails.
std::size_t bareRead(std::uint32_t address, void* buffer, std::size_t size) {
  iovec local{buffer, size};
  iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), size};
  const ssize_t got = process_vm_readv(target.pid, &local, 1, &remote, 1, 0);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::uint32_t nameAddress(int index) {
  return map::CreatureListAddress + static_cast<std::uint32_t>(index) * map::CreatureStride +
         map::CreatureNameOffset;
}

// The reference for BackendReadInt32: one system call per iteration, with no window lookup.
void BareRead4(benchmark::State& state) {
  std::uint32_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bareRead(map::CreatureListAddress, &value, 4));
    benchmark::DoNotOptimize(value);
  }
}

void BackendReadInt32(benchmark::State& state) {
  vandrel::Platform& platform = target.backend->platform();
  const auto window = static_cast<vandrel::WindowHandle>(target.window);
  // Checked once outside the timed loop, so that a failed lookup is reported instead of being
  // timed as a fast read.
  if (platform.windows.processOf(window) != static_cast<vandrel::ProcessId>(target.pid)) {
    state.SkipWithError("the backend does not find the target's process");
    return;
  }
  std::uint32_t value = 0;
  for (auto _ : state) {
    // The lookup is repeated in every iteration because its cost is part of what is measured.
    const vandrel::ProcessId pid = platform.windows.processOf(window);
    benchmark::DoNotOptimize(platform.memory.read(pid, map::CreatureListAddress, &value, 4));
    benchmark::DoNotOptimize(value);
  }
}

// One iteration is a whole scan: 251 reads of 255 bytes, 64005 bytes asked for.
void BareNameScan(benchmark::State& state) {
  char text[TextRead];
  for (auto _ : state) {
    for (int i = 0; i < Records; ++i) {
      benchmark::DoNotOptimize(bareRead(nameAddress(i), text, TextRead));
      benchmark::DoNotOptimize(text[0]);
    }
  }
}

void BackendNameScan(benchmark::State& state) {
  vandrel::Platform& platform = target.backend->platform();
  const auto window = static_cast<vandrel::WindowHandle>(target.window);
  char text[TextRead];
  for (auto _ : state) {
    // Looks the process up again for each record, so one iteration holds 251 lookups and 251
    // reads.
    for (int i = 0; i < Records; ++i) {
      const vandrel::ProcessId pid = platform.windows.processOf(window);
      benchmark::DoNotOptimize(platform.memory.read(pid, nameAddress(i), text, TextRead));
      benchmark::DoNotOptimize(text[0]);
    }
  }
}

// The function names double as the keys that main passes to printRatio. With nine repetitions the
// median is the fifth value in order.
BENCHMARK(BareRead4)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BackendReadInt32)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BareNameScan)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BackendNameScan)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median time per iteration of each benchmark for the ratios printed at the end.
// Medians of repeated runs keep a busy machine's stray pauses out of the figures.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Mean and deviation rows arrive here as well; only the median row is kept.
      if (run.error_occurred || run.aggregate_name != "median") continue;
      // function_name is the bare name, without the suffixes for minimum time and repetitions, so
      // it matches the keys used in main.
      realNs[run.run_name.function_name] = run.GetAdjustedRealTime();
      cpuNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, double> realNs;
  std::map<std::string, double> cpuNs;
};

void printRatio(const RatioReporter& reporter, const char* what, const std::string& measured,
                const std::string& reference) {
  const auto ratio = [&](const std::map<std::string, double>& times) {
    const auto m = times.find(measured);
    const auto r = times.find(reference);
    // -1 marks a missing or zero time, for instance when a filter left one of the pair out. A real
    // ratio is never negative.
    return m == times.end() || r == times.end() || r->second <= 0 ? -1.0 : m->second / r->second;
  };
  const double real = ratio(reporter.realNs);
  const double cpu = ratio(reporter.cpuNs);
  if (real < 0 || cpu < 0) {
    std::printf("%-54s not measured\n", what);
    return;
  }
  // The better of the two ratios decides: 1.35 real and 1.15 CPU meet the goal, 1.35 and 1.25
  // print MISSED.
  std::printf("%-54s %.3f real time, %.3f CPU time (goal <= 1.2%s)\n", what, real, cpu,
              std::min(real, cpu) <= 1.2 ? "" : ", MISSED");
}

} // namespace

int main(int argc, char** argv) {
  // Repetitions of the four run in a shuffled order, so a change in the machine's load while
  // they run falls on measured and reference alike.
  std::vector<char*> arguments(argv, argv + argc);
  // Must outlive Initialize, as the argument list holds a pointer into this string.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  const bool chosen = std::any_of(arguments.begin(), arguments.end(), [](const char* a) {
    return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
  });
  // Goes right after the program name, and only if the caller did not set the option.
  if (!chosen) arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  // The child may already be running when a later step fails, so cleanup is needed here too.
  if (!startTarget()) {
    stopTarget();
    return 1;
  }
  {
    // The inner block destroys the backend before the target process and its display go away.
    vandrel::LinuxPlatform backend;
    target.backend = &backend;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    printRatio(reporter, "ReadInt32 through the backend / bare 4-byte read:", "BackendReadInt32",
               "BareRead4");
    printRatio(reporter, "251-name scan through the backend / 251 bare reads:", "BackendNameScan",
               "BareNameScan");
    target.backend = nullptr;
  }
  stopTarget();
  return 0;
}
