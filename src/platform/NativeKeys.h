#pragma once
// The Windows virtual-key code of the key a toolkit's key event names in the system's own
// terms, so that a captured hotkey is the physical key whatever the keyboard layout types.
// Each backend implements it; it needs no connection to the display.
#include <cstdint>

namespace vandrel::platform {

// Under X `nativeKey` is the keysym, under Windows the virtual key; 0 when it names no key the
// hotkeys know (the caller then maps the toolkit's own key code).
std::uint8_t virtualKeyForNativeKey(std::uint32_t nativeKey);

} // namespace vandrel::platform
