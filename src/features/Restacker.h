/*
 * Keeps chosen equipment slots filled from the character's own containers, driven by a timer.
 */
#pragma once
#include <cstdint>

namespace vandrel {
class Bot;

class Restacker {
public:
  explicit Restacker(Bot& bot) : bot_(bot) {}
  void restackerTimer();
  void RefillSlot(std::uint32_t itemId, std::uint32_t slotNumber);

private:
  Bot& bot_;
};

} // namespace vandrel
