#include "features/Alarms.h"

#include "client/ClientMemoryMap.h"
#include "core/Bot.h"
#include "features/NearPlayer.h"

namespace vandrel {
namespace M = ClientMemoryMap;

bool Alarms::isGameMasterNear(int i) {
  GameState& game = bot_.game;
  if (game.ReadCreatureType(i) != M::GameMasterTypeCode) return false;
  if (!SameFloorAsPlayer(game.ReadCreatureZ(i), game.ReadPlayerZ())) return false;
  if (!WithinWatchRadius(game.ReadPlayerX(), game.ReadCreatureX(i))) return false;
  return WithinWatchRadius(game.ReadPlayerY(), game.ReadCreatureY(i));
}

void Alarms::GMalarmTimer() {
  for (int i = 0; i <= M::CreatureScanLast; ++i) {
    if (!isGameMasterNear(i)) continue;
    bot_.controls.CheckBox9 = true; // "Play Alarm": sounds from the next runner tick on
    if (bot_.controls.CheckBox10) bot_.actions.Logout();
    if (bot_.controls.CheckBox20) bot_.StopAll();
  }
}

// "Alarm if GM Detected" only follows "Logout on GM"; no feature reads it.
void Alarms::CheckBox10Click() {
  bot_.controls.CheckBox8 = bot_.controls.CheckBox10.get();
}

void Alarms::Timer1Timer() {
  if (!bot_.controls.CheckBox11) return;
  ClientInput& input = bot_.input;
  Clock& clock = bot_.platform.clock;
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
  if (bot_.controls.CheckBox6) bot_.actions.EatFood();
}

} // namespace vandrel
