#pragma once
#include <cstdint>

namespace vandrel {

// Window handles are 32-bit on both platforms (X11 window ids are 32-bit).
using WindowHandle = std::uint32_t;
using ProcessId = std::uint32_t; // 0 = no process

struct WindowRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Window messages used towards the client, with their Windows values.
namespace WindowMessage {
inline constexpr std::uint32_t KeyDown = 0x0100;
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t RightButtonDown = 0x0204;
inline constexpr std::uint32_t RightButtonUp = 0x0205;
inline constexpr std::uint32_t RightButtonHeld = 2; // first parameter of both button messages
} // namespace WindowMessage

} // namespace vandrel
