// A packet.dll for tests: SendPacket keeps every call (process id, frame bytes up to the
// length in the frame, the third and fourth arguments) for the test to read back. When the
// environment names a file in VANDREL_TEST_PACKET_LOG, each call is also appended there as
// one line "PID ARG3 ARG4: FRAME" (hex), for a test that drives another program loading it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Call {
  std::uint32_t pid;
  std::uint32_t arg3;
  std::uint32_t arg4;
  std::vector<std::uint8_t> frame;
};

std::vector<Call> calls;

void appendToLog(const Call& call) {
  const char* path = std::getenv("VANDREL_TEST_PACKET_LOG");
  if (path == nullptr || *path == '\0') {
    return;
  }
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) {
    return;
  }
  std::fprintf(log, "%08X %08X %08X:", static_cast<unsigned>(call.pid),
               static_cast<unsigned>(call.arg3), static_cast<unsigned>(call.arg4));
  for (std::uint8_t byte : call.frame) {
    std::fprintf(log, " %02X", byte);
  }
  std::fprintf(log, "\n");
  std::fclose(log);
}

} // namespace

extern "C" {

__declspec(dllexport) std::uint32_t
    __stdcall SendPacket(std::uint32_t pid, const std::uint8_t* frame, std::uint32_t arg3,
                         std::uint32_t arg4) {
  const std::size_t length = frame[0] + 256u * frame[1] + 2u;
  calls.push_back({pid, arg3, arg4, std::vector<std::uint8_t>(frame, frame + length)});
  appendToLog(calls.back());
  return 1;
}

__declspec(dllexport) std::uint32_t __stdcall TestPacketCount() {
  return static_cast<std::uint32_t>(calls.size());
}

// Copies call `index` out; returns the frame length, or 0 when there is no such call.
__declspec(dllexport) std::uint32_t
    __stdcall TestPacketCall(std::uint32_t index, std::uint32_t* pid, std::uint32_t* arg3,
                             std::uint32_t* arg4, std::uint8_t* frame, std::uint32_t frameSize) {
  if (index >= calls.size()) {
    return 0;
  }
  const Call& call = calls[index];
  *pid = call.pid;
  *arg3 = call.arg3;
  *arg4 = call.arg4;
  const std::size_t copied = call.frame.size() < frameSize ? call.frame.size() : frameSize;
  std::memcpy(frame, call.frame.data(), copied);
  return static_cast<std::uint32_t>(call.frame.size());
}

__declspec(dllexport) void __stdcall TestPacketClear() {
  calls.clear();
}
}
