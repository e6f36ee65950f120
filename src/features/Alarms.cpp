#include "features/Alarms.h"

#include "core/Bot.h"

namespace vandrel {

// Not built yet: the owner of this feature replaces these bodies.
void Alarms::GMalarmTimer() {}
void Alarms::CheckBox10Click() {}
void Alarms::Timer1Timer() {}
void Alarms::Timer2Timer() {}

} // namespace vandrel
