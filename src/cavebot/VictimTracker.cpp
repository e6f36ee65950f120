#include "cavebot/VictimTracker.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void VictimTracker::followerTimer() {}

} // namespace vandrel
