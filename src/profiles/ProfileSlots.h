#pragma once
// The Info page's "Load" / "Save": the route, monsters, loot ids, script and hotkeys kept as
// five text files in a numbered slot folder under the working folder.
#include <cstddef>
#include <string>

namespace vandrel {
class Bot;

class ProfileSlots {
public:
  explicit ProfileSlots(Bot& bot) : bot_(bot) {}

  // "./N/" for slot N; "./-1/" while no slot is chosen.
  static std::string SlotFolder(int slot);

  // No list needs more; a larger file is refused rather than freeze the window reading it.
  static constexpr std::size_t MaxFileBytes = 16 * 1024 * 1024;

  // Load: every file of the chosen slot that exists replaces its list; the others stay. Throws
  // FileError at the first file that cannot be read or is above MaxFileBytes, the lists of the
  // files before it loaded.
  void Button15Click();
  // Save: writes the five files in order, each replaced as a whole; throws FileError at the
  // first file that cannot be written (a missing slot folder included) and writes no more.
  void Button16Click();

  void Load(int slot);
  void Save(int slot);

private:
  Bot& bot_;
};

} // namespace vandrel
