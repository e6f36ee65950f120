/*
 * Implements the fakes by keeping state in plain containers and recording each request for the
 * test to inspect. Memory is a map of single bytes, checked against the known processes and the
 * unmapped ranges when code under test reads or writes. Time moves when something sleeps or a test
 * sets it, and random numbers come from a queue the test fills.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <cstring>

namespace vandrel::fakes {

bool FakeMemory::mapped(ProcessId pid, std::uint32_t address) const {
  if (!processes_.count(pid)) return false;
  return std::none_of(unmapped_.begin(), unmapped_.end(), [&](const auto& range) {
    const auto& [rangePid, from, length] = range;
    // Subtracting instead of computing from + length keeps a range at the top of the address space
    // working: 0xFFFFFFF0 with length 0x10 would wrap to 0.
    return rangePid == pid && address >= from && address - from < length;
  });
}

std::size_t FakeMemory::read(ProcessId pid, std::uint32_t address, void* buffer, std::size_t size) {
  // Counted before the checks, so failed reads are included.
  ++readCalls;
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < size; ++i) {
    const auto at = static_cast<std::uint32_t>(address + i);
    // Bytes before the unmapped one are already in the buffer, so on 0 the caller must ignore its
    // contents.
    if (!mapped(pid, at)) return 0; // all or nothing, as the real backends
    out[i] = byte(pid, at);
  }
  return size;
}

bool FakeMemory::write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) {
  ++writeCalls;
  const auto* in = static_cast<const std::uint8_t*>(data);
  // The whole range is checked before the first byte is stored, so a failed write changes neither
  // the cells nor the log.
  for (std::size_t i = 0; i < size; ++i)
    if (!mapped(pid, static_cast<std::uint32_t>(address + i))) return false;
  for (std::size_t i = 0; i < size; ++i) {
    const auto at = static_cast<std::uint32_t>(address + i);
    cells_[{pid, at}] = in[i];
    writes_.emplace_back(at, in[i]);
  }
  return true;
}

void FakeMemory::unmap(ProcessId pid, std::uint32_t from, std::uint32_t length) {
  unmapped_.emplace_back(pid, from, length);
}

std::uint8_t FakeMemory::byte(ProcessId pid, std::uint32_t address) const {
  // Does not look at the mapping, so tests can still inspect bytes of an unmapped range or a
  // removed process.
  auto found = cells_.find({pid, address});
  return found == cells_.end() ? 0 : found->second;
}

std::vector<std::uint8_t> FakeMemory::bytes(ProcessId pid, std::uint32_t address,
                                            std::size_t n) const {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = byte(pid, static_cast<std::uint32_t>(address + i));
  return out;
}

void FakeMemory::setBytes(ProcessId pid, std::uint32_t address,
                          const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < data.size(); ++i)
    cells_[{pid, static_cast<std::uint32_t>(address + i)}] = data[i];
}

std::vector<TopLevelWindow> FakeWindows::topLevelWindows() {
  std::vector<TopLevelWindow> out;
  for (const auto& window : windows)
    out.push_back({window.handle, window.title});
  return out;
}

FakeWindow* FakeWindows::find(WindowHandle handle) {
  for (auto& window : windows)
    if (window.handle == handle) return &window;
  return nullptr;
}

ProcessId FakeWindows::processOf(WindowHandle window) {
  const auto* found = find(window);
  return found ? found->pid : 0;
}

void FakeWindows::setTitle(WindowHandle window, const std::string& title) {
  if (auto* found = find(window)) found->title = title;
}

WindowRect FakeWindows::outerRect(WindowHandle window) {
  const auto* found = find(window);
  return found ? found->rect : WindowRect{};
}

void RecordingInput::sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                                 std::uint32_t lParam) {
  messages.push_back({window, message, wParam, lParam, clock_.now});
}

bool ScriptedKeyState::asyncKeyDown(std::uint8_t virtualKey) {
  questions.push_back(virtualKey);
  // A held key answers first and leaves a matching pressedOnce entry for after its release.
  if (held.count(virtualKey)) return true;
  return pressedOnce.erase(virtualKey) > 0;
}

void RecordingPacketLibrary::sendPacket(ProcessId pid, const std::uint8_t* frame,
                                        std::uint32_t arg3, std::uint32_t arg4) {
  // The first two bytes give the length of what follows, low byte first: 0A 00 means 10 bytes, so
  // 12 are copied. The caller's buffer must be at least that long.
  const std::size_t length = frame[0] + (static_cast<std::size_t>(frame[1]) << 8);
  frames.push_back({pid, std::vector<std::uint8_t>(frame, frame + length + 2), arg3, arg4});
}

std::vector<std::vector<std::uint8_t>> FrameBytes(const RecordingPacketLibrary& packets) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& sent : packets.frames)
    out.push_back(sent.frame);
  return out;
}

void VirtualClock::sleepMs(std::int64_t ms) {
  // A negative sleep is recorded as 0, so it cannot turn the clock back.
  const auto effective = std::max<std::int64_t>(ms, 0);
  sleeps.push_back(effective);
  now += effective;
}

int FakeRandom::uniform(int n) {
  // An empty range takes nothing from the queue.
  if (n <= 0) return 0;
  if (next.empty()) return 0;
  const int value = next.front();
  next.pop_front();
  // A queued value outside the range is pulled to its nearest end: 25 with n = 10 gives 9.
  return std::clamp(value, 0, n - 1);
}

bool FakePrivilege::enableDebugPrivilege(const std::string& name, bool enable) {
  requests.emplace_back(name, enable);
  return result;
}

} // namespace vandrel::fakes
