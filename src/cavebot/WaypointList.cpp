/*
 * Builds the route `bot_.way` line by line and undoes those edits. The handlers that add something
 * first append the character's current position, and the action and label handlers then append a
 * second line, so an action always stands directly after the square it belongs to. Other lines are
 * plain words, a "rope" line or a ":" label. PositionEntryPlace does the reverse of PositionEntry
 * and tells positions from those other lines.
 */
#include "cavebot/WaypointList.h"

#include "bot/Bot.h"
#include "bot/Convert.h"

namespace vandrel {

std::string WaypointList::PositionEntry(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // A coordinate above FFFFFF takes more than six digits, which makes the line longer than 18
  // characters, and PositionEntryPlace then no longer accepts it.
  return IntToHex(x, 6) + IntToHex(y, 6) + IntToHex(z, 6);
}

std::optional<Place> WaypointList::PositionEntryPlace(const std::string& entry) {
  constexpr std::size_t Digits = 6;
  // Length and digits are both checked before HexToInt runs, so "ladder" or ":name" ends here.
  // "007D04007D06000007" passes and splits into 32004, 32006 and 7.
  if (entry.size() != 3 * Digits ||
      entry.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
    return std::nullopt;
  return Place{HexToInt(entry.substr(0, Digits)), HexToInt(entry.substr(Digits, Digits)),
               HexToInt(entry.substr(2 * Digits, Digits))};
}

void WaypointList::AppendPositionEntry() {
  // These are three separate reads of the client; with no client process each gives 0 and an
  // all-zero position is appended.
  const std::uint32_t x = bot_.game.ReadPlayerX();
  const std::uint32_t y = bot_.game.ReadPlayerY();
  const std::uint32_t z = bot_.game.ReadPlayerZ();
  bot_.way.append(PositionEntry(x, y, z));
}

void WaypointList::AppendPositionAndAction(const std::string& action) {
  AppendPositionEntry();
  bot_.way.append(action);
}

void WaypointList::Button3Click() {
  AppendPositionEntry();
}
void WaypointList::Button5Click() {
  bot_.way.removeSelected();
}
void WaypointList::Button27Click() {
  bot_.way.clear();
}

void WaypointList::Button8Click() {
  // The position goes in before the box opens: the walker may already walk to it meanwhile.
  AppendPositionEntry();
  const std::string spot = bot_.dialogs.questionBox(
      "SPOT", "Type spot id. If you dont know it, Look on rope spot, and check id in SEEID (Info)",
      "384");
  // The answer follows "rope" without a space, so the default gives "rope384".
  bot_.way.append("rope" + spot);
}

void WaypointList::Button9Click() {
  AppendPositionAndAction("ladder");
}
void WaypointList::Button10Click() {
  AppendPositionAndAction("use_up");
}
void WaypointList::Button11Click() {
  AppendPositionAndAction("use_down");
}
void WaypointList::Button12Click() {
  AppendPositionAndAction("use_left");
}
void WaypointList::Button13Click() {
  AppendPositionAndAction("use_right");
}

void WaypointList::Button14Click() {
  AppendPositionEntry();
  const std::string name = bot_.dialogs.questionBox(
      "Label", "Add label name. Is needed when you add script to cavebot", "name");
  // The colon is no hexadecimal digit, so a label can never be taken for a position, whatever its
  // name.
  bot_.way.append(":" + name);
}

void WaypointList::Button17Click() {
  AppendPositionAndAction("uu");
}
void WaypointList::Button18Click() {
  AppendPositionAndAction("dd");
}
void WaypointList::Button19Click() {
  AppendPositionAndAction("ll");
}
void WaypointList::Button20Click() {
  AppendPositionAndAction("rr");
}

} // namespace vandrel
