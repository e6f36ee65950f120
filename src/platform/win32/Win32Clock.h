/*
 * Clock and random numbers on the Windows API; the generator seeds itself when constructed, so it
 * can be drawn from straight away.
 */
#pragma once
#include "platform/Platform.h"

#include <random>

namespace vandrel {

class Win32Clock final : public Clock {
public:
  std::int64_t nowMs() override;
  void sleepMs(std::int64_t ms) override;
  std::string longTimeText() override; // in the user's long time format
};

class Win32Random final : public Random {
public:
  Win32Random();
  int uniform(int n) override;
  void reseedFromClock() override;

private:
  std::mt19937 engine_;
};

} // namespace vandrel
