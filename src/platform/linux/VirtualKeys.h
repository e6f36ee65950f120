#pragma once
// Windows virtual-key codes and X keysyms, both ways. Free of X headers so the window layer can
// map the keysyms of its key events to the codes the hotkeys store.
#include <cstdint>
#include <vector>

namespace vandrel {

// The keysym a key message for this code is played with; 0 when the code has no key here.
std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey);

// The code Windows reports in its key messages for the key with this keysym (the generic code:
// Shift_L gives VK_SHIFT); 0 when unknown. Letters are matched in either case.
std::uint8_t virtualKeyForKeysym(std::uint32_t keysym);

// Every code that counts as down while a key with this keysym is down: the generic and the
// side-specific one (Shift_L gives VK_SHIFT and VK_LSHIFT).
std::vector<std::uint8_t> virtualKeysForKeysym(std::uint32_t keysym);

// Mouse buttons have virtual keys too (VK_LBUTTON and so on): X button number, 0 when none.
int pointerButtonForVirtualKey(std::uint8_t virtualKey);
std::uint8_t virtualKeyForPointerButton(int button);

} // namespace vandrel
