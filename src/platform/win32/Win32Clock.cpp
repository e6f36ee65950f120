/*
 * Takes time from the milliseconds since system start, which suit differences but not dates, and
 * formats local time for display. Random numbers come from an engine seeded on construction and
 * again on request.
 */
#include "platform/win32/Win32Clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace vandrel {

std::int64_t Win32Clock::nowMs() {
  return static_cast<std::int64_t>(GetTickCount64());
}

void Win32Clock::sleepMs(std::int64_t ms) {
  // Sleep takes 32 bits and treats 0xFFFFFFFF as forever; sleep long pauses in pieces.
  constexpr std::int64_t Piece = 0x7FFFFFFF;
  if (ms <= 0) {
    return;
  }
  while (ms > 0) {
    // 3000000000 ms becomes one sleep of 2147483647 and one of 852516353.
    const std::int64_t piece = std::min(ms, Piece);
    Sleep(static_cast<DWORD>(piece));
    ms -= piece;
  }
}

std::string Win32Clock::longTimeText() {
  char text[64] = {};
  const int length =
      GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, static_cast<int>(sizeof text));
  // The returned length includes the terminator: "14:05:09" gives 9. On failure it is 0 and the
  // text is built by hand.
  if (length > 1) {
    return std::string(text, static_cast<std::size_t>(length - 1)); // less the terminator
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  return text;
}

Win32Random::Win32Random() {
  reseedFromClock();
}

int Win32Random::uniform(int n) {
  if (n <= 0) {
    return 0;
  }
  // Both bounds are inclusive, so n = 6 yields 0 to 5.
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

void Win32Random::reseedFromClock() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  const auto ticks = static_cast<std::uint64_t>(counter.QuadPart) ^ GetTickCount64();
  std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                     static_cast<std::uint32_t>(GetCurrentProcessId())};
  engine_.seed(seed);
}

} // namespace vandrel
