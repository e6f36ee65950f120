#pragma once
// Waits for the end-to-end tests that run the real window: the Qt event loop keeps running,
// so the window's timers tick and its handlers run meanwhile.
#include <QTest>

#include <chrono>
#include <functional>

namespace vandrel::e2e {

inline bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QTest::qWait(50);
  }
  return true;
}

} // namespace vandrel::e2e
