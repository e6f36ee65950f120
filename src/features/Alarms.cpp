/*
 * Watches for game masters and runs two periodic helpers, an idle guard and eating. GMalarmTimer
 * tests every scanned creature record with isGameMasterNear; for a match it reports first, then
 * switches on the alarm box and carries out the ticked reactions. The sound itself is not played
 * here, only requested through CheckBox9. The other two timers do nothing unless their own box is
 * ticked.
 */
#include "features/Alarms.h"

#include "bot/Bot.h"
#include "client/ClientMemoryMap.h"
#include "features/NearPlayer.h"

namespace vandrel {
namespace M = ClientMemoryMap;

bool Alarms::isGameMasterNear(int i) {
  GameState& game = bot_.game;
  // The type is tested first because each question is a fresh read of the client: an ordinary
  // creature costs one read instead of several.
  if (game.ReadCreatureType(i) != M::GameMasterTypeCode) return false;
  // Floor, then X, then Y must all fit; failing one of them saves the remaining reads.
  if (!SameFloorAsPlayer(game.ReadCreatureZ(i), game.ReadPlayerZ())) return false;
  if (!WithinWatchRadius(game.ReadPlayerX(), game.ReadCreatureX(i))) return false;
  return WithinWatchRadius(game.ReadPlayerY(), game.ReadCreatureY(i));
}

void Alarms::GMalarmTimer() {
  // The scan does not stop at the first match: two game masters give two reports and, if ticked,
  // two logout calls.
  for (int i = 0; i <= M::CreatureScanLast; ++i) {
    if (!isGameMasterNear(i)) continue;
    // Reported before the reactions, so name and distance are read before a logout is requested.
    reportGameMaster(i);
    bot_.controls.CheckBox9 = true; // "Play Alarm": sounds from the next runner tick on
    if (bot_.controls.CheckBox10) bot_.actions.Logout();
    if (bot_.controls.CheckBox20) bot_.StopAll();
  }
}

// "Alarm if GM Detected" only follows "Logout on GM"; no feature reads it.
void Alarms::CheckBox10Click() {
  bot_.controls.CheckBox8 = bot_.controls.CheckBox10.get();
}

void Alarms::reportGameMaster(int i) {
  // Lists the same boxes GMalarmTimer consults next, so the report names the reactions about to
  // follow.
  std::string reactions = "play alarm";
  if (bot_.controls.CheckBox10) reactions += ", logout";
  if (bot_.controls.CheckBox20) reactions += ", stop all";
  GameState& game = bot_.game;
  bot_.activity.report({.feature = Feature::Alarms,
                        .what = Happening::GameMasterNear,
                        .name = game.ReadCreatureName(i),
                        .creatureId = game.ReadCreatureId(i),
                        .distance = SquaresApart(game.ReadCreatureX(i), game.ReadCreatureY(i),
                                                 game.ReadPlayerX(), game.ReadPlayerY()),
                        .text = reactions});
}

void Alarms::Timer1Timer() {
  if (!bot_.controls.CheckBox11) return;
  bot_.activity.report({.feature = Feature::Alarms, .what = Happening::KeptAwake});
  ClientInput& input = bot_.input;
  Clock& clock = bot_.platform.clock;
  // Control goes down first and up last, so both arrow presses happen while it is held. Each arrow
  // is released before the next is pressed, and the five pauses keep this handler busy for at
  // least half a second.
  input.SendKeyMessage(KeyAction::Down, VirtualKey::Control);
  clock.sleepMs(100);
  input.SendKeyMessage(KeyAction::Down, VirtualKey::Left);
  clock.sleepMs(100);
  input.SendKeyMessage(KeyAction::Up, VirtualKey::Left);
  clock.sleepMs(100);
  input.SendKeyMessage(KeyAction::Down, VirtualKey::Right);
  clock.sleepMs(100);
  input.SendKeyMessage(KeyAction::Up, VirtualKey::Right);
  clock.sleepMs(100);
  input.SendKeyMessage(KeyAction::Up, VirtualKey::Control);
}

void Alarms::Timer2Timer() {
  if (!bot_.controls.CheckBox6) return;
  // Reported before EatFood is called, so the report does not depend on whether anything was
  // eaten.
  bot_.activity.report({.feature = Feature::Alarms, .what = Happening::AteFood});
  bot_.actions.EatFood();
}

} // namespace vandrel
