#pragma once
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

private:
  Bot& bot_;
};

} // namespace vandrel
