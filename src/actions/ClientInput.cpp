/*
 * Plays keys and right clicks into the client by sending window messages to its handle. A key
 * press is a down message followed by an up message, and a step is a press of an arrow key. Clicks
 * are placed relative to a stored centre of the game view, so UpdateGameViewCentre has to run
 * before them and again after the window changes size. Without a client window, key and mouse
 * messages are dropped silently.
 */
#include "actions/ClientInput.h"

#include "client/ClientLink.h"

#include <cmath>
#include <cstdlib>

namespace vandrel {
namespace {

// Rounds a half to the even neighbour, as the centre rule asks.
std::int32_t RoundHalfEven(double value) {
  // Relies on the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<std::int32_t>(std::nearbyint(value));
}

std::uint32_t PointParameter(std::int32_t x, std::int32_t y) {
  // Packs y into the high 16 bits and x into the low 16. The masks keep a negative x from spilling
  // into y.
  return (static_cast<std::uint32_t>(y) & 0xFFFF) << 16 | (static_cast<std::uint32_t>(x) & 0xFFFF);
}

} // namespace

ClientInput::ClientInput(ClientLink& link) : link_(link) {}

void ClientInput::SendKeyMessage(KeyAction action, std::uint8_t virtualKey) {
  if (link_.ClientWindowHandle == NoClient) return;
  link_.platform().input.sendMessage(
      link_.ClientWindowHandle,
      action == KeyAction::Down ? WindowMessage::KeyDown : WindowMessage::KeyUp, virtualKey, 0);
}

void ClientInput::PressKey(std::uint8_t virtualKey) {
  SendKeyMessage(KeyAction::Down, virtualKey);
  SendKeyMessage(KeyAction::Up, virtualKey);
}

void ClientInput::StepNorth() {
  PressKey(VirtualKey::Up);
}
void ClientInput::StepSouth() {
  PressKey(VirtualKey::Down);
}
void ClientInput::StepWest() {
  PressKey(VirtualKey::Left);
}
void ClientInput::StepEast() {
  PressKey(VirtualKey::Right);
}

void ClientInput::UpdateGameViewCentre() {
  const WindowRect rect = link_.platform().windows.outerRect(link_.ClientWindowHandle);
  // A window of 1024 by 768 gives 1029 and 738, so the centre is x 427 and y 296, rounded from
  // 296.5. The subtraction is done in 64 bits so that it can't overflow.
  const std::int64_t width = std::llabs(static_cast<std::int64_t>(rect.right) - rect.left) + 5;
  const std::int64_t height = std::llabs(static_cast<std::int64_t>(rect.bottom) - rect.top) - 30;
  GameViewCentreX = RoundHalfEven(static_cast<double>(width - 175) / 2.0);
  GameViewCentreY = RoundHalfEven(static_cast<double>(height - 145) / 2.0);
}

void ClientInput::RightClickAt(std::int32_t dx, std::int32_t dy) {
  auto send = [&](std::uint32_t message) {
    // Checked for each message, because the window may go away during the wait between down and
    // up.
    if (link_.ClientWindowHandle == NoClient) return;
    link_.platform().input.sendMessage(link_.ClientWindowHandle, message,
                                       WindowMessage::RightButtonHeld,
                                       PointParameter(GameViewCentreX + dx, GameViewCentreY + dy));
  };
  send(WindowMessage::RightButtonDown);
  // Blocks the caller for 400 ms, even when there is no window.
  link_.platform().clock.sleepMs(400);
  send(WindowMessage::RightButtonUp);
}

void ClientInput::RightClickCentre() {
  RightClickAt(0, 0);
}

void ClientInput::RightClickBeside(const std::string& direction) {
  // The offsets are 32 pixels, and y grows downwards, so "up" is negative. An unknown direction
  // clicks the centre.
  if (direction == "up") return RightClickAt(0, -32);
  if (direction == "down") return RightClickAt(0, 32);
  if (direction == "left") return RightClickAt(-32, 0);
  if (direction == "right") return RightClickAt(32, 0);
  RightClickAt(0, 0);
}

bool ClientInput::IsKeyDown(std::uint8_t code) {
  return link_.platform().keys.asyncKeyDown(code);
}

} // namespace vandrel
