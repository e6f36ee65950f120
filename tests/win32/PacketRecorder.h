/*
 * Looks up three exported functions in an already loaded packet.dll and copies its recorded calls
 * into plain structs. The constructor only resolves the functions; check ready() before clear() or
 * calls(), which use the pointers without testing them.
 */
#pragma once
// Reads back the calls that the test packet.dll recorded.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel::test {

struct RecordedPacket {
  std::uint32_t pid = 0;
  std::uint32_t arg3 = 0;
  std::uint32_t arg4 = 0;
  std::vector<std::uint8_t> frame;
};

class PacketRecorder {
public:
  // The test packet.dll must already be loaded from this path.
  explicit PacketRecorder(const std::string& libraryPath) {
    // GetModuleHandleA neither loads the library nor holds a reference to it, so the pointers
    // taken below are good only while something else keeps it loaded. If it is not found they stay
    // null and ready() is false.
    HMODULE module = GetModuleHandleA(libraryPath.c_str());
    if (module == nullptr) {
      return;
    }
    count_ = reinterpret_cast<CountFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "TestPacketCount")));
    call_ = reinterpret_cast<CallFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "TestPacketCall")));
    clear_ = reinterpret_cast<ClearFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "TestPacketClear")));
  }

  bool ready() const { return count_ != nullptr && call_ != nullptr && clear_ != nullptr; }
  void clear() { clear_(); }

  std::vector<RecordedPacket> calls() const {
    std::vector<RecordedPacket> result;
    for (std::uint32_t i = 0; i < count_(); ++i) {
      RecordedPacket packet;
      std::uint8_t frame[256] = {};
      const std::uint32_t length =
          call_(i, &packet.pid, &packet.arg3, &packet.arg4, frame, sizeof frame);
      // The reported length may exceed the buffer, so the copy stops at 256 bytes: a length of 300
      // keeps the first 256.
      packet.frame.assign(frame, frame + (length < sizeof frame ? length : sizeof frame));
      result.push_back(packet);
    }
    return result;
  }

private:
  using CountFunction = std::uint32_t(__stdcall*)();
  using CallFunction = std::uint32_t(__stdcall*)(std::uint32_t, std::uint32_t*, std::uint32_t*,
                                                 std::uint32_t*, std::uint8_t*, std::uint32_t);
  using ClearFunction = void(__stdcall*)();
  CountFunction count_ = nullptr;
  CallFunction call_ = nullptr;
  ClearFunction clear_ = nullptr;
};

} // namespace vandrel::test
