#pragma once
// A Bot over the fakes whose memory writes, window messages, packets and log lines all land in
// one timeline with their virtual times, so tests can check what happened in which order.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "bot/Bot.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vandrel::fakes {

struct TimelineEvent {
  std::int64_t atMs;
  std::string what;
};

class Timeline {
public:
  explicit Timeline(VirtualClock& clock) : clock_(clock) {}
  void add(std::string what) { events.push_back({clock_.now, std::move(what)}); }
  // The events whose text starts with one of the prefixes, texts only.
  std::vector<std::string> only(std::initializer_list<std::string> prefixes) const {
    std::vector<std::string> out;
    for (const auto& event : events)
      for (const auto& prefix : prefixes)
        if (event.what.rfind(prefix, 0) == 0) {
          out.push_back(event.what);
          break;
        }
    return out;
  }
  // The time of the first event with this text; -1 when there is none.
  std::int64_t timeOf(const std::string& what) const {
    for (const auto& event : events)
      if (event.what == what) return event.atMs;
    return -1;
  }
  std::vector<TimelineEvent> events;

private:
  VirtualClock& clock_;
};

inline std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// "write 5C6890=7D00/4": address, value and size of one memory write.
class TimelineMemory : public ProcessMemory {
public:
  TimelineMemory(FakeMemory& memory, Timeline& timeline) : memory_(memory), timeline_(timeline) {}
  std::size_t read(ProcessId pid, std::uint32_t address, void* buffer, std::size_t size) override {
    return memory_.read(pid, address, buffer, size);
  }
  bool write(ProcessId pid, std::uint32_t address, const void* data, std::size_t size) override {
    std::uint32_t value = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size && i < 4; ++i)
      value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    timeline_.add("write " + Hex(address) + "=" + Hex(value) + "/" + std::to_string(size));
    return memory_.write(pid, address, data, size);
  }

private:
  FakeMemory& memory_;
  Timeline& timeline_;
};

// "key down 25", "key up 25", "right down 337,221", "right up 337,221".
class TimelineInput : public Input {
public:
  TimelineInput(RecordingInput& input, Timeline& timeline) : input_(input), timeline_(timeline) {}
  void sendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                   std::uint32_t lParam) override {
    switch (message) {
    case WindowMessage::KeyDown:
      timeline_.add("key down " + Hex(wParam));
      break;
    case WindowMessage::KeyUp:
      timeline_.add("key up " + Hex(wParam));
      break;
    case WindowMessage::RightButtonDown:
      timeline_.add("right down " + std::to_string(lParam & 0xFFFF) + "," +
                    std::to_string(lParam >> 16));
      break;
    case WindowMessage::RightButtonUp:
      timeline_.add("right up " + std::to_string(lParam & 0xFFFF) + "," +
                    std::to_string(lParam >> 16));
      break;
    default:
      timeline_.add("message " + Hex(message));
    }
    input_.sendMessage(window, message, wParam, lParam);
  }

private:
  RecordingInput& input_;
  Timeline& timeline_;
};

// "send 82": the wire opcode of each frame handed to the packet library.
class TimelinePackets : public PacketLibrary {
public:
  TimelinePackets(RecordingPacketLibrary& packets, Timeline& timeline)
      : packets_(packets), timeline_(timeline) {}
  bool available() const override { return packets_.available(); }
  std::string expectedLocation() const override { return packets_.expectedLocation(); }
  void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                  std::uint32_t arg4) override {
    timeline_.add("send " + Hex(frame[2]));
    packets_.sendPacket(pid, frame, arg3, arg4);
  }

private:
  RecordingPacketLibrary& packets_;
  Timeline& timeline_;
};

// "log Body on: 3 4", for the lines that are not the two entries of a sent packet.
class TimelineLog : public LogSink {
public:
  explicit TimelineLog(Timeline& timeline) : timeline_(timeline) {}
  void append(const std::string& entry) override {
    entries.push_back(entry);
    const bool packetEntry =
        entry.find(" Packet send: ") != std::string::npos || (!entry.empty() && entry[0] == ' ');
    if (!packetEntry) timeline_.add("log " + entry);
  }
  std::vector<std::string> entries;

private:
  Timeline& timeline_;
};

struct CavebotFixture {
  FakePlatform fake;
  Timeline timeline{fake.clock};
  TimelineMemory memory{fake.memory, timeline};
  TimelineInput input{fake.input, timeline};
  TimelinePackets packets{fake.packets, timeline};
  Platform platform{memory,     fake.windows, input,       fake.keys,     packets,
                    fake.sound, fake.clock,   fake.random, fake.privilege};
  ScriptedDialogs dialogs;
  RecordingUiHooks ui;
  TimelineLog log{timeline};
  FakeClient client{fake};
  Bot bot{platform, dialogs, ui, log};

  CavebotFixture() { bot.link.ClientWindowHandle = FakeClient::Window; }

  std::vector<std::vector<std::uint8_t>> frames() const { return FrameBytes(fake.packets); }
};

} // namespace vandrel::fakes
