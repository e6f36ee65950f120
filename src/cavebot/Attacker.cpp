#include "cavebot/Attacker.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Attacker::AtackerTimer() {}
void Attacker::Button4Click() {}
void Attacker::Button6Click() {}
void Attacker::sqmrangeChange() {}
void Attacker::Button2Click() {}

} // namespace vandrel
