#include "cavebot/Looter.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Looter::TLooterTimer() {}
void Looter::Button7Click() {}
void Looter::Button21Click() {}

} // namespace vandrel
