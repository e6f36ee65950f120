/*
 * Draws integers from one engine seeded with the clock's tick count.
 */
#include "platform/linux/SystemRandom.h"

#include <chrono>

namespace vandrel {

SystemRandom::SystemRandom() {
  reseedFromClock();
}

// The result lies in 0 to n - 1; an n of zero or less gives 0 without advancing the engine.
int SystemRandom::uniform(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

void SystemRandom::reseedFromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
  engine_.seed(seed);
}

} // namespace vandrel
