#pragma once
// Chooses the victim: the first creature in record order whose name is on `monlist` and which
// is alive, visible, on the player's floor and inside the range square.
#include <string>
#include <vector>

namespace vandrel {
class Bot;

class Attacker {
public:
  explicit Attacker(Bot& bot) : bot_(bot) {}
  void AtackerTimer();
  void Button4Click();   // monster "+"
  void Button6Click();   // monster "-"
  void sqmrangeChange(); // after controls.sqmrange changed
  void Button2Click();   // "Unstuck"

  // Equal as a whole, letters A to Z matched without regard to case, every other byte exactly.
  static bool SameMonsterName(const std::string& a, const std::string& b);

private:
  bool IsListed(const std::string& name) const;
  bool Qualifies(int record);
  Bot& bot_;
};

} // namespace vandrel
