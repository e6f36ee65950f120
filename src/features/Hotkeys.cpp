#include "features/Hotkeys.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Hotkeys::hotkey1KeyDown(std::uint8_t) {}
void Hotkeys::hotkey1KeyUp(std::uint8_t) {}
void Hotkeys::Button25Click() {}
void Hotkeys::Button26Click() {}
void Hotkeys::Timer3Timer() {}

} // namespace vandrel
