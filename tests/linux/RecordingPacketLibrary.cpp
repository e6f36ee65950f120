// A libpacket.so for the loader test: remembers its last call.
#include <cstdint>
#include <cstring>

namespace {
struct RecordedCall {
  std::uint32_t pid, arg3, arg4;
  std::uint8_t firstBytes[3];
  int calls;
};
RecordedCall recorded{};
} // namespace

extern "C" __attribute__((visibility("default"))) int
SendPacket(std::uint32_t pid, const std::uint8_t* frame, std::uint32_t arg3, std::uint32_t arg4) {
  recorded.pid = pid;
  recorded.arg3 = arg3;
  recorded.arg4 = arg4;
  std::memcpy(recorded.firstBytes, frame, 3);
  ++recorded.calls;
  return 1;
}

extern "C" __attribute__((visibility("default"))) const RecordedCall* LastRecordedCall() {
  return &recorded;
}
