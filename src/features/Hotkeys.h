#pragma once
#include <cstdint>

namespace vandrel {
class Bot;

class Hotkeys {
public:
  explicit Hotkeys(Bot& bot) : bot_(bot) {}
  // Key capture in hotkey1, with the Windows virtual-key code of the key.
  void hotkey1KeyDown(std::uint8_t virtualKey);
  void hotkey1KeyUp(std::uint8_t virtualKey);
  void Button25Click(); // "+"
  void Button26Click(); // "-"
  void Timer3Timer();

private:
  Bot& bot_;
};

} // namespace vandrel
