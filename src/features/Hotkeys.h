#pragma once
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

namespace vandrel {
class Bot;

// A line of the hotkey list that does not read as an entry; it is skipped.
class UnreadableHotkeyLine : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Hotkeys {
public:
  explicit Hotkeys(Bot& bot) : bot_(bot) {}
  // Key capture in hotkey1, with the Windows virtual-key code of the key.
  void hotkey1KeyDown(std::uint8_t virtualKey);
  void hotkey1KeyUp(std::uint8_t virtualKey);
  void Button25Click(); // "+"
  void Button26Click(); // "-"
  // Polls every readable line; then throws UnreadableHotkeyLine for the first unreadable line
  // not reported before.
  void Timer3Timer();

private:
  Bot& bot_;
  // Lines already reported as unreadable; each is reported once, then skipped quietly.
  std::set<std::string> reported_;
};

} // namespace vandrel
