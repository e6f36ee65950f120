#pragma once
// Frames a game message, hands it to the packet library for the chosen client and logs it.
#include "actions/LogSink.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

class ClientLink;

class PacketChannel {
public:
  static constexpr std::int32_t MaxPayload = 254; // the 256-byte frame less two length bytes

  PacketChannel(ClientLink& link, Platform& platform, LogSink& log);

  // payload[0] is the wire opcode plus one. A length outside 1..254 (or beyond the payload)
  // sends nothing and leaves one explaining line in the debug log.
  void SendRaw(const std::uint8_t* payload, std::int32_t length);
  void SendRaw(const std::vector<std::uint8_t>& payload);

  void LogDebug(const std::string& text);

  LogSink& log() { return log_; }

private:
  ClientLink& link_;
  Platform& platform_;
  LogSink& log_;
  bool reportedMissingLibrary_ = false;
};

// The two debug-log entries of one frame (exposed for tests and the command-line front).
std::string PacketHexEntry(const std::string& timeText, const std::uint8_t* frame, int frameLength);
std::string PacketCharEntry(const std::uint8_t* frame, int frameLength);

} // namespace vandrel
