/*
 * The constructor and reseedFromClock seed the same engine, which uniform then advances.
 */
#pragma once
#include "platform/Platform.h"

#include <random>

namespace vandrel {

class SystemRandom : public Random {
public:
  SystemRandom();
  int uniform(int n) override;
  void reseedFromClock() override;

private:
  std::mt19937 engine_;
};

} // namespace vandrel
