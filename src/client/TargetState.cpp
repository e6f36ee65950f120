/*
 * Drops the victim from the bot's record and from the client together, so that neither still names
 * a creature the other has let go.
 */
#include "client/TargetState.h"

#include "client/ClientLink.h"
#include "client/ClientMemoryMap.h"

namespace vandrel {

void ClearTarget(TargetState& target, ClientLink& link) {
  target.TargetIndex = 0;
  target.TargetLastX = 0;
  target.TargetLastY = 0;
  target.TargetActive = false;
  target.TargetId = 0;
  link.WriteValue(ClientMemoryMap::TargetIdAddress, 0, 4);
}

} // namespace vandrel
