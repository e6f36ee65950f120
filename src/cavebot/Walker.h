#pragma once
// Follows the route in `way`: one entry per tick, walking position entries through the
// client's own walk-destination cells.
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

  // A rope entry whose spot id is not a number keeps the walker on it. Its error is reported
  // once; while that same line stays current the walker waits on it quietly, so the user is
  // not buried under a new box every second and can fix the route or switch the walker off.
  struct FailedRopeEntry {
    int row;
    std::string text;
    bool operator==(const FailedRopeEntry&) const = default;
  };
  std::optional<FailedRopeEntry> reportedRopeError_;

  Bot& bot_;
};

} // namespace vandrel
