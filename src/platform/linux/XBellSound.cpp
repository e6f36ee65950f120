/*
 * Rings the X bell and flushes, so the request leaves at once.
 */
#include "platform/linux/XBellSound.h"

namespace vandrel {

void XBellSound::playAsync(const std::string& /*fileName*/) {
  if (!x_.connected()) return;
  XBell(x_.display(), 0);
  XFlush(x_.display());
}

} // namespace vandrel
