#include "features/Protector.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Protector::Button1Click() {}
void Protector::Button22Click() {}
void Protector::whitelScan() {}

} // namespace vandrel
