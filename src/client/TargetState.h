#pragma once
#include <cstdint>

namespace vandrel {

class ClientLink;

// The bot's own record of the victim the attacker chose.
struct TargetState {
  bool TargetActive = false;
  std::uint32_t TargetId = 0;
  std::int32_t TargetIndex = 0;
  std::int32_t TargetLastX = 0;
  std::int32_t TargetLastY = 0;
};

// The one way to drop the victim; also zeroes the client's attacked-creature cell.
void ClearTarget(TargetState& target, ClientLink& link);

} // namespace vandrel
