#pragma once
namespace vandrel {
class Bot;

class Looter {
public:
  explicit Looter(Bot& bot) : bot_(bot) {}
  void TLooterTimer();
  void Button7Click();  // loot "+"
  void Button21Click(); // loot "-"

private:
  Bot& bot_;
};

} // namespace vandrel
