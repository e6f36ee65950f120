#pragma once
// Follows the route in `way`: one entry per tick, walking position entries through the
// client's own walk-destination cells.
#include "bot/Activity.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vandrel {
class Bot;

class Walker {
public:
  static constexpr int WaitEntryIntervalMs = 60000;
  static constexpr int ActionPauseMs = 600;
  static constexpr std::size_t LabelMaxLength = 100;

  explicit Walker(Bot& bot) : bot_(bot) {}
  void walkerTimer();

private:
  void CarryOut(const std::string& entry);
  void UseRopeEntry(const std::string& entry);
  void WalkTo(const std::string& entry);
  // Selects the next row, or row 0 after the last.
  void AdvanceEntry();
  void PauseAndClearTarget();
  // The activity records: the not-moved watch, and a record of the current route line.
  void StandingForAReason();
  void WatchPosition();
  ActivityRecord RouteRecord(Happening what, std::string name = {}) const;

  // A rope entry whose spot id is not a number keeps the walker on it. Its error is reported
  // once; while that same line stays current the walker waits on it quietly, so the user is
  // not buried under a new box every second and can fix the route or switch the walker off.
  struct RouteLine {
    int row;
    std::string text;
    bool operator==(const RouteLine&) const = default;
  };
  std::optional<RouteLine> reportedRopeError_;
  // The position line last reported as walked to, so a walk is listed once, not every tick.
  std::optional<RouteLine> lastWalk_;

  Bot& bot_;
};

} // namespace vandrel
