#include "cavebot/WaypointList.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void WaypointList::Button3Click() {}
void WaypointList::Button5Click() {}
void WaypointList::Button27Click() {}
void WaypointList::Button8Click() {}
void WaypointList::Button9Click() {}
void WaypointList::Button10Click() {}
void WaypointList::Button11Click() {}
void WaypointList::Button12Click() {}
void WaypointList::Button13Click() {}
void WaypointList::Button14Click() {}
void WaypointList::Button17Click() {}
void WaypointList::Button18Click() {}
void WaypointList::Button19Click() {}
void WaypointList::Button20Click() {}

} // namespace vandrel
