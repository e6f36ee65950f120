#include "core/StatusInformer.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void StatusInformer::informatorTimer() {}

} // namespace vandrel
