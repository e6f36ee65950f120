#pragma once
#include "platform/Platform.h"

#include <string>

namespace vandrel {

// packet.dll, loaded by its full path from the program's own folder and never through the
// library search path, so a packet.dll planted in the working folder or on PATH is not used.
class Win32PacketLibrary final : public PacketLibrary {
public:
  static constexpr const char* FileName = "packet.dll";

  Win32PacketLibrary();                            // from the folder of the running program
  explicit Win32PacketLibrary(std::string folder); // from the given folder
  ~Win32PacketLibrary() override;
  Win32PacketLibrary(const Win32PacketLibrary&) = delete;
  Win32PacketLibrary& operator=(const Win32PacketLibrary&) = delete;

  bool available() const override { return sendPacket_ != nullptr; }
  std::string expectedLocation() const override { return path_; }
  std::string problem() const override { return problem_; }
  void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                  std::uint32_t arg4) override;

  // The folder of the running program, without a trailing separator.
  static std::string programFolder();

private:
  using SendPacketFunction = std::uint32_t(__stdcall*)(std::uint32_t pid, const std::uint8_t* frame,
                                                       std::uint32_t arg3, std::uint32_t arg4);
  std::string path_;
  std::string problem_;
  void* module_ = nullptr;
  SendPacketFunction sendPacket_ = nullptr;
};

} // namespace vandrel
