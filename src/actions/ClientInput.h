#pragma once
// Key presses and right clicks played to the client window, and the keyboard's key state.
#include <cstdint>
#include <string>

namespace vandrel {

class ClientLink;

namespace VirtualKey {
inline constexpr std::uint8_t Left = 0x25;
inline constexpr std::uint8_t Up = 0x26;
inline constexpr std::uint8_t Right = 0x27;
inline constexpr std::uint8_t Down = 0x28;
inline constexpr std::uint8_t Control = 0x11;
} // namespace VirtualKey

enum class KeyAction { Down, Up };

class ClientInput {
public:
  explicit ClientInput(ClientLink& link);

  std::int32_t GameViewCentreX = 0;
  std::int32_t GameViewCentreY = 0;

  void SendKeyMessage(KeyAction action, std::uint8_t virtualKey);
  void PressKey(std::uint8_t virtualKey);
  void StepNorth();
  void StepSouth();
  void StepWest();
  void StepEast();
  void UpdateGameViewCentre();
  void RightClickCentre();
  void RightClickBeside(const std::string& direction);
  bool IsKeyDown(std::uint8_t code);

private:
  void RightClickAt(std::int32_t dx, std::int32_t dy);
  ClientLink& link_;
};

} // namespace vandrel
