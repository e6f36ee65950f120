#include "features/Hotkeys.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "features/HotkeyEntry.h"

#include <string>
#include <vector>

namespace vandrel {

void Hotkeys::hotkey1KeyDown(std::uint8_t virtualKey) {
  bot_.controls.hotkey1 = std::to_string(virtualKey);
}

// Again on key up, so the number overwrites whatever character the key typed.
void Hotkeys::hotkey1KeyUp(std::uint8_t virtualKey) {
  bot_.controls.hotkey1 = std::to_string(virtualKey);
}

void Hotkeys::Button25Click() {
  const std::int32_t key = StrToInt(bot_.controls.hotkey1);
  const std::int32_t item = StrToInt(bot_.controls.idof);
  const int type = bot_.controls.ComboBox2;
  // An entry the polling could not read back would only fail later, at every poll.
  std::string problem;
  if (key < 0 || key > 255)
    problem = "the key code must be 0 to 255";
  else if (item < 0 || item > 65535)
    problem = "the item id must be 0 to 65535";
  else if (type != 0 && type != 1)
    problem = "choose a type from the list";
  if (!problem.empty()) {
    bot_.dialogs.messageBox("Hotkey not added: " + problem + ".");
    return;
  }
  bot_.hoty.append(FormatHotkeyLine(static_cast<std::uint32_t>(key),
                                    static_cast<std::uint32_t>(item), type, bot_.controls.Edit1));
}

void Hotkeys::Button26Click() {
  bot_.hoty.removeSelected();
}

namespace {

// A line typed into a profile file by hand may be megabytes long, and the reason may quote
// it: a box shows their starts only.
constexpr std::size_t ShownLine = 40;
constexpr std::size_t ShownReason = 100;

std::string ShortStart(const std::string& text, std::size_t shown) {
  return text.size() <= shown ? text : text.substr(0, shown) + "...";
}

} // namespace

void Hotkeys::Timer3Timer() {
  if (bot_.link.ClientWindowHandle == NoClient) return;
  const std::vector<std::string>& lines = bot_.hoty.lines();
  const std::string* unreported = nullptr;
  std::string unreportedWhy;
  for (const std::string& line : lines) {
    std::string why;
    const auto entry = ReadHotkeyLine(line, &why);
    if (!entry) {
      if (!unreported && !reported_.contains(line)) {
        unreported = &line;
        unreportedWhy = std::move(why);
      }
      continue;
    }
    if (entry->type == static_cast<int>(HotkeyUse::OnYourself) &&
        bot_.input.IsKeyDown(entry->key)) {
      bot_.actions.UseWith(entry->itemId, bot_.game.ReadPlayerX(), bot_.game.ReadPlayerY(),
                           bot_.game.ReadPlayerZ());
    }
    if (entry->type == static_cast<int>(HotkeyUse::OnTarget) && bot_.input.IsKeyDown(entry->key)) {
      bot_.game.FindTargetIndex();
      const int index = bot_.target.TargetIndex;
      bot_.actions.UseWith(entry->itemId, bot_.game.ReadCreatureX(index),
                           bot_.game.ReadCreatureY(index), bot_.game.ReadCreatureZ(index));
    }
  }
  // Reported after every other line has acted, through the error box, which does not hold up
  // the next poll; one line per poll, each once.
  if (unreported) {
    reported_.insert(*unreported);
    throw UnreadableHotkeyLine("Hotkey line \"" + ShortStart(*unreported, ShownLine) +
                               "\" is skipped: " + ShortStart(unreportedWhy, ShownReason) +
                               ". Hotkey lines look like 070|07D6|0 -Life Fluid.");
  }
}

} // namespace vandrel
