#pragma once
// The route's editing buttons on the Cavebot page.
#include "bot/Activity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {
class Bot;

class WaypointList {
public:
  explicit WaypointList(Bot& bot) : bot_(bot) {}
  void Button3Click();  // "+"
  void Button5Click();  // "-"
  void Button27Click(); // "Clear"
  void Button8Click();  // "Rope"
  void Button9Click();  // "Ladder"
  void Button10Click(); // "Use on up"
  void Button11Click(); // "Use on down"
  void Button12Click(); // "Use on left"
  void Button13Click(); // "Use on right"
  void Button14Click(); // "Label"
  void Button17Click(); // "Up"
  void Button18Click(); // "Down"
  void Button19Click(); // "Left"
  void Button20Click(); // "Right"

  // X, Y and Z, each as at least 6 upper-case hexadecimal digits.
  static std::string PositionEntry(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  // The place of a line in that form (18 hexadecimal digits); nothing for any other line.
  static std::optional<Place> PositionEntryPlace(const std::string& entry);

private:
  void AppendPositionEntry();
  void AppendPositionAndAction(const std::string& action);
  Bot& bot_;
};

} // namespace vandrel
