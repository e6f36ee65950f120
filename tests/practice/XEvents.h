#pragma once
// Synthetic X events for the layout test, kept apart because Xlib's macros clash with gtest.
#include <cstdint>
#include <optional>
#include <utility>

namespace vandrel::practice::testing {

// Outer size of the window (no window manager: the window itself).
std::optional<std::pair<int, int>> WindowSize(std::uint32_t window);
bool SendRightClick(std::uint32_t window, int x, int y);
bool SendArrowDown(std::uint32_t window);

} // namespace vandrel::practice::testing
