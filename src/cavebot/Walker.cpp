#include "cavebot/Walker.h"

#include "client/ClientMemoryMap.h"
#include "core/Bot.h"
#include "core/Convert.h"
#include "core/Errors.h"

namespace vandrel {
namespace M = ClientMemoryMap;

namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Characters from..from+length-1 (1-based), fewer when the text is shorter.
std::string Characters(const std::string& text, std::size_t from, std::size_t length) {
  if (text.size() < from) return {};
  return text.substr(from - 1, length);
}

} // namespace

void Walker::walkerTimer() {
  bot_.input.UpdateGameViewCentre();
  if (!bot_.controls.CheckBox2.get() || bot_.way.empty()) {
    reportedRopeError_.reset();
    return;
  }
  if (bot_.target.TargetActive) return;

  if (bot_.way.selected() < 0) bot_.way.select(0);
  // The wrap comes before the line is read: the last line of the route is never carried out.
  if (bot_.way.selected() == bot_.way.count() - 1) bot_.way.select(0);

  const std::string entry = bot_.way.at(bot_.way.selected());
  if (reportedRopeError_ && !(*reportedRopeError_ == FailedRopeEntry{bot_.way.selected(), entry}))
    reportedRopeError_.reset();
  CarryOut(entry);
}

void Walker::CarryOut(const std::string& e) {
  // Case-sensitive "contains" tests; the first that holds decides.
  if (Contains(e, "[")) return AdvanceEntry();
  if (Contains(e, "rope")) return UseRopeEntry(e);
  if (Contains(e, ":")) {
    bot_.CurrentLabel = Characters(e, 2, LabelMaxLength);
    return AdvanceEntry();
  }

  struct Action {
    const char* keyword;
    void (*run)(ClientInput&);
  };
  static constexpr Action actions[] = {
      {"ladder", [](ClientInput& in) { in.RightClickCentre(); }},
      {"uu", [](ClientInput& in) { in.StepNorth(); }},
      {"dd", [](ClientInput& in) { in.StepSouth(); }},
      {"ll", [](ClientInput& in) { in.StepWest(); }},
      {"rr", [](ClientInput& in) { in.StepEast(); }},
      {"use_up", [](ClientInput& in) { in.RightClickBeside("up"); }},
      {"use_down", [](ClientInput& in) { in.RightClickBeside("down"); }},
      {"use_left", [](ClientInput& in) { in.RightClickBeside("left"); }},
      {"use_right", [](ClientInput& in) { in.RightClickBeside("right"); }},
  };
  for (const Action& action : actions) {
    if (!Contains(e, action.keyword)) continue;
    action.run(bot_.input);
    AdvanceEntry();
    PauseAndClearTarget();
    return;
  }

  if (Contains(e, "wait")) {
    bot_.timers.walker.setInterval(WaitEntryIntervalMs);
    return AdvanceEntry();
  }
  if (Contains(e, "restart")) return bot_.way.select(0);
  WalkTo(e);
}

void Walker::UseRopeEntry(const std::string& e) {
  // The spot id always starts at the fifth character, wherever "rope" stands in the line.
  std::int32_t spotId = 0;
  try {
    spotId = StrToInt(Characters(e, 5, 5));
  } catch (const ConversionError&) {
    const FailedRopeEntry failed{bot_.way.selected(), e};
    if (reportedRopeError_ == failed) return;
    reportedRopeError_ = failed;
    throw;
  }
  bot_.actions.UseRope(static_cast<std::uint32_t>(spotId));
  AdvanceEntry();
  PauseAndClearTarget();
}

void Walker::WalkTo(const std::string& e) {
  if (Contains(bot_.link.ReadText(M::StatusTextAddress), "First")) {
    bot_.input.StepWest();
    bot_.input.StepEast();
    bot_.input.StepWest();
  }
  // Only X and Y are read: the walker walks on the player's current floor.
  const std::uint32_t x = HexToIntDef(Characters(e, 1, 6), 0);
  const std::uint32_t y = HexToIntDef(Characters(e, 7, 6), 0);
  bot_.link.WriteValue(M::CreatureRecordAddress(bot_.link.SelfIndex) + M::CreatureWalkingOffset, 1,
                       1);
  bot_.link.WriteValue(M::GoToXAddress, x, 4);
  bot_.link.WriteValue(M::GoToYAddress, y, 4);
  bot_.link.WriteValue(M::GoToZAddress, bot_.game.ReadPlayerZ() & 0xFF, 1);
  if (bot_.game.ReadPlayerX() == x && bot_.game.ReadPlayerY() == y) AdvanceEntry();
}

void Walker::AdvanceEntry() {
  const int row = bot_.way.selected();
  bot_.way.select(row >= bot_.way.count() - 1 ? 0 : row + 1);
}

void Walker::PauseAndClearTarget() {
  bot_.platform.clock.sleepMs(ActionPauseMs);
  bot_.ClearTarget();
}

} // namespace vandrel
