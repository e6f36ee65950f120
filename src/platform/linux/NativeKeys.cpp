/*
 * Takes the native key as an X keysym and looks up its virtual key.
 */
#include "platform/NativeKeys.h"

#include "platform/linux/VirtualKeys.h"

namespace vandrel::platform {

std::uint8_t virtualKeyForNativeKey(std::uint32_t nativeKey) {
  return virtualKeyForKeysym(nativeKey);
}

} // namespace vandrel::platform
