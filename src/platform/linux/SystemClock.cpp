/*
 * Supplies elapsed milliseconds, sleeping and the time of day as text. nowMs reads the steady
 * clock, so setting the system time does not make it jump; its values only make sense as
 * differences.
 */
#include "platform/linux/SystemClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace vandrel {

std::int64_t SystemClock::nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemClock::sleepMs(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string SystemClock::longTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  const std::size_t length = std::strftime(text, sizeof(text), "%H:%M:%S", &local);
  return std::string(text, length);
}

} // namespace vandrel
