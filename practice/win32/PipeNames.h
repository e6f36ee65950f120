#pragma once
// Where a practice client under Windows takes its messages: two named pipes per process id,
// for the control lines and for the frames packet.dll hands over.
#include <cstdint>
#include <string>

namespace vandrel::practice {

inline std::string ControlPipeName(std::uint32_t pid) {
  return "\\\\.\\pipe\\vandrel-practice-control-" + std::to_string(pid);
}

inline std::string PacketPipeName(std::uint32_t pid) {
  return "\\\\.\\pipe\\vandrel-practice-packet-" + std::to_string(pid);
}

// A frame never exceeds the 256-byte buffer the bot builds it in.
inline constexpr std::uint32_t MaxFrameSize = 256;

} // namespace vandrel::practice
