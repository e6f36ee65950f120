/*
 * Implements the platform interfaces without touching the system, and bundles them in
 * FakePlatform, whose platform member is what code under test receives. Tests set the public
 * fields to script answers, run the code, then read the recorded calls from the same objects.
 * VirtualClock is shared: RecordingInput stamps each message with its current time, so tests can
 * check when something was sent as well as what.
 */
#pragma once
// In-memory stand-ins for every platform service, for tests in virtual time.
#include "platform/Platform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vandrel::fakes {

// Sparse memory of fake processes: bytes never written read as 0; a read or write that touches
// an unmapped byte fails as a whole.
class FakeMemory : public ProcessMemory {
public:
  std::size_t read(ProcessId pid, std::uint32_t address, void* buffer, std::size_t size) override;
  bool write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) override;

  void addProcess(ProcessId pid) { processes_.insert(pid); }
  // The cells stay, so adding the same pid again brings its old bytes back.
  void removeProcess(ProcessId pid) { processes_.erase(pid); }
  // Ranges add up, and there is no call to map one again; the bytes beneath keep their values.
  void unmap(ProcessId pid, std::uint32_t from, std::uint32_t length);

  std::uint8_t byte(ProcessId pid, std::uint32_t address) const;
  std::vector<std::uint8_t> bytes(ProcessId pid, std::uint32_t address, std::size_t n) const;
  // Sets up memory directly: it works on unmapped addresses and unknown processes, and is neither
  // logged nor counted.
  void setBytes(ProcessId pid, std::uint32_t address, const std::vector<std::uint8_t>& data);
  // Addresses written since the last clearWrites(), one entry per written byte, in order.
  const std::vector<std::pair<std::uint32_t, std::uint8_t>>& writes() const { return writes_; }
  // Empties the log but leaves writeCalls as it is.
  void clearWrites() { writes_.clear(); }
  int readCalls = 0;
  int writeCalls = 0;

private:
  bool mapped(ProcessId pid, std::uint32_t address) const;
  std::set<ProcessId> processes_;
  std::map<std::pair<ProcessId, std::uint32_t>, std::uint8_t> cells_;
  // Each entry is process, first address and length in bytes.
  std::vector<std::tuple<ProcessId, std::uint32_t, std::uint32_t>> unmapped_;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> writes_;
};

struct FakeWindow {
  WindowHandle handle = 0;
  std::string title;
  ProcessId pid = 0;
  WindowRect rect{0, 0, 800, 600};
};

class FakeWindows : public Windows {
public:
  std::vector<TopLevelWindow> topLevelWindows() override;
  ProcessId processOf(WindowHandle window) override;
  void setTitle(WindowHandle window, const std::string& title) override;
  WindowRect outerRect(WindowHandle window) override;
  void flash(WindowHandle window) override { flashed.push_back(window); }

  void add(FakeWindow window) { windows.push_back(std::move(window)); }
  // Returns the first window with this handle, or null. The pointer goes into the windows vector,
  // so adding a window can leave it dangling.
  FakeWindow* find(WindowHandle handle);
  std::vector<FakeWindow> windows;
  std::vector<WindowHandle> flashed;
};

struct SentMessage {
  WindowHandle window;
  std::uint32_t message;
  std::uint32_t wParam;
  std::uint32_t lParam;
  std::int64_t atMs; // virtual time when sent
  // Compares the time too, so a message equal in its other fields but sent at another moment is a
  // different one.
  bool operator==(const SentMessage&) const = default;
};

// Declared ahead because RecordingInput holds a reference to the clock, whose class comes further
// down.
class VirtualClock;

class RecordingInput : public Input {
public:
  explicit RecordingInput(VirtualClock& clock) : clock_(clock) {}
  void sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                   std::uint32_t lParam) override;
  std::vector<SentMessage> messages;

private:
  VirtualClock& clock_;
};

// Keys held down, plus presses that came and went (reported once).
class ScriptedKeyState : public KeyState {
public:
  bool asyncKeyDown(std::uint8_t virtualKey) override;
  std::set<std::uint8_t> held;
  // Asking for a key removes it from here, so a second question about the same press gets false.
  std::set<std::uint8_t> pressedOnce;
  // Each key asked about, in order and with repeats, whether or not it was down.
  std::vector<std::uint8_t> questions;
};

struct SentFrame {
  ProcessId pid;
  std::vector<std::uint8_t> frame; // bytes 0 .. length + 1
  std::uint32_t arg3;
  std::uint32_t arg4;
};

class RecordingPacketLibrary : public PacketLibrary {
public:
  bool available() const override { return present; }
  std::string expectedLocation() const override { return "/opt/vandrel/libpacket.so"; }
  void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                  std::uint32_t arg4) override;
  // Just the answer of available(); sendPacket records frames even when this is false.
  bool present = true;
  std::vector<SentFrame> frames;
};

// The frames handed to the library, each as bytes 0 .. length + 1.
std::vector<std::vector<std::uint8_t>> FrameBytes(const RecordingPacketLibrary& packets);

class RecordingSound : public Sound {
public:
  void playAsync(const std::string& fileName) override { played.push_back(fileName); }
  std::vector<std::string> played;
};

class VirtualClock : public Clock {
public:
  std::int64_t nowMs() override { return now; }
  void sleepMs(std::int64_t ms) override;
  std::string longTimeText() override { return timeText; }
  // Tests may also move this directly, which adds no entry to sleeps.
  std::int64_t now = 0;
  std::vector<std::int64_t> sleeps;
  // Fixed text that does not follow now, so log lines carry the same time however far the clock
  // moves.
  std::string timeText = "12:34:56";
};

// Answers from a queue; without one, the lowest value.
class FakeRandom : public Random {
public:
  int uniform(int n) override;
  void reseedFromClock() override { ++reseeds; }
  // Taken from the front, one value for each call with a positive n.
  std::deque<int> next;
  int reseeds = 0;
};

class FakePrivilege : public Privilege {
public:
  bool enableDebugPrivilege(const std::string& name, bool enable) override;
  std::string memoryAccessProblem() override { return problem; }
  std::vector<std::pair<std::string, bool>> requests;
  bool result = true;
  std::string problem;
};

// Members are initialised in the order they are declared, so clock has to stand before input, and
// platform last, after the services it is given. A copy's input would still refer to the
// original's clock.
struct FakePlatform {
  FakeMemory memory;
  FakeWindows windows;
  VirtualClock clock;
  RecordingInput input{clock};
  ScriptedKeyState keys;
  RecordingPacketLibrary packets;
  RecordingSound sound;
  FakeRandom random;
  FakePrivilege privilege;
  Platform platform{memory, windows, input, keys, packets, sound, clock, random, privilege};
};

} // namespace vandrel::fakes
