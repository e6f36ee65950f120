/*
 * Works out a state line for each shown feature and brings the bot's controls and activity list up
 * to date. Switches, timers and the held target are mostly looked at first, and the last reported
 * state fills in where they leave the question open, so a feature that is off seldom shows an old
 * report. StateRules only reads the Bot; ListActivity and ShowActivity write to it.
 */
#include "bot/FeatureStates.h"

#include "bot/Bot.h"

namespace vandrel {

namespace {

struct Shown {
  FeatureMode mode;
  std::string detail;
};

class StateRules {
public:
  // One clock reading serves all the features, so they are judged at the same moment.
  explicit StateRules(const Bot& bot) : bot_(bot), now_(bot.activity.nowMs()) {}

  Shown of(Feature feature) const {
    const Controls& c = bot_.controls;
    const TaskTimers& t = bot_.timers;
    const bool held = bot_.target.TargetActive;
    switch (feature) {
    case Feature::Client:
      if (bot_.link.ClientWindowHandle == NoClient) return {FeatureMode::Off, "no client chosen"};
      return reported(feature, "waiting for the first status reading");
    case Feature::Walker:
      // The switch and the timer must both be on, since StopAll turns off the timer and leaves the
      // switch as it was.
      if (!c.CheckBox2.get() || !t.walker.enabled()) return off();
      if (bot_.way.empty()) return {FeatureMode::Waiting, "the route is empty"};
      // Goes before the stored report, so even a walker marked stuck shows as waiting while a
      // victim is held.
      if (held) return {FeatureMode::Waiting, "standing while a victim is held"};
      return reported(feature, "starting the route");
    case Feature::Attacker:
      if (!c.CheckBox3.get() || !t.Atacker.enabled()) return off();
      if (held) return reported(feature, "attacking");
      return {FeatureMode::Waiting, "no listed monster in range"};
    case Feature::Victim:
      if (held) return {FeatureMode::Acting, "keeping the attack on the victim"};
      // It only looks after the attacker's victims: off with the attacker, once it is idle.
      if (!c.CheckBox3.get()) {
        // Waiting here means nothing fresh is left to show: a victim's death stays on the line for
        // RecentReportMs after the switch goes off, then the line turns to off.
        Shown shown = recent(feature, "");
        return shown.mode == FeatureMode::Waiting ? off() : shown;
      }
      return recent(feature, "no victim");
    case Feature::Looter:
      if (!c.CheckBox4.get()) return off();
      return recent(feature, "nothing to loot");
    case Feature::Scripter:
      // A compiler message switches the script off: its reason stays on show.
      if (stuck(feature)) return reported(feature, "");
      if (!c.CheckBox5.get() || !t.Scripter.enabled()) return off();
      return reported(feature, "about to run the script");
    case Feature::Protector:
      if (!c.CheckBox16.get()) return off();
      return recent(feature, "no stranger near");
    // Answered here, but FeatureStateLines leaves Alarms out and ShowActivity has no text field
    // for it.
    case Feature::Alarms:
      return recent(feature, "nothing to report");
    }
    return off();
  }

private:
  static Shown off() { return {FeatureMode::Off, ""}; }
  bool stuck(Feature f) const { return bot_.activity.state(f).mode == FeatureMode::Stuck; }
  Shown reported(Feature f, const char* none) const {
    const FeatureState& s = bot_.activity.state(f);
    // A state without words yet gets the caller's; a stuck one passes even without detail.
    if (s.detail.empty() && s.mode != FeatureMode::Stuck) return {FeatureMode::Waiting, none};
    return {s.mode, s.detail};
  }
  // A warning stays until the feature clears it; anything else only while it is fresh.
  Shown recent(Feature f, const char* idle) const {
    const FeatureState& s = bot_.activity.state(f);
    if (s.mode == FeatureMode::Stuck) return {s.mode, s.detail};
    // Activity moves sinceMs on for a held-back repeat too, so a stranger who stays in sight does
    // not drop off the line.
    if (!s.detail.empty() && s.mode == FeatureMode::Acting && now_ - s.sinceMs < RecentReportMs)
      return {s.mode, s.detail};
    return {FeatureMode::Waiting, idle};
  }

  const Bot& bot_;
  std::int64_t now_;
};

} // namespace

std::vector<StateLine> FeatureStateLines(const Bot& bot) {
  const StateRules rules(bot);
  std::vector<StateLine> lines;
  for (Feature f : {Feature::Client, Feature::Walker, Feature::Attacker, Feature::Victim,
                    Feature::Looter, Feature::Scripter, Feature::Protector}) {
    const Shown shown = rules.of(f);
    std::string text = std::string(FeatureName(f)) + ": " + ModeName(shown.mode);
    // Gives "Walker: waiting, the route is empty", or just "Walker: off" when there is no detail.
    if (!shown.detail.empty()) text += ", " + shown.detail;
    lines.push_back({f, shown.mode, std::move(text)});
  }
  return lines;
}

std::string ActivityLine(const ActivityRecord& record) {
  return record.timeText + "  " + (record.isWarning() ? WarningMark : "") + Describe(record);
}

void ListActivity(Bot& bot, const ActivityRecord& record) {
  LineList& lines = bot.activityList;
  if (lines.count() < static_cast<int>(Activity::Kept)) return lines.append(ActivityLine(record));
  // A full list keeps its newest 499 lines and gets the new one as the 500th. The count checked
  // above ensures that stepping back 499 from the end stays inside the list.
  std::vector<std::string> kept(lines.lines().end() - (Activity::Kept - 1), lines.lines().end());
  kept.push_back(ActivityLine(record));
  lines.setLines(kept);
}

void ShowActivity(Bot& bot) {
  static constexpr std::pair<Feature, TextField Controls::*> shown[] = {
      {Feature::Client, &Controls::StateClient},      {Feature::Walker, &Controls::StateWalker},
      {Feature::Attacker, &Controls::StateAttacker},  {Feature::Victim, &Controls::StateVictim},
      {Feature::Looter, &Controls::StateLooter},      {Feature::Scripter, &Controls::StateScripter},
      {Feature::Protector, &Controls::StateProtector}};
  for (const StateLine& line : FeatureStateLines(bot))
    for (const auto& [feature, field] : shown)
      if (feature == line.feature) bot.controls.*field = line.text;
  // Reads the clock anew, so the time and the hourly rates move on at each call even without a new
  // record.
  bot.controls.HuntCounters = CountersText(bot.activity.counters(), bot.activity.nowMs());
}

} // namespace vandrel
