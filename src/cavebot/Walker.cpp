#include "cavebot/Walker.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Walker::walkerTimer() {}

} // namespace vandrel
