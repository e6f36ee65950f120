#pragma once
#include <string>

namespace vandrel {
class Bot;

class Protector {
public:
  explicit Protector(Bot& bot) : bot_(bot) {}
  void Button1Click();  // white list "+"
  void Button22Click(); // white list "-"
  // The protector's half of whitelTimer; the window runs the caption randomiser after it.
  void whitelScan();

private:
  // Creature record i is near the player, visible, not the player and not white-listed.
  bool isStranger(int i);
  bool onWhiteList(const std::string& name) const;
  void reportStranger(int i);
  Bot& bot_;
};

} // namespace vandrel
