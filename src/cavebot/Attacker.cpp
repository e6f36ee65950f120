/*
 * Picks a creature from the client's records and starts the attack on it. Each tick draws a new
 * interval, leaves early when an attack or a victim exists or the switch is off, and otherwise
 * takes the first record that passes Qualifies. The choice is stored in bot_.target, which
 * VictimTracker then looks after and which keeps Walker standing while it is active.
 */
#include "cavebot/Attacker.h"

#include "bot/Bot.h"
#include "client/ClientMemoryMap.h"

#include <algorithm>

namespace vandrel {
namespace M = ClientMemoryMap;

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// |a - b| of two unsigned client values, without wrapping.
std::int64_t Distance(std::uint32_t a, std::uint32_t b) {
  // Widened to signed 64 bits first: 5 and 7 give -2 and then 2, where unsigned subtraction would
  // give 4294967294.
  const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
  return d < 0 ? -d : d;
}

} // namespace

bool Attacker::SameMonsterName(const std::string& a, const std::string& b) {
  // The four-iterator form also compares lengths, so "Rat" does not match "Rat King" and the
  // shorter name is not read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool Attacker::IsListed(const std::string& name) const {
  const auto& lines = bot_.monlist.lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return SameMonsterName(line, name); });
}

bool Attacker::Qualifies(int i) {
  // Ordered so that an unlisted creature costs a single read.
  if (!IsListed(bot_.game.ReadCreatureName(i))) return false;
  if (bot_.game.ReadCreatureHealth(i) == 0) return false;
  if (bot_.game.ReadCreatureZ(i) != bot_.game.ReadPlayerZ()) return false;
  if (bot_.game.ReadCreatureVisible(i) != 1) return false;
  // The range is exclusive and applies to each axis alone: with 5, an offset of 4 passes and 5
  // fails, and 0 lets nothing through.
  const std::int64_t range = bot_.controls.sqmrange.get();
  if (Distance(bot_.game.ReadCreatureX(i), bot_.game.ReadPlayerX()) >= range) return false;
  if (Distance(bot_.game.ReadCreatureY(i), bot_.game.ReadPlayerY()) >= range) return false;
  return true;
}

void Attacker::AtackerTimer() {
  bot_.timers.Atacker.setInterval(1000 + bot_.platform.random.uniform(2000));
  if (bot_.game.ReadTargetId() != 0) return; // attacking already, by the bot or by hand
  // A chosen victim stays chosen even while the client shows no attack; VictimTracker renews that
  // attack.
  if (bot_.target.TargetActive) return;
  if (!bot_.controls.CheckBox3.get()) return;

  for (int i = 0; i <= M::CreatureScanLast; ++i) {
    if (!Qualifies(i)) continue;
    bot_.target.TargetActive = true;
    bot_.target.TargetIndex = i;
    bot_.target.TargetId = bot_.game.ReadCreatureId(i);
    bot_.actions.AttackCreature(bot_.target.TargetId);
    bot_.activity.report({.feature = Feature::Attacker,
                          .what = Happening::Attacking,
                          .place = Place{bot_.game.ReadCreatureX(i), bot_.game.ReadCreatureY(i),
                                         bot_.game.ReadCreatureZ(i)},
                          .name = bot_.game.ReadCreatureName(i),
                          .creatureId = bot_.target.TargetId});
    return;
  }
}

void Attacker::Button4Click() {
  bot_.monlist.append(bot_.dialogs.questionBox("Add", "Type the name of monster", "Rotworm"));
}

void Attacker::Button6Click() {
  bot_.monlist.removeSelected();
}

void Attacker::sqmrangeChange() {
  bot_.controls.Label16 = "SQM range: " + std::to_string(bot_.controls.sqmrange.get());
}

void Attacker::Button2Click() {
  bot_.ClearTarget();
}

} // namespace vandrel
