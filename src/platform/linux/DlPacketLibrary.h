#pragma once
// libpacket.so, loaded from the program's own folder only: never from the working folder or a
// library search path, so no library planted elsewhere can be loaded in its place.
#include "platform/Platform.h"

#include <string>

namespace vandrel {

class DlPacketLibrary : public PacketLibrary {
public:
  // Loads <folder>/libpacket.so; the default folder is the one of /proc/self/exe.
  DlPacketLibrary();
  explicit DlPacketLibrary(const std::string& folder);
  ~DlPacketLibrary() override;
  DlPacketLibrary(const DlPacketLibrary&) = delete;
  DlPacketLibrary& operator=(const DlPacketLibrary&) = delete;

  bool available() const override { return sendPacket_ != nullptr; }
  std::string expectedLocation() const override { return path_; }
  void sendPacket(ProcessId pid, const std::uint8_t* frame, std::uint32_t arg3,
                  std::uint32_t arg4) override;

  std::string problem() const override { return problem_; }

  static std::string programFolder();
  static constexpr const char* FileName = "libpacket.so";

private:
  using SendPacketFunction = int (*)(std::uint32_t, const std::uint8_t*, std::uint32_t,
                                     std::uint32_t);
  void load();

  std::string path_;
  std::string problem_;
  void* handle_ = nullptr;
  SendPacketFunction sendPacket_ = nullptr;
};

} // namespace vandrel
