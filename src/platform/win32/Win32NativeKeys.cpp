#include "platform/NativeKeys.h"

namespace vandrel::platform {

std::uint8_t virtualKeyForNativeKey(std::uint32_t nativeKey) {
  // The key messages carry the virtual key itself.
  return nativeKey <= 0xFF ? static_cast<std::uint8_t>(nativeKey) : 0;
}

} // namespace vandrel::platform
