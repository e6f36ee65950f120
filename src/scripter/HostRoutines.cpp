/*
 * Connects the routines that scripts can call to the bot: it builds a table of callbacks and
 * registers each under the declaration at the same position. On a call, Vm::callHost hands over
 * the converted arguments, and the callback reads them by position, acts on the bot and returns a
 * value or an empty HostValue. The callbacks hold the bot by reference and read its state at the
 * moment of the call, so the bot must live as long as scripts can run. Standard exceptions thrown
 * here reach the script as errors.
 */
#include "scripter/HostRoutines.h"

#include "bot/Bot.h"
#include "bot/Errors.h"
#include "client/ClientMemoryMap.h"

#include <algorithm>
#include <stdexcept>

namespace vandrel {

namespace {

using ClientMemoryMap::CreatureListAddress;
using ClientMemoryMap::CreatureStride;
using ClientMemoryMap::CreatureXOffset;
using ClientMemoryMap::CreatureYOffset;
using ClientMemoryMap::CreatureZOffset;

using script::HostValue;
using Args = std::vector<HostValue>;

// Client cells are unsigned; scripts see the same bits as a signed 32-bit Integer.
HostValue cell(std::uint32_t v) {
  // The bits are kept and the sign reinterpreted: a cell of 4294967295 reaches the script as -1.
  return HostValue::integer(static_cast<std::int32_t>(v));
}
// The reverse of cell: the low 32 bits are taken, so an address above 2147483647 that a script
// holds as a negative number comes out right again.
std::uint32_t u32(const HostValue& v) {
  return static_cast<std::uint32_t>(v.i);
}
std::int32_t i32(const HostValue& v) {
  return static_cast<std::int32_t>(v.i);
}

HostValue targetCell(Bot& bot, std::uint32_t offset) {
  // The list is an array of fixed-size records: index 2 reads at the list address plus two strides
  // plus the field offset. The index is taken at each call, so a changed target takes effect at
  // once.
  std::uint32_t address = CreatureListAddress +
                          CreatureStride * static_cast<std::uint32_t>(bot.target.TargetIndex) +
                          offset;
  return cell(bot.link.ReadInt32(address));
}

HostValue sendPacket(Bot& bot, const Args& a) {
  const std::vector<std::uint8_t>& bytes = a[0].bytes;
  std::int64_t len = a[1].i;
  // A length the array cannot supply ends the run, sends nothing and is logged like every
  // other refused packet.
  if (len < 1 || len > static_cast<std::int64_t>(bytes.size()) || len > 254) {
    const std::string range =
        "outside 1 to " + std::to_string(std::min<std::size_t>(bytes.size(), 254));
    // The upper bound named is the smaller of the array's size and 254: length 12 with 10 bytes
    // reports outside 1 to 10. Logging comes before the throw, which leaves the function.
    bot.channel.LogDebug("Packet not sent: length " + std::to_string(len) + " is " + range +
                         " bytes");
    throw std::out_of_range("Packet length " + std::to_string(len) + " is " + range);
  }
  // The length may be shorter than the array, so both are passed on. The check above makes the
  // narrowing to 32 bits lossless.
  bot.actions.SendScriptPacket(bytes, static_cast<std::int32_t>(len));
  return {};
}

// Like the list box it stands for: a row past the end fails before the selection changes; a
// row below 0 first clears the selection, then fails when that row is marked as selected.
void JumpTo(LineList& way, std::int32_t row) {
  // Only builds the exception, so each caller below can throw it at its own point, before or after
  // the selection changes.
  const auto outOfBounds = [row] {
    return ListIndexError("List index (" + std::to_string(row) + ") out of bounds");
  };
  if (row >= way.count()) throw outOfBounds();
  // Every negative row is passed as -1. On an empty list row 0 never gets here, because 0 >= 0 has
  // already failed.
  way.select(row < 0 ? -1 : row);
  if (row < 0) throw outOfBounds();
}

} // namespace

void RegisterHostRoutines(script::ScriptEngine& engine, Bot& bot) {
  using Routine = script::HostCallback;
  // Position is the only link between a callback and its declaration, so both lists must change
  // together. A callback in the wrong place would still compile, but would run under another
  // routine's name and read arguments of other types.
  const Routine routines[32] = {
      [&bot](const Args&) {
        bot.ClearTarget();
        return HostValue{};
      },
      [&bot](const Args& a) { return sendPacket(bot, a); },
      [&bot](const Args& a) {
        bot.actions.Say(a[0].s);
        return HostValue{};
      },
      [&bot](const Args& a) {
        // A negative wait waits nothing rather than the whole system forever.
        bot.platform.clock.sleepMs(std::max<std::int64_t>(0, a[0].i));
        return HostValue{};
      },
      [&bot](const Args&) {
        bot.SoundAlarm();
        return HostValue{};
      },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerHp()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerMaxHp()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerMp()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerMaxMp()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerCap()); },
      [&bot](const Args&) { return HostValue::string(bot.CurrentLabel); },
      [&bot](const Args& a) {
        bot.CurrentLabel = a[0].s;
        return HostValue{};
      },
      [&bot](const Args&) { return HostValue::integer(bot.target.TargetIndex); },
      [&bot](const Args&) { return cell(bot.game.ReadTargetId()); },
      [&bot](const Args& a) {
        JumpTo(bot.way, i32(a[0]));
        return HostValue{};
      },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerX()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerY()); },
      [&bot](const Args&) { return cell(bot.game.ReadPlayerZ()); },
      [&bot](const Args&) { return targetCell(bot, CreatureXOffset); },
      [&bot](const Args&) { return targetCell(bot, CreatureYOffset); },
      [&bot](const Args&) { return targetCell(bot, CreatureZOffset); },
      [&bot](const Args&) {
        bot.game.FindTargetIndex();
        return HostValue{};
      },
      [&bot](const Args&) {
        bot.actions.Logout();
        return HostValue{};
      },
      [&bot](const Args& a) { return cell(bot.link.ReadInt32(u32(a[0]))); },
      [&bot](const Args& a) { return HostValue::string(bot.link.ReadText(u32(a[0]))); },
      [&bot](const Args& a) {
        bot.link.WriteValue(u32(a[0]), u32(a[1]), i32(a[2]));
        return HostValue{};
      },
      [&bot](const Args& a) {
        bot.link.WriteText(u32(a[0]), a[1].s, i32(a[2]));
        return HostValue{};
      },
      [](const Args& a) { return cell(ActionPackets::LongToByte(u32(a[0]), i32(a[1]))); },
      [&bot](const Args& a) {
        bot.actions.UseWith(u32(a[0]), u32(a[1]), u32(a[2]), u32(a[3]));
        return HostValue{};
      },
      [&bot](const Args& a) {
        bot.actions.MoveSlot(u32(a[0]), u32(a[1]), u32(a[2]), u32(a[3]));
        return HostValue{};
      },
      [&bot](const Args& a) {
        // The key code is cut to its low 8 bits, so 321 tests the same key as 65.
        return HostValue::boolean(bot.input.IsKeyDown(static_cast<std::uint8_t>(a[0].i)));
      },
      [&bot](const Args& a) {
        bot.actions.UseItemById(u32(a[0]));
        return HostValue{};
      },
  };
  // The declarations set the loop's length, so there must be no more of them than the 32 entries
  // of the table.
  for (std::size_t k = 0; k < HostRoutineDeclarations.size(); ++k)
    engine.registerHost(HostRoutineDeclarations[k], routines[k]);
}

} // namespace vandrel
