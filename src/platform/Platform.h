#pragma once
// The operating-system services the bot needs, as small interfaces. The Linux/X11 and Win32
// backends implement them; tests use the in-memory fakes of tests/fakes.
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

class ProcessMemory {
public:
  virtual ~ProcessMemory() = default;
  // Reads size bytes at address of process pid into buffer. All or nothing: returns size when
  // every byte was readable, 0 when any was not (a read that runs into an unmapped page is
  // refused as a whole, as ReadProcessMemory refuses it); never throws.
  virtual std::size_t read(ProcessId pid, std::uint32_t address, void* buffer,
                           std::size_t size) = 0;
  // Writes size bytes; returns whether all were written. Never throws.
  virtual bool write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) = 0;
};

struct TopLevelWindow {
  WindowHandle handle = 0;
  std::string title; // single-byte text, at most 255 characters
};

class Windows {
public:
  virtual ~Windows() = default;
  // Every top-level client window, hidden ones included, in the order the system gives them.
  virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
  // The process that owns the window, 0 when there is none (closed window, exited process).
  // Called on every memory access: it must cost far less than the access itself.
  virtual ProcessId processOf(WindowHandle window) = 0;
  virtual void setTitle(WindowHandle window, const std::string& title) = 0;
  // Outer rectangle in screen pixels, frame included; all zero when the window is gone.
  virtual WindowRect outerRect(WindowHandle window) = 0;
  // Flash the window once to draw the user's attention.
  virtual void flash(WindowHandle window) = 0;
};

class Input {
public:
  virtual ~Input() = default;
  // Delivers one window message synchronously, with the parameters Windows gives it:
  // key messages carry the virtual-key code; right-button messages carry y * 65536 + x.
  virtual void sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                           std::uint32_t lParam) = 0;
};

class KeyState {
public:
  virtual ~KeyState() = default;
  // True when the key is down now, or went down since the previous question about it.
  virtual bool asyncKeyDown(std::uint8_t virtualKey) = 0;
};

class PacketLibrary {
public:
  virtual ~PacketLibrary() = default;
  // Whether the library was found and loaded.
  virtual bool available() const = 0;
  // Where the library is expected, for the user's information.
  virtual std::string expectedLocation() const = 0;
  // Why the library is not available (missing, refused as unsafe, not loadable), one line
  // for the debug log; empty when it is available.
  virtual std::string problem() const {
    return available() ? std::string() : "no packet library at " + expectedLocation();
  }
  // SendPacket(pid, frame, 1, 0); the result is ignored.
  virtual void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                          std::uint32_t arg4) = 0;
};

class Sound {
public:
  virtual ~Sound() = default;
  // Plays the wave file asynchronously, restarting it when it still plays; a missing or
  // unplayable file plays the default sound.
  virtual void playAsync(const std::string& fileName) = 0;
};

class Clock {
public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMs() = 0;          // monotonic milliseconds
  virtual void sleepMs(std::int64_t ms) = 0; // blocking; negative sleeps 0
  virtual std::string longTimeText() = 0;    // local time of day, e.g. "19:30:05"
};

class Random {
public:
  virtual ~Random() = default;
  virtual int uniform(int n) = 0; // 0 .. n-1 (0 when n <= 0)
  virtual void reseedFromClock() = 0;
};

class Privilege {
public:
  virtual ~Privilege() = default;
  virtual bool enableDebugPrivilege(const std::string& name, bool enable) = 0;
  // Empty when other processes' memory can be read; otherwise one line saying why not.
  virtual std::string memoryAccessProblem() = 0;
};

// One bundle of references, handed to the bot.
struct Platform {
  ProcessMemory& memory;
  Windows& windows;
  Input& input;
  KeyState& keys;
  PacketLibrary& packets;
  Sound& sound;
  Clock& clock;
  Random& random;
  Privilege& privilege;
};

} // namespace vandrel
