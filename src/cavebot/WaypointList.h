#pragma once
// The route's editing buttons on the Cavebot page.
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

private:
  Bot& bot_;
};

} // namespace vandrel
