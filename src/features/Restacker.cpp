#include "features/Restacker.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Restacker::restackerTimer() {}
void Restacker::RefillSlot(std::uint32_t, std::uint32_t) {}

} // namespace vandrel
