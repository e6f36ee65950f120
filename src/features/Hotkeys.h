#pragma once
#include <cstdint>
#include <set>
#include <string>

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
  void reportUnreadableLine(const std::string& line, const std::string& why);
  Bot& bot_;
  // Lines already reported as unreadable; each is reported once, then skipped quietly.
  std::set<std::string> reported_;
};

} // namespace vandrel
