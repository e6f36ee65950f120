/*
 * Refreshes, on each timer tick, what the bot shows about the character: its name, the client's
 * window title and a block of position and cell values. If CheckBox1 is on, it first writes full
 * white light into the character's own creature record. LookUpSelf supplies the name and also
 * renews the SelfIndex that the next tick's light writes depend on.
 */
#include "core/StatusInformer.h"

#include "client/ClientMemoryMap.h"
#include "core/Bot.h"

#include <string>

namespace vandrel {

namespace {
namespace map = ClientMemoryMap;

constexpr std::uint32_t FullLight = 100;
constexpr std::uint32_t WhiteLightColor = 0xFFFF;
} // namespace

void StatusInformer::informatorTimer() {
  ClientLink& link = bot_.link;
  // With no client chosen, the labels keep their last contents.
  if (link.ClientWindowHandle == NoClient) return;

  if (bot_.controls.CheckBox1) {
    // SelfIndex is still the one found by the previous tick.
    const map::Address self = map::CreatureRecordAddress(link.SelfIndex);
    // Three bytes are written, 64 00 00, so the fourth byte of the cell keeps its value.
    link.WriteValue(self + map::CreatureLightOffset, FullLight, 3);
    link.WriteValue(self + map::CreatureLightColorOffset, WhiteLightColor, 4);
  }

  const std::string name = bot_.game.LookUpSelf();
  bot_.controls.BCButton1 = name;
  bot_.platform.windows.setTitle(link.ClientWindowHandle, "Tibianic -" + name);

  // Label2 is set once, from the finished text, so it never shows a half-built block.
  std::string status = name;
  status += "\r\nPX: " + std::to_string(bot_.game.ReadPlayerX());
  status += "\r\nPY: " + std::to_string(bot_.game.ReadPlayerY());
  status += "\r\nPZ: " + std::to_string(bot_.game.ReadPlayerZ());
  status += "\r\nSee ID:" + std::to_string(link.ReadInt32(map::SeeIdAddress));
  status += "\r\nGOTOX:" + std::to_string(link.ReadInt32(map::GoToXAddress));
  status += "\r\nGOTOY:" + std::to_string(link.ReadInt32(map::GoToYAddress));
  status += "\r\nGOTOZ:" + std::to_string(link.ReadInt32(map::GoToZAddress));
  bot_.controls.Label2 = status;
}

} // namespace vandrel
