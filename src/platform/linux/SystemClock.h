#pragma once
#include "platform/Platform.h"

namespace vandrel {

class SystemClock : public Clock {
public:
  std::int64_t nowMs() override;
  void sleepMs(std::int64_t ms) override;
  std::string longTimeText() override; // "HH:MM:SS", local time
};

} // namespace vandrel
