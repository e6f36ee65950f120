/*
 * Moves the bot's line lists and script text to and from text files in a numbered slot folder.
 * ProfileFiles ties each file name to a getter and a setter for the bot's data, and Load and Save
 * walk that same table, so an entry added there takes part in both.
 */
#include "profiles/ProfileSlots.h"

#include "bot/Bot.h"
#include "profiles/TextFile.h"

#include <functional>
#include <vector>

namespace vandrel {

namespace {

// The separator goes only between lines: "a" and "b" joined with "\n" give "a\nb", with no break
// at the end, unlike JoinLinesCrLf.
std::string JoinLines(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

// The two functions hold references into the bot, so an entry must not outlive it; lines reads the
// content at the moment it is called.
struct ProfileFile {
  const char* name;
  std::function<std::vector<std::string>()> lines;
  std::function<void(std::vector<std::string>)> replace;
};

// The five files, in the order they are always handled.
std::vector<ProfileFile> ProfileFiles(Bot& bot) {
  auto list = [](LineList& l) {
    return std::pair{[&l] { return l.lines(); },
                     [&l](std::vector<std::string> lines) { l.setLines(std::move(lines)); }};
  };
  auto [wayLines, wayReplace] = list(bot.way);
  auto [monLines, monReplace] = list(bot.monlist);
  auto [lootLines, lootReplace] = list(bot.lootids);
  auto [hotLines, hotReplace] = list(bot.hoty);
  return {
      {"wpt.txt", wayLines, wayReplace},
      {"mon.txt", monLines, monReplace},
      {"loot.txt", lootLines, lootReplace},
      {"script.txt", [&bot] { return SplitLines(bot.memo1.get()); },
       [&bot](std::vector<std::string> lines) { bot.memo1 = JoinLines(lines, "\n"); }},
      {"hotkeys.txt", hotLines, hotReplace},
  };
}

} // namespace

std::string ProfileSlots::SlotFolder(int slot) {
  return "./" + std::to_string(slot) + "/";
}

void ProfileSlots::Button15Click() {
  Load(bot_.controls.ComboBox1);
}
void ProfileSlots::Button16Click() {
  Save(bot_.controls.ComboBox1);
}

void ProfileSlots::Load(int slot) {
  const std::string folder = SlotFolder(slot);
  for (const auto& file : ProfileFiles(bot_)) {
    // A missing file yields no bytes and leaves its list alone, while an existing empty file
    // yields zero lines and replaces the list with them.
    if (auto bytes = ReadRegularFile(folder + file.name, MaxFileBytes))
      file.replace(SplitLines(*bytes));
  }
}

void ProfileSlots::Save(int slot) {
  const std::string folder = SlotFolder(slot);
  for (const auto& file : ProfileFiles(bot_)) {
    ReplaceFile(folder + file.name, JoinLinesCrLf(file.lines()));
  }
}

} // namespace vandrel
