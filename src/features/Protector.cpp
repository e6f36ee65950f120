/*
 * Looks through the client's creature records for strangers near the player, reports each one to
 * the activity list and then runs the reactions ticked in the controls. A record has to pass the
 * tests in isStranger, the last of which is the white list that the two button handlers edit. The
 * scan keeps no memory of whom it has met, so a stranger who stays near is handled again at the
 * next scan.
 */
#include "features/Protector.h"

#include "bot/Bot.h"
#include "client/ClientMemoryMap.h"
#include "features/NearPlayer.h"

namespace vandrel {
namespace {
namespace M = ClientMemoryMap;

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal texts with the letters a to z taken as equal to A to Z; nothing else folds.
bool SameName(const std::string& a, const std::string& b) {
  // Different lengths can never match, and equal ones let a single index run over both texts.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

} // namespace

void Protector::Button1Click() {
  bot_.whitelist.append(bot_.dialogs.questionBox(
      "Name", "Type name of player/monster/npc to avoid when scanning for enemy players:", ""));
}

void Protector::Button22Click() {
  bot_.whitelist.removeSelected();
}

bool Protector::onWhiteList(const std::string& name) const {
  for (const std::string& line : bot_.whitelist.lines())
    if (SameName(name, line)) return true;
  return false;
}

// The name is read and compared last, only for a visible record in range. With the player at X
// 100, a creature at X 106 can pass and one at X 107 cannot.
bool Protector::isStranger(int i) {
  GameState& game = bot_.game;
  if (game.ReadCreatureId(i) == bot_.link.ReadInt32(M::PlayerIdAddress)) return false;
  if (!SameFloorAsPlayer(game.ReadCreatureZ(i), game.ReadPlayerZ())) return false;
  if (!WithinWatchRadius(game.ReadCreatureX(i), game.ReadPlayerX())) return false;
  if (!WithinWatchRadius(game.ReadCreatureY(i), game.ReadPlayerY())) return false;
  if (game.ReadCreatureVisible(i) != 1) return false;
  return !onWhiteList(game.ReadCreatureName(i));
}

void Protector::whitelScan() {
  if (!bot_.controls.CheckBox16) return;
  // CreatureScanLast is itself a valid index, hence <=.
  for (int i = 0; i <= M::CreatureScanLast; ++i) {
    if (!isStranger(i)) continue;
    // Reported first, so the record is read before a reaction such as the logout can change it.
    reportStranger(i);
    if (bot_.controls.CheckBox13) bot_.actions.Logout();
    if (bot_.controls.CheckBox12) bot_.SoundAlarm();
    if (bot_.controls.CheckBox14) bot_.CurrentLabel = bot_.controls.Edit2.get();
  }
}

// The reactions are listed from the same checkboxes and in the same order as whitelScan runs them,
// so the two must change together. With all three ticked the text reads "logout, alarm, label "
// and the label; with none it stays empty and the stranger is still reported.
void Protector::reportStranger(int i) {
  const Controls& c = bot_.controls;
  std::string reactions;
  auto add = [&reactions](const std::string& reaction) {
    reactions += (reactions.empty() ? "" : ", ") + reaction;
  };
  if (c.CheckBox13) add("logout");
  if (c.CheckBox12) add("alarm");
  if (c.CheckBox14) add("label " + c.Edit2.get());
  GameState& game = bot_.game;
  bot_.activity.report({.feature = Feature::Protector,
                        .what = Happening::Stranger,
                        .name = game.ReadCreatureName(i),
                        .creatureId = game.ReadCreatureId(i),
                        .distance = SquaresApart(game.ReadCreatureX(i), game.ReadCreatureY(i),
                                                 game.ReadPlayerX(), game.ReadPlayerY()),
                        .text = reactions});
}

} // namespace vandrel
