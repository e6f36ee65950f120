/*
 * Turns what the features report into words, a numbered list, one state per feature and the hunt's
 * counters. A report is put into words first, because those words also serve to recognise a
 * repeat; a repeat stops there, while a new record gets a serial, sets its feature's state, is
 * counted, joins the bounded list and goes to the listener last. The feature's enum value indexes
 * both the states and the last listed words. StuckWatch stands apart: it judges the positions
 * handed to it and reports nothing itself.
 */
#include "bot/Activity.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>

namespace vandrel {

namespace {

struct HappeningKind {
  FeatureMode mode;
  bool warning;
  bool repeating; // reported at every tick while it lasts
};

// One table decides both the state a record sets and whether it warns. The warnings here all set
// Stuck, which repeats relies on to tell that a warning episode is still going on.
HappeningKind KindOf(Happening what) {
  switch (what) {
  case Happening::ClientGone:
  case Happening::CharacterDead:
  case Happening::LoggedOut:
  case Happening::NotMoving:
  case Happening::BackpackFull:
  case Happening::ScriptStopped:
    return {FeatureMode::Stuck, true, false};
  case Happening::WaitLine:
    return {FeatureMode::Waiting, false, false};
  case Happening::Stranger:
  case Happening::GameMasterNear:
    return {FeatureMode::Acting, false, true};
  default:
    return {FeatureMode::Acting, false, false};
  }
}

std::string PlaceText(const std::optional<Place>& place) {
  // Lookup from here finds this overload first; the Place version joins through its argument's
  // namespace and wins as the exact match. Passing the optional itself would recurse without end.
  return place ? PlaceText(*place) : "an unknown place";
}

std::string LineText(const ActivityRecord& r) {
  return "line " + std::to_string(r.line) + " of " + std::to_string(r.lineCount);
}

std::string Squares(int distance) {
  return std::to_string(distance) + (distance == 1 ? " square away" : " squares away");
}

std::string WithReactions(std::string words, const std::string& reactions) {
  if (!reactions.empty()) words += ": " + reactions;
  return words;
}

std::string Quoted(const std::string& statusText) {
  return statusText.empty() ? std::string() : "; the client says \"" + statusText + "\"";
}

} // namespace

std::string PlaceText(const Place& place) {
  return std::to_string(place.x) + ", " + std::to_string(place.y) + ", " + std::to_string(place.z);
}

const char* FeatureName(Feature feature) {
  switch (feature) {
  case Feature::Client:
    return "Client";
  case Feature::Walker:
    return "Walker";
  case Feature::Attacker:
    return "Attacker";
  case Feature::Victim:
    return "Victim";
  case Feature::Looter:
    return "Looter";
  case Feature::Scripter:
    return "Scripter";
  case Feature::Protector:
    return "Protector";
  case Feature::Alarms:
    return "Alarms";
  }
  return "";
}

const char* ModeName(FeatureMode mode) {
  switch (mode) {
  case FeatureMode::Off:
    return "off";
  case FeatureMode::Acting:
    return "acting";
  case FeatureMode::Waiting:
    return "waiting";
  case FeatureMode::Stuck:
    return "stuck";
  }
  return "";
}

bool ActivityRecord::isWarning() const {
  return KindOf(what).warning;
}

// The words are more than display text: they become the state's detail and the key by which
// repeats compares reports. Since they hold the distance, a stranger who comes one square nearer
// is listed at once.
std::string Describe(const ActivityRecord& r) {
  switch (r.what) {
  case Happening::ClientChosen:
    return r.name.empty() ? "Client chosen" : "Client chosen: " + r.name;
  case Happening::ClientGone:
    return "The client has gone";
  case Happening::CharacterDead:
    return "The character is dead" + Quoted(r.text);
  case Happening::LoggedOut:
    return "The character is logged out";
  case Happening::WalkingTo:
    return "Walking to " + LineText(r) + ": " + PlaceText(r.place);
  case Happening::RouteAction:
    return "Carrying out " + LineText(r) + ": " + r.name;
  case Happening::PassedLabel:
    return "Passed the label " + r.name + " at " + LineText(r);
  case Happening::WaitLine:
    return "Waiting a minute at " + LineText(r);
  case Happening::RouteRestart:
    return "Restarting the route at " + LineText(r);
  case Happening::NotMoving:
    return "The walker has not moved for 20 s at " + PlaceText(r.place) + " (" + LineText(r) + ")" +
           Quoted(r.text);
  case Happening::Attacking:
    return "Attacking " + r.name;
  case Happening::VictimDied:
    return r.name + " died; opened the body at " + PlaceText(r.place);
  case Happening::VictimDiedNoBody:
    return r.name + " died; no body found at " + PlaceText(r.place);
  case Happening::VictimTooFar:
    return "Left " + r.name + ": " + Squares(r.distance);
  case Happening::VictimOtherFloor:
    return "Left " + r.name + ": it is on another floor";
  case Happening::Looted:
    return "Looted " + std::to_string(r.itemCount) + " x " + std::to_string(r.itemId) +
           " into the backpack";
  case Happening::BackpackFull:
    return "Backpack full: " + std::to_string(r.itemCount) + " x " + std::to_string(r.itemId) +
           " cannot be looted";
  case Happening::ScriptStopped:
    return "Script stopped: " + r.text;
  case Happening::Stranger:
    return WithReactions("Stranger " + r.name + " " + Squares(r.distance), r.text);
  case Happening::GameMasterNear:
    return WithReactions("Game master " + r.name + " " + Squares(r.distance), r.text);
  case Happening::AteFood:
    return "Ate food";
  case Happening::KeptAwake:
    return "Turned on the spot to stay awake";
  }
  return {};
}

std::uint64_t HuntCounters::itemsLooted() const {
  std::uint64_t total = 0;
  for (const auto& [id, count] : looted)
    total += count;
  return total;
}

std::string CountersText(const HuntCounters& c, std::int64_t nowMs) {
  const std::int64_t elapsed = std::max<std::int64_t>(0, nowMs - c.startMs);
  const std::int64_t seconds = elapsed / 1000;
  char time[32];
  std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  auto perHour = [elapsed](std::uint64_t n) {
    // No elapsed time would mean dividing by zero. Otherwise the rate is cut to a whole number: 5
    // kills in 720000 ms give 5 * 3600000 / 720000 = 25, and 5 in 754000 ms give 23.
    return elapsed <= 0 ? std::string("0")
                        : std::to_string(static_cast<std::uint64_t>(
                              static_cast<double>(n) * 3600000.0 / static_cast<double>(elapsed)));
  };
  const std::uint64_t items = c.itemsLooted();
  std::string text = "Time " + std::string(time) + "  Kills " + std::to_string(c.kills) + " (" +
                     perHour(static_cast<std::uint64_t>(c.kills)) + "/h)  Bodies " +
                     std::to_string(c.bodiesOpened) + "  Items " + std::to_string(items) + " (" +
                     perHour(items) + "/h)";
  const char* separator = ": ";
  for (const auto& [id, count] : c.looted) {
    text += separator + std::to_string(count) + " x " + std::to_string(id);
    separator = ", ";
  }
  return text;
}

bool StuckWatch::observe(std::int64_t nowMs, Place at) {
  // A first reading or a new place starts a fresh wait; only a change from an earlier place counts
  // as a move.
  if (!reference_ || !(reference_->first == at)) {
    moved_ = reference_.has_value();
    reference_ = {at, nowMs};
    stuck_ = false;
    return false;
  }
  moved_ = false;
  // Standing since 1000 ms, a tick at 20999 gives false, one at 21000 gives true, and later ones
  // give false again because stuck_ is set.
  if (stuck_ || nowMs - reference_->second < StuckAfterMs) return false;
  stuck_ = true;
  return true;
}

std::int64_t Activity::nowMs() const {
  return clock_.nowMs();
}

bool Activity::repeats(const ActivityRecord& r, const std::string& words) const {
  const std::size_t f = static_cast<std::size_t>(r.feature);
  // The same warning again is the same episode until the feature's state has moved on; a
  // script's new error is news, another stack that does not fit the full backpack is not.
  if (r.isWarning())
    return states_[f].mode == FeatureMode::Stuck && states_[f].reported == r.what &&
           (r.what != Happening::ScriptStopped || states_[f].detail == words);
  // The age runs from the last listed report, since a held-back one leaves last_ alone: the same
  // words each second are listed at 0 s, 10 s and 20 s.
  return KindOf(r.what).repeating && last_[f].words == words &&
         r.timeMs - last_[f].atMs < RepeatQuietMs;
}

void Activity::report(ActivityRecord record) {
  record.timeMs = clock_.nowMs();
  const std::string words = Describe(record);
  const std::size_t f = static_cast<std::size_t>(record.feature);
  if (repeats(record, words)) {
    // Keeps the state fresh while the happening lasts, though nothing is listed. Moving last_ on
    // here as well would keep the quiet time from running out.
    if (!record.isWarning()) states_[f].sinceMs = record.timeMs;
    return;
  }
  record.serial = ++serial_;
  record.timeText = clock_.longTimeText();
  // Remembering which happening set the state lets repeats hold back the same warning until
  // something else replaces the state.
  states_[f] = {KindOf(record.what).mode, words, record.timeMs, record.what};
  last_[f] = {words, record.timeMs};
  count(record);
  records_.push_back(record);
  while (records_.size() > Kept)
    records_.pop_front();
  // Comes last so that the listener finds the state, the counters and the list already up to date.
  if (listed) listed(records_.back());
}

// Runs for listed records only, so held-back repeats add nothing. Three deaths with a body and one
// without make kills 4 and bodiesOpened 3.
void Activity::count(const ActivityRecord& r) {
  switch (r.what) {
  case Happening::VictimDied:
    ++counters_.bodiesOpened;
    [[fallthrough]];
  case Happening::VictimDiedNoBody:
    ++counters_.kills;
    break;
  case Happening::Looted:
    counters_.looted[r.itemId] += r.itemCount;
    break;
  default:
    break;
  }
}

void Activity::setState(Feature feature, FeatureMode mode, std::string detail) {
  FeatureState& s = states_[static_cast<std::size_t>(feature)];
  // An unchanged state keeps its start time and the happening that set it, so callers can repeat
  // the call at each tick.
  if (s.mode == mode && s.detail == detail) return;
  s = {mode, std::move(detail), clock_.nowMs(), std::nullopt};
}

// Waiting takes the place of Stuck, which lets the same warning be listed again when it comes
// back.
void Activity::clearStuck(Feature feature, std::string detail) {
  if (state(feature).mode == FeatureMode::Stuck)
    setState(feature, FeatureMode::Waiting, std::move(detail));
}

// Serials start at 1, so 0 gives each record still kept; a caller more than 500 records behind
// misses the oldest ones.
std::vector<ActivityRecord> Activity::since(std::uint64_t serial) const {
  std::vector<ActivityRecord> out;
  for (const ActivityRecord& r : records_)
    if (r.serial > serial) out.push_back(r);
  return out;
}

void Activity::resetCounters() {
  counters_ = HuntCounters{};
  counters_.startMs = clock_.nowMs();
}

} // namespace vandrel
