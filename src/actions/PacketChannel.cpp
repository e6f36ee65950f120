/*
 * Turns a game message into a length-prefixed frame, passes it to the packet library for the
 * client's process and writes the frame to the log as hex and as text. Both SendRaw forms end in
 * the pointer form, which checks the length, builds the frame, delivers it and then logs it. A
 * frame is logged even when it could not be delivered, so the log shows what was built, not what
 * arrived.
 */
#include "actions/PacketChannel.h"

#include "client/ClientLink.h"

#include <array>
#include <cstdio>

namespace vandrel {
namespace {

bool Printable(std::uint8_t b) {
  return b == ' ' || b == '!' || b == '#' || b == '$' || b == ',' || b == '.' || b == '@' ||
         (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

} // namespace

std::string PacketHexEntry(const std::string& timeText, const std::uint8_t* frame,
                           int frameLength) {
  std::string entry = timeText + " Packet send: ";
  for (int i = 0; i < frameLength; ++i) {
    // Two digits, a blank and the terminating zero fill the four bytes exactly.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X ", frame[i]);
    entry += digits;
  }
  return entry + "\r\n";
}

std::string PacketCharEntry(const std::uint8_t* frame, int frameLength) {
  std::string entry = " ";
  for (int i = 0; i < frameLength; ++i)
    entry += Printable(frame[i]) ? static_cast<char>(frame[i]) : '.';
  return entry;
}

PacketChannel::PacketChannel(ClientLink& link, Platform& platform, LogSink& log)
    : link_(link), platform_(platform), log_(log) {}

void PacketChannel::SendRaw(const std::vector<std::uint8_t>& payload) {
  SendRaw(payload.data(), static_cast<std::int32_t>(payload.size()));
}

void PacketChannel::SendRaw(const std::uint8_t* payload, std::int32_t length) {
  // The frame holds 254 payload bytes; anything else cannot be framed and is not sent.
  if (length < 1 || length > MaxPayload || payload == nullptr) {
    LogDebug("Packet not sent: length " + std::to_string(length) + " is outside 1 to 254 bytes");
    return;
  }
  const ProcessId pid = link_.ClientProcess();
  std::array<std::uint8_t, 256> frame{};
  // The length leaves out these two bytes; at most 254, it fits the low byte and the high byte
  // stays 0.
  frame[0] = static_cast<std::uint8_t>(length & 0xFF);
  frame[1] = 0;
  for (std::int32_t i = 0; i < length; ++i)
    frame[static_cast<std::size_t>(i) + 2] = payload[i];
  // Takes the opcode back to its wire value: a payload of the single byte 0x15 leaves as 01 00 14.
  frame[2] = static_cast<std::uint8_t>(frame[2] - 1);
  const int frameLength = length + 2;
  const std::string hexEntry =
      PacketHexEntry(platform_.clock.longTimeText(), frame.data(), frameLength);
  if (pid != 0) {
    if (platform_.packets.available()) {
      platform_.packets.sendPacket(pid, frame.data(), 1, 0);
    } else if (!reportedMissingLibrary_) {
      // Set once and kept, so later undelivered packets do not repeat the line.
      reportedMissingLibrary_ = true;
      LogDebug("Packets are logged but not delivered: " + platform_.packets.problem());
    }
  }
  log_.append(hexEntry);
  log_.append(PacketCharEntry(frame.data(), frameLength));
}

void PacketChannel::LogDebug(const std::string& text) {
  log_.append(text);
}

} // namespace vandrel
