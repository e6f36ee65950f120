#pragma once
// Every game action the bot sends as a message, in the Tibia 7.72 client-to-server format.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

class ClientLink;
class GameState;
class PacketChannel;

inline constexpr std::array<std::uint32_t, 10> FoodIds = {2695, 2687, 2675, 2668, 2696,
                                                          2787, 2671, 2666, 2789, 2667};
inline constexpr std::uint32_t RopeItemId = 2120;
inline constexpr std::uint32_t GoldCoinId = 2148;
inline constexpr std::uint32_t BodyBagItemId = 1987;

class ActionPackets {
public:
  static constexpr int MaxSayLength = 196;

  ActionPackets(ClientLink& link, GameState& game, PacketChannel& channel);

  void AttackCreature(std::uint32_t creatureId);
  void UseWith(std::uint32_t itemId, std::uint32_t x, std::uint32_t y, std::uint32_t z);
  void UseRope(std::uint32_t groundItemId);
  void UseItemById(std::uint32_t itemId);
  void UseItemByIdAndCount(std::uint32_t itemId, std::uint32_t count);
  void EatFood();
  void UseMapItem(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t itemId);
  void MoveToContainer(int fromContainer, int fromSlot, int toContainer, std::uint32_t itemId,
                       std::uint32_t count);
  void MoveToSlot(int fromContainer, int fromSlot, std::uint32_t toSlot, std::uint32_t itemId,
                  std::uint32_t count);
  void MoveSlot(std::uint32_t f, std::uint32_t t, std::uint32_t id, std::uint32_t c);
  void CancelActions();
  void Logout();
  // A text longer than MaxSayLength is not sent; the debug log says why.
  void Say(const std::string& text);
  // Sends the first length bytes of a copy of the script's array. Returns false, sending
  // nothing, when length is below 1, beyond the array or above 254.
  bool SendScriptPacket(const std::vector<std::uint8_t>& bytes, std::int32_t length);

  // Index 1..4 gives the value shifted right by 0, 8, 16, 24 bits (logical, not masked);
  // any other index gives 0.
  static std::uint32_t LongToByte(std::uint32_t value, std::int32_t index);

private:
  ClientLink& link_;
  GameState& game_;
  PacketChannel& channel_;
};

} // namespace vandrel
