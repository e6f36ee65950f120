/*
 * Carries out one route line per tick, the one selected in bot_.way. walkerTimer stands still when
 * it is switched off, the route is empty or a victim is active; otherwise it watches for a player
 * who is not moving and hands the line to CarryOut. That method decides by the words the line
 * contains and treats what is left as a position for WalkTo. A position line stays selected until
 * the player stands on it, while the other kinds move the selection in the tick that carries them
 * out.
 */
#include "cavebot/Walker.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "bot/Errors.h"
#include "client/ClientMemoryMap.h"

namespace vandrel {
namespace M = ClientMemoryMap;

namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Characters from..from+length-1 (1-based), fewer when the text is shorter.
std::string Characters(const std::string& text, std::size_t from, std::size_t length) {
  // Without this test substr would throw for a start beyond the end. From must be at least 1;
  // "abc" from 2 with length 5 gives "bc".
  if (text.size() < from) return {};
  return text.substr(from - 1, length);
}

} // namespace

void Walker::walkerTimer() {
  bot_.input.UpdateGameViewCentre();
  if (!bot_.controls.CheckBox2.get() || bot_.way.empty()) {
    // Forgotten here, so a bad rope line is reported again once the walker is switched back on.
    reportedRopeError_.reset();
    StandingForAReason();
    return;
  }
  if (bot_.target.TargetActive) return StandingForAReason();

  if (bot_.way.selected() < 0) bot_.way.select(0);
  // The wrap comes before the line is read: the last line of the route is never carried out.
  if (bot_.way.selected() == bot_.way.count() - 1) bot_.way.select(0);

  // A copy, so the text stays valid even if the route changes while the line is carried out.
  const std::string entry = bot_.way.at(bot_.way.selected());
  // Both row and text must match: editing the bad line or selecting another makes the next failure
  // count as new.
  if (reportedRopeError_ && !(*reportedRopeError_ == RouteLine{bot_.way.selected(), entry}))
    reportedRopeError_.reset();
  WatchPosition();
  CarryOut(entry);
}

// Standing is expected here, so the time must not count towards the not-moved watch. Forgetting
// lastWalk_ has the walk listed afresh when it resumes.
void Walker::StandingForAReason() {
  bot_.activity.walkerWatch.reset();
  lastWalk_.reset();
}

void Walker::WatchPosition() {
  Activity& activity = bot_.activity;
  const Place at{bot_.game.ReadPlayerX(), bot_.game.ReadPlayerY(), bot_.game.ReadPlayerZ()};
  if (activity.walkerWatch.observe(activity.nowMs(), at)) {
    ActivityRecord r = RouteRecord(Happening::NotMoving);
    r.place = at;
    r.text = bot_.link.ReadText(M::StatusTextAddress);
    activity.report(r);
  } else if (activity.walkerWatch.moved() &&
             activity.state(Feature::Walker).mode == FeatureMode::Stuck) {
    activity.clearStuck(Feature::Walker, "moving again");
    // Lets WalkTo report its line again, so the feature's state shows the walk once more after
    // having been stuck.
    lastWalk_.reset();
  }
}

ActivityRecord Walker::RouteRecord(Happening what, std::string name) const {
  ActivityRecord r{.feature = Feature::Walker, .what = what, .name = std::move(name)};
  r.line = bot_.way.selected() + 1;
  r.lineCount = bot_.way.count();
  return r;
}

void Walker::CarryOut(const std::string& e) {
  // Case-sensitive "contains" tests; the first that holds decides.
  if (Contains(e, "[")) return AdvanceEntry();
  if (Contains(e, "rope")) return UseRopeEntry(e);
  if (Contains(e, ":")) {
    // Starts at the second character, so ":cave" gives the label "cave".
    bot_.CurrentLabel = Characters(e, 2, LabelMaxLength);
    bot_.activity.report(RouteRecord(Happening::PassedLabel, bot_.CurrentLabel));
    return AdvanceEntry();
  }

  struct Action {
    const char* keyword;
    void (*run)(ClientInput&);
  };
  // Order matters: "ladder" contains "dd", so it has to come before the step south. The keywords
  // are lower case, so a position in upper-case hex digits matches none of them.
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
    // Reported before AdvanceEntry, since RouteRecord takes the line number from the current
    // selection.
    bot_.activity.report(RouteRecord(Happening::RouteAction, e));
    action.run(bot_.input);
    AdvanceEntry();
    PauseAndClearTarget();
    return;
  }

  if (Contains(e, "wait")) {
    // The player stands for the whole wait: the not-moved watch starts again after it.
    bot_.activity.walkerWatch.reset();
    bot_.activity.report(RouteRecord(Happening::WaitLine));
    // The wait is made by stretching the walker's own timer period to 60 seconds, not by sleeping,
    // so this tick returns at once.
    bot_.timers.walker.setInterval(WaitEntryIntervalMs);
    return AdvanceEntry();
  }
  if (Contains(e, "restart")) {
    bot_.activity.report(RouteRecord(Happening::RouteRestart));
    return bot_.way.select(0);
  }
  WalkTo(e);
}

void Walker::UseRopeEntry(const std::string& e) {
  // The spot id always starts at the fifth character, wherever "rope" stands in the line.
  std::int32_t spotId = 0;
  try {
    // Reads at most five characters: "rope12345" gives 12345.
    spotId = StrToInt(Characters(e, 5, 5));
  } catch (const ConversionError&) {
    const RouteLine failed{bot_.way.selected(), e};
    if (reportedRopeError_ == failed) return;
    // Stored before the error goes on, so the next tick on this line returns quietly. The
    // selection is not advanced on either path.
    reportedRopeError_ = failed;
    throw;
  }
  bot_.activity.report(RouteRecord(Happening::RouteAction, e));
  bot_.actions.UseRope(static_cast<std::uint32_t>(spotId));
  AdvanceEntry();
  PauseAndClearTarget();
}

// Takes two six-digit hex numbers: "007D0C007D06" gives x 32012 and y 32006. The destination is
// written again on every tick until the player arrives, but the walk is reported only when the row
// or its text differs from the last one.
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
  // Cut to one byte, so the reported place agrees with the single byte written to the client.
  const std::uint32_t z = bot_.game.ReadPlayerZ() & 0xFF;
  bot_.link.WriteValue(M::GoToZAddress, z, 1);
  const RouteLine walk{bot_.way.selected(), e};
  if (lastWalk_ != walk) {
    lastWalk_ = walk;
    ActivityRecord r = RouteRecord(Happening::WalkingTo);
    r.place = Place{x, y, z};
    bot_.activity.report(r);
  }
  // The floor is not compared. A player already on the square moves the route on in this same
  // tick.
  if (bot_.game.ReadPlayerX() == x && bot_.game.ReadPlayerY() == y) AdvanceEntry();
}

// In a route of 10 lines row 8 leads to 9 and row 9 to 0; with nothing selected, -1 leads to 0.
void Walker::AdvanceEntry() {
  const int row = bot_.way.selected();
  bot_.way.select(row >= bot_.way.count() - 1 ? 0 : row + 1);
}

void Walker::PauseAndClearTarget() {
  // Blocks for 600 ms after the action, before the target is cleared and the next line can run.
  bot_.platform.clock.sleepMs(ActionPauseMs);
  bot_.ClearTarget();
}

} // namespace vandrel
