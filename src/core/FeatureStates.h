#pragma once
// One state line per feature, from the feature's switches and what it last reported.
#include "core/Activity.h"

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

} // namespace vandrel
