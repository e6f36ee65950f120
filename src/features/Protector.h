#pragma once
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
  Bot& bot_;
};

} // namespace vandrel
