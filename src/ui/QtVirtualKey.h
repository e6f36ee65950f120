#pragma once
// The Windows virtual-key code of a Qt key event, the code the hotkey list stores.
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace vandrel {

std::optional<std::uint8_t> VirtualKeyOf(int qtKey, bool keypad);
std::optional<std::uint8_t> VirtualKeyOf(const QKeyEvent& event);

} // namespace vandrel
