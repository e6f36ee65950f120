#pragma once
// The Linux/X11 platform: one implementation of every interface, bundled for the bot.
//
//   vandrel::LinuxPlatform native(vandrel::makeQtAlertSound()); // or no argument: the X bell
//   vandrel::MainWindow window(native.platform());
#include "platform/Platform.h"

#include <memory>
#include <string>

namespace vandrel {

class LinuxPlatform {
public:
  // Without a sound the X bell rings for every alarm (programs built without Qt Multimedia).
  explicit LinuxPlatform(std::unique_ptr<Sound> sound = nullptr);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform();

  // Whether $DISPLAY could be opened; without it windows, input and key state do nothing.
  bool displayConnected() const;
  // Why libpacket.so was not loaded, empty when it was.
  std::string packetLibraryProblem() const;

private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

} // namespace vandrel
