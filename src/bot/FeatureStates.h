#pragma once
// One state line per feature, from the feature's switches and what it last reported.
#include "bot/Activity.h"

#include <string>
#include <vector>

namespace vandrel {
class Bot;

struct StateLine {
  Feature feature;
  FeatureMode mode;
  std::string text; // "Walker: acting, Walking to line 4 of 10: 32012, 32006, 7"
};

// A one-off report ("Looted 3 x 3976") stands for the feature's state this long.
inline constexpr std::int64_t RecentReportMs = 5000;

// Client, walker, attacker, victim, looter, scripter and protector, in that order.
std::vector<StateLine> FeatureStateLines(const Bot& bot);

// What marks a warning in a list line and a stuck feature in a state line; the windows draw
// lines with these in the warning colour.
inline constexpr const char* WarningMark = "Warning: ";
inline constexpr const char* StuckMark = ": stuck";

// "12:34:56  Warning: Backpack full: 3 x 3976 cannot be looted"
std::string ActivityLine(const ActivityRecord& record);
// Lists the record in Bot::activityList, keeping the last Activity::Kept.
void ListActivity(Bot& bot, const ActivityRecord& record);
// The state lines and the counters, into their controls.
void ShowActivity(Bot& bot);

} // namespace vandrel
