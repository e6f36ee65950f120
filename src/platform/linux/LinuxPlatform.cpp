/*
 * Builds the Linux services and hands them out as one Platform bundle of references. Parts owns
 * them all, so the bundle is valid only while the LinuxPlatform lives.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DlPacketLibrary.h"
#include "platform/linux/LinuxMemory.h"
#include "platform/linux/LinuxPrivilege.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/SystemRandom.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/X11KeyState.h"
#include "platform/linux/X11Windows.h"
#include "platform/linux/XBellSound.h"
#include "platform/linux/XConnection.h"

namespace vandrel {

// Members are built in the order declared and destroyed in reverse. The connection x must stay
// ahead of windows, input and sound, which use it, and platform must stay last because it binds
// *sound, which has to exist by then.
struct LinuxPlatform::Parts {
  explicit Parts(std::unique_ptr<Sound> chosenSound)
      : windows(x), input(x),
        sound(chosenSound ? std::move(chosenSound) : std::make_unique<XBellSound>(x)),
        platform{memory, windows, input, keys, packets, *sound, clock, random, privilege} {}

  XConnection x; // windows and input; the key state keeps a connection of its own
  LinuxProcessMemory memory;
  X11Windows windows;
  X11Input input;
  X11KeyState keys;
  DlPacketLibrary packets;
  // A null choice from the caller becomes an XBellSound on x, so the bundle's reference has an
  // object behind it.
  std::unique_ptr<Sound> sound;
  SystemClock clock;
  SystemRandom random;
  LinuxPrivilege privilege;
  Platform platform;
};

LinuxPlatform::LinuxPlatform(std::unique_ptr<Sound> sound)
    : parts_(std::make_unique<Parts>(std::move(sound))) {}

LinuxPlatform::~LinuxPlatform() = default;

Platform& LinuxPlatform::platform() {
  return parts_->platform;
}

bool LinuxPlatform::displayConnected() const {
  return parts_->x.connected();
}

std::string LinuxPlatform::packetLibraryProblem() const {
  return parts_->packets.problem();
}

} // namespace vandrel
