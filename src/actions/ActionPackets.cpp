/*
 * Turns game actions into client-to-server messages and passes them to the packet channel. Actions
 * on an item by id first scan the open containers through GameState, and each matching slot
 * supplies the container and slot numbers for the message. Moves take those numbers from the
 * caller instead. The helpers at the top fix the field order of each message, so a change there
 * affects every action built on them. Nothing here waits for or checks a reply from the server.
 */
#include "actions/ActionPackets.h"

#include "actions/PacketChannel.h"
#include "actions/PayloadWriter.h"
#include "client/ClientLink.h"
#include "client/ClientMemoryMap.h"
#include "client/GameState.h"

#include <algorithm>

namespace vandrel {
namespace {

// An x of 0xFFFF marks a place that is not on the map. The y then names a container (0x40 and up)
// or, without the 0x40, an equipment slot.
constexpr std::uint32_t ContainerPositionX = 0xFFFF;
// Container 2 becomes 0x42. The added 0x40 is what tells a container from an equipment slot.
constexpr std::uint32_t ContainerPositionY(int container) {
  return 0x40 + static_cast<std::uint32_t>(container);
}

// The use message for slot k of container c.
std::vector<std::uint8_t> UseFromContainer(int c, int k, std::uint32_t itemId,
                                           std::uint32_t lastByte) {
  // The slot is written twice, once as the z of the position and once as the stack byte, and both
  // must agree.
  PayloadWriter p;
  p.opcode(WireOpcode::Use)
      .position(ContainerPositionX, ContainerPositionY(c), static_cast<std::uint32_t>(k))
      .u16(itemId)
      .u8(static_cast<std::uint32_t>(k))
      .u8(lastByte);
  return p.bytes();
}

// The item's own place comes first and the target second. The target has its own thing id and
// stack byte, so it can be a creature or the ground.
std::vector<std::uint8_t> UseWithFromContainer(int c, int k, std::uint32_t itemId, std::uint32_t x,
                                               std::uint32_t y, std::uint32_t z,
                                               std::uint32_t targetThing,
                                               std::uint32_t targetStack) {
  PayloadWriter p;
  p.opcode(WireOpcode::UseWith)
      .position(ContainerPositionX, ContainerPositionY(c), static_cast<std::uint32_t>(k))
      .u16(itemId)
      .u8(static_cast<std::uint32_t>(k))
      .position(x, y, z)
      .u16(targetThing)
      .u8(targetStack);
  return p.bytes();
}

std::vector<std::uint8_t> Move(std::uint32_t fromX, std::uint32_t fromY, std::uint32_t fromZ,
                               std::uint32_t itemId, std::uint32_t stack, std::uint32_t toX,
                               std::uint32_t toY, std::uint32_t toZ, std::uint32_t count) {
  PayloadWriter p;
  p.opcode(WireOpcode::Move)
      .position(fromX, fromY, fromZ)
      .u16(itemId)
      .u8(stack)
      .position(toX, toY, toZ)
      .u8(count);
  return p.bytes();
}

} // namespace

ActionPackets::ActionPackets(ClientLink& link, GameState& game, PacketChannel& channel)
    : link_(link), game_(game), channel_(channel) {}

void ActionPackets::AttackCreature(std::uint32_t creatureId) {
  // Sets the client's own target field as well as telling the server, so the two hold the same
  // target.
  link_.WriteValue(ClientMemoryMap::TargetIdAddress, creatureId, 4);
  PayloadWriter p;
  p.opcode(WireOpcode::Attack).u32(creatureId);
  channel_.SendRaw(p.bytes());
}

void ActionPackets::UseWith(std::uint32_t itemId, std::uint32_t x, std::uint32_t y,
                            std::uint32_t z) {
  // A match ends the scan of that container only, so two open containers that both hold the item
  // send two messages. Unlike the other scans here, this one passes over closed containers. The
  // target is a creature thing at stack 1.
  game_.ScanOpenContainers(
      ClosedContainerRule::PassOver, [&](int c, int k, std::uint32_t id, std::uint32_t) {
        if (id != itemId) return ScanNext::NextSlot;
        channel_.SendRaw(
            UseWithFromContainer(c, k, itemId, x, y, z, ClientMemoryMap::CreatureThingId, 1));
        return ScanNext::NextContainer;
      });
}

void ActionPackets::UseRope(std::uint32_t groundItemId) {
  game_.ScanOpenContainers(
      ClosedContainerRule::EndScan, [&](int c, int k, std::uint32_t id, std::uint32_t) {
        if (id != RopeItemId) return ScanNext::NextSlot;
        // The position is read only once a rope is found. The rope is used on the player's own
        // square, with the ground item at stack 0 as its target.
        const std::uint32_t x = game_.ReadPlayerX();
        const std::uint32_t y = game_.ReadPlayerY();
        const std::uint32_t z = game_.ReadPlayerZ();
        channel_.SendRaw(UseWithFromContainer(c, k, RopeItemId, x, y, z, groundItemId, 0));
        return ScanNext::NextContainer;
      });
}

void ActionPackets::UseItemById(std::uint32_t itemId) {
  game_.ScanOpenContainers(
      ClosedContainerRule::EndScan, [&](int c, int k, std::uint32_t id, std::uint32_t) {
        if (id != itemId) return ScanNext::NextSlot;
        // The last byte is the container's own number here, while UseItemByIdAndCount sends the
        // count in its place.
        channel_.SendRaw(UseFromContainer(c, k, itemId, static_cast<std::uint32_t>(c)));
        return ScanNext::NextContainer;
      });
}

void ActionPackets::UseItemByIdAndCount(std::uint32_t itemId, std::uint32_t count) {
  game_.ScanOpenContainers(ClosedContainerRule::EndScan,
                           [&](int c, int k, std::uint32_t id, std::uint32_t stack) {
                             // The stack must match exactly: asking for 5 passes over a stack of
                             // 6.
                             if (id != itemId || stack != count) return ScanNext::NextSlot;
                             channel_.SendRaw(UseFromContainer(c, k, itemId, count));
                             return ScanNext::NextContainer;
                           });
}

void ActionPackets::EatFood() {
  game_.ScanOpenContainers(
      ClosedContainerRule::EndScan, [&](int c, int k, std::uint32_t id, std::uint32_t) {
        if (std::find(FoodIds.begin(), FoodIds.end(), id) != FoodIds.end())
          channel_.SendRaw(UseFromContainer(c, k, id, static_cast<std::uint32_t>(c)));
        // Goes on to the next slot even after a match, so one call sends a use message for every
        // food slot the scan reaches.
        return ScanNext::NextSlot;
      });
}

void ActionPackets::UseMapItem(std::uint32_t x, std::uint32_t y, std::uint32_t z,
                               std::uint32_t itemId) {
  PayloadWriter p;
  p.opcode(WireOpcode::Use).position(x, y, z).u16(itemId).u8(1).u8(10);
  channel_.SendRaw(p.bytes());
}

void ActionPackets::MoveToContainer(int fromContainer, int fromSlot, int toContainer,
                                    std::uint32_t itemId, std::uint32_t count) {
  const auto slot = static_cast<std::uint32_t>(fromSlot);
  // The source slot serves as both z and stack byte. The 0 at the end of the target position is
  // the slot aimed at in the other container.
  channel_.SendRaw(Move(ContainerPositionX, ContainerPositionY(fromContainer), slot, itemId, slot,
                        ContainerPositionX, ContainerPositionY(toContainer), 0, count));
}

void ActionPackets::MoveToSlot(int fromContainer, int fromSlot, std::uint32_t toSlot,
                               std::uint32_t itemId, std::uint32_t count) {
  const auto slot = static_cast<std::uint32_t>(fromSlot);
  // toSlot goes out without the 0x40, which makes the target an equipment slot and not a
  // container.
  channel_.SendRaw(Move(ContainerPositionX, ContainerPositionY(fromContainer), slot, itemId, slot,
                        ContainerPositionX, toSlot, 0, count));
}

void ActionPackets::MoveSlot(std::uint32_t f, std::uint32_t t, std::uint32_t id, std::uint32_t c) {
  // Both ends are equipment slots, so neither y has the 0x40 added. The source number fills y, z
  // and the stack byte, and the target number fills y and z.
  channel_.SendRaw(Move(ContainerPositionX, f, f, id, f, ContainerPositionX, t, t, c));
}

void ActionPackets::CancelActions() {
  PayloadWriter p;
  p.opcode(WireOpcode::Cancel);
  channel_.SendRaw(p.bytes());
}

void ActionPackets::Logout() {
  PayloadWriter p;
  p.opcode(WireOpcode::Logout);
  channel_.SendRaw(p.bytes());
}

void ActionPackets::Say(const std::string& text) {
  // The say message is built in a 200-byte buffer; a longer text would overrun it.
  if (text.size() > static_cast<std::size_t>(MaxSayLength)) {
    channel_.LogDebug("Say not sent: the text has " + std::to_string(text.size()) +
                      " bytes, at most 196 fit");
    return;
  }
  PayloadWriter p;
  // The opcode, the type byte and the two length bytes take 4 of the 200, which leaves 196 for
  // text.
  p.opcode(WireOpcode::Say).u8(1).u16(static_cast<std::uint32_t>(text.size()));
  // The cast matters for bytes from 0x80 up: where char is signed they would otherwise widen to
  // huge values.
  for (const char c : text)
    p.u8(static_cast<std::uint8_t>(c));
  channel_.SendRaw(p.bytes());
}

bool ActionPackets::SendScriptPacket(const std::vector<std::uint8_t>& bytes, std::int32_t length) {
  // The test for less than 1 comes first, so the cast to size_t only sees positive lengths.
  if (length < 1 || static_cast<std::size_t>(length) > bytes.size() ||
      length > PacketChannel::MaxPayload) {
    channel_.LogDebug("Packet not sent: length " + std::to_string(length) + " for an array of " +
                      std::to_string(bytes.size()) + " bytes (1 to 254 and within the array)");
    return false;
  }
  const std::vector<std::uint8_t> copy(bytes);
  channel_.SendRaw(copy.data(), length);
  return true;
}

std::uint32_t ActionPackets::LongToByte(std::uint32_t value, std::int32_t index) {
  if (index < 1 || index > 4) return 0;
  // The higher bits stay in the result: 0x12345678 with index 2 gives 0x123456, and the caller
  // must take the low byte, 0x56. The index check keeps the shift at 24 or less.
  return value >> (8 * (index - 1));
}

} // namespace vandrel
