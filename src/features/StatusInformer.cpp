/*
 * At each timer tick, shows the character's name, position and GOTO values and tells the activity
 * list how the client is doing. A change of client is handled first, and without a client the tick
 * ends after the activity display. LookUpSelf comes before WatchCharacter, which reads the
 * creature record at SelfIndex.
 */
#include "features/StatusInformer.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "bot/FeatureStates.h"
#include "client/ClientMemoryMap.h"

#include <string>

namespace vandrel {

namespace {
namespace map = ClientMemoryMap;

constexpr std::uint32_t FullLight = 100;
constexpr std::uint32_t WhiteLightColor = 0xFFFF;
// What the client's status line says after the character died.
constexpr const char* DeadStatusText = "You are dead";
} // namespace

void StatusInformer::informatorTimer() {
  ClientLink& link = bot_.link;
  // Runs before ShowActivity, so that a newly chosen client is shown with its counters already
  // reset.
  NoticeChosenClient();
  ShowActivity(bot_); // the clock of the counters, and states that age
  if (link.ClientWindowHandle == NoClient) return;

  if (bot_.controls.CheckBox1) {
    // SelfIndex is still the one found by the previous tick.
    const map::Address self = map::CreatureRecordAddress(link.SelfIndex);
    link.WriteValue(self + map::CreatureLightOffset, FullLight, 3);
    link.WriteValue(self + map::CreatureLightColorOffset, WhiteLightColor, 4);
  }

  const std::string name = bot_.game.LookUpSelf();
  bot_.controls.BCButton1 = name;
  bot_.platform.windows.setTitle(link.ClientWindowHandle, "Tibianic -" + name);

  std::string status = name;
  status += "\r\nPX: " + std::to_string(bot_.game.ReadPlayerX());
  status += "\r\nPY: " + std::to_string(bot_.game.ReadPlayerY());
  status += "\r\nPZ: " + std::to_string(bot_.game.ReadPlayerZ());
  status += "\r\nSee ID:" + std::to_string(link.ReadInt32(map::SeeIdAddress));
  status += "\r\nGOTOX:" + std::to_string(link.ReadInt32(map::GoToXAddress));
  status += "\r\nGOTOY:" + std::to_string(link.ReadInt32(map::GoToYAddress));
  status += "\r\nGOTOZ:" + std::to_string(link.ReadInt32(map::GoToZAddress));
  bot_.controls.Label2 = status;
  WatchCharacter(name);
}

// Acts only when the handle differs from the one last seen, so a choice is reported once. Losing
// the client only switches the state off; the counters are kept until another window is chosen.
void StatusInformer::NoticeChosenClient() {
  const WindowHandle handle = bot_.link.ClientWindowHandle;
  if (handle == watchedWindow_) return;
  // Stored before the branches below, since both the loss and the choice of a client must count as
  // seen.
  watchedWindow_ = handle;
  if (handle == NoClient) return bot_.activity.setState(Feature::Client, FeatureMode::Off);
  bot_.activity.resetCounters();
  bot_.activity.report({.feature = Feature::Client,
                        .what = Happening::ClientChosen,
                        .name = "window $" + IntToHex(handle, 8)});
}

// The order of the tests matters, as the first that fits decides the report. A missing process
// comes first because the later tests read the client's memory, and the logged-out test comes
// before the death test so that 0 hit points without a visible character are not taken for a
// death.
void StatusInformer::WatchCharacter(const std::string& name) {
  ClientLink& link = bot_.link;
  GameState& game = bot_.game;
  Activity& activity = bot_.activity;
  if (link.ClientProcess() == 0)
    return activity.report({.feature = Feature::Client, .what = Happening::ClientGone});
  if (name.empty() || game.ReadCreatureVisible(link.SelfIndex) != 1)
    return activity.report({.feature = Feature::Client, .what = Happening::LoggedOut});
  const std::string said = link.ReadText(map::StatusTextAddress);
  // Either sign is enough, and the words may stand anywhere in the status line.
  if (game.ReadPlayerHp() == 0 || said.find(DeadStatusText) != std::string::npos)
    return activity.report(
        {.feature = Feature::Client, .what = Happening::CharacterDead, .text = said});
  activity.setState(Feature::Client, FeatureMode::Acting,
                    "Watching " + name + " at " + std::to_string(game.ReadPlayerX()) + ", " +
                        std::to_string(game.ReadPlayerY()) + ", " +
                        std::to_string(game.ReadPlayerZ()));
}

} // namespace vandrel
