#pragma once
// What the bot is doing: small records that the features report, kept in a bounded list, one
// state per feature, the hunt's counters and the warnings. Plain C++ for every window.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vandrel {

class Clock;

enum class Feature { Client, Walker, Attacker, Victim, Looter, Scripter, Protector, Alarms };
inline constexpr std::array<Feature, 8> AllFeatures{
    Feature::Client, Feature::Walker,   Feature::Attacker,  Feature::Victim,
    Feature::Looter, Feature::Scripter, Feature::Protector, Feature::Alarms};
const char* FeatureName(Feature feature);

enum class Happening {
  ClientChosen,
  ClientGone,
  CharacterDead,
  LoggedOut,
  WalkingTo,
  RouteAction, // ladder, steps, use beside, rope: `name` holds the route line
  PassedLabel,
  WaitLine,
  RouteRestart,
  NotMoving,
  Attacking,
  VictimDied,       // and its body opened
  VictimDiedNoBody, // no body found where it died
  VictimTooFar,
  VictimOtherFloor,
  Looted,
  BackpackFull,
  ScriptStopped,
  Stranger,
  GameMasterNear,
  AteFood,
  KeptAwake,
};

struct Place {
  std::int64_t x = 0, y = 0, z = 0;
  bool operator==(const Place&) const = default;
};
// "32006, 32004, 7"
std::string PlaceText(const Place& place);

struct ActivityRecord {
  Feature feature = Feature::Client;
  Happening what = Happening::ClientChosen;
  std::optional<Place> place{};
  std::string name{}; // creature, label or route line
  std::uint32_t creatureId = 0;
  std::uint32_t itemId = 0;
  std::uint32_t itemCount = 0;
  int line = 0, lineCount = 0; // route line, 1-based
  int distance = 0;            // squares
  std::string text{};          // the client's status text, an error, the reactions

  // Filled in by Activity::report.
  std::uint64_t serial = 0;
  std::int64_t timeMs = 0;
  std::string timeText{};

  bool isWarning() const;
};

// The record in plain words, e.g. "Looted 3 x 3976 into the backpack".
std::string Describe(const ActivityRecord& record);

enum class FeatureMode { Off, Acting, Waiting, Stuck };
const char* ModeName(FeatureMode mode);

struct FeatureState {
  FeatureMode mode = FeatureMode::Waiting;
  std::string detail;
  std::int64_t sinceMs = 0;
  std::optional<Happening> reported; // what set it, when a record did
};

struct HuntCounters {
  std::int64_t startMs = 0;
  int kills = 0;
  int bodiesOpened = 0;
  std::map<std::uint32_t, std::uint64_t> looted; // item id -> count

  std::uint64_t itemsLooted() const;
};

// "Time 0:12:34  Kills 5 (25/h)  Bodies 5  Items 12 (60/h): 9 x 3976, 3 x 2148"
std::string CountersText(const HuntCounters& counters, std::int64_t nowMs);

// The walker's "not moved" rule: a position that stays the same for StuckAfterMs of watched
// walker ticks. Ticks where the walker has a reason to stand (a victim held, a wait line) reset
// the watch.
class StuckWatch {
public:
  static constexpr std::int64_t StuckAfterMs = 20000;
  // True once, at the tick where the position has stood still for StuckAfterMs.
  bool observe(std::int64_t nowMs, Place at);
  void reset() { reference_.reset(), stuck_ = false; }
  bool stuck() const { return stuck_; }
  // False after reset, and while the position keeps changing.
  bool moved() const { return moved_; }

private:
  std::optional<std::pair<Place, std::int64_t>> reference_;
  bool stuck_ = false;
  bool moved_ = false;
};

class Activity {
public:
  static constexpr std::size_t Kept = 500;
  // A repeating report with the same words (a stranger seen every second) is listed again
  // only after this long.
  static constexpr std::int64_t RepeatQuietMs = 10000;

  explicit Activity(Clock& clock) : clock_(clock) {}
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

  // Lists the record (unless it repeats), sets its feature's state and counts it.
  void report(ActivityRecord record);
  // A feature's state without a list line; a stuck state is ended by this too.
  void setState(Feature feature, FeatureMode mode, std::string detail = {});
  // Ends a stuck state of the feature, leaving any other state alone.
  void clearStuck(Feature feature, std::string detail = {});

  const std::deque<ActivityRecord>& records() const { return records_; }
  std::vector<ActivityRecord> since(std::uint64_t serial) const;
  std::uint64_t lastSerial() const { return serial_; }
  const FeatureState& state(Feature feature) const {
    return states_[static_cast<std::size_t>(feature)];
  }
  const HuntCounters& counters() const { return counters_; }
  // Since START ALL, or since the client was chosen.
  void resetCounters();
  std::int64_t nowMs() const;

  // Each record as it is listed.
  std::function<void(const ActivityRecord&)> listed;
  StuckWatch walkerWatch;

private:
  bool repeats(const ActivityRecord& record, const std::string& words) const;
  void count(const ActivityRecord& record);

  Clock& clock_;
  std::deque<ActivityRecord> records_;
  std::uint64_t serial_ = 0;
  std::array<FeatureState, AllFeatures.size()> states_{};
  struct Last {
    std::string words;
    std::int64_t atMs = 0;
  };
  std::array<Last, AllFeatures.size()> last_{};
  HuntCounters counters_;
};

} // namespace vandrel
