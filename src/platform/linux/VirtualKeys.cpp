#include "platform/linux/VirtualKeys.h"

#include <X11/keysym.h>
#include <array>
#include <cstddef>

namespace vandrel {
namespace {

struct KeyPair {
  std::uint8_t virtualKey;
  std::uint32_t keysym;
};

// The first pair of a code gives the keysym it is played with; later pairs only map back
// (keypad keys without Num Lock, shifted symbols of a US layout, side-specific modifiers).
constexpr KeyPair FixedPairs[] = {
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x09, XK_ISO_Left_Tab},
    {0x0C, XK_Clear},
    {0x0C, XK_KP_Begin},
    {0x0D, XK_Return},
    {0x0D, XK_KP_Enter},
    {0x10, XK_Shift_L},
    {0x10, XK_Shift_R},
    {0x11, XK_Control_L},
    {0x11, XK_Control_R},
    {0x12, XK_Alt_L},
    {0x12, XK_Alt_R},
    {0x12, XK_Meta_L},
    {0x12, XK_Meta_R},
    {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x21, XK_KP_Prior},
    {0x22, XK_Next},
    {0x22, XK_KP_Next},
    {0x23, XK_End},
    {0x23, XK_KP_End},
    {0x24, XK_Home},
    {0x24, XK_KP_Home},
    {0x25, XK_Left},
    {0x25, XK_KP_Left},
    {0x26, XK_Up},
    {0x26, XK_KP_Up},
    {0x27, XK_Right},
    {0x27, XK_KP_Right},
    {0x28, XK_Down},
    {0x28, XK_KP_Down},
    {0x29, XK_Select},
    {0x2B, XK_Execute},
    {0x2C, XK_Print},
    {0x2D, XK_Insert},
    {0x2D, XK_KP_Insert},
    {0x2E, XK_Delete},
    {0x2E, XK_KP_Delete},
    {0x2F, XK_Help},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},
    {0xBA, XK_colon},
    {0xBB, XK_equal},
    {0xBB, XK_plus},
    {0xBC, XK_comma},
    {0xBC, XK_less},
    {0xBD, XK_minus},
    {0xBD, XK_underscore},
    {0xBE, XK_period},
    {0xBE, XK_greater},
    {0xBF, XK_slash},
    {0xBF, XK_question},
    {0xC0, XK_grave},
    {0xC0, XK_asciitilde},
    {0xDB, XK_bracketleft},
    {0xDB, XK_braceleft},
    {0xDC, XK_backslash},
    {0xDC, XK_bar},
    {0xDD, XK_bracketright},
    {0xDD, XK_braceright},
    {0xDE, XK_apostrophe},
    {0xDE, XK_quotedbl},
    // Shifted digits of a US layout, so a key seen at its shifted level still maps back.
    {0x30, XK_parenright},
    {0x31, XK_exclam},
    {0x32, XK_at},
    {0x33, XK_numbersign},
    {0x34, XK_dollar},
    {0x35, XK_percent},
    {0x36, XK_asciicircum},
    {0x37, XK_ampersand},
    {0x38, XK_asterisk},
    {0x39, XK_parenleft},
};

// Runs of consecutive codes and keysyms: digits, letters, keypad digits, F1 to F24.
struct KeyRun {
  std::uint8_t firstKey;
  std::uint32_t firstKeysym;
  std::uint8_t count;
};
constexpr KeyRun Runs[] = {
    {0x30, XK_0, 10},    {0x41, XK_a, 26},
    {0x41, XK_A, 26}, // maps back only: the lower-case keysym comes first
    {0x60, XK_KP_0, 10}, {0x70, XK_F1, 24},
};

template <typename Visit> void forEachPair(Visit&& visit) {
  // Runs first, so a digit is played as XK_0 rather than as its shifted symbol.
  for (const KeyRun& run : Runs)
    for (std::uint8_t i = 0; i < run.count; ++i)
      if (visit(KeyPair{static_cast<std::uint8_t>(run.firstKey + i), run.firstKeysym + i})) return;
  for (const KeyPair& pair : FixedPairs)
    if (visit(pair)) return;
}

bool isSideSpecific(std::uint8_t virtualKey) {
  return virtualKey >= 0xA0 && virtualKey <= 0xA5;
}

} // namespace

std::uint32_t keysymForVirtualKey(std::uint8_t virtualKey) {
  std::uint32_t found = 0;
  forEachPair([&](const KeyPair& pair) {
    if (pair.virtualKey != virtualKey) return false;
    found = pair.keysym;
    return true;
  });
  return found;
}

std::uint8_t virtualKeyForKeysym(std::uint32_t keysym) {
  std::uint8_t found = 0;
  forEachPair([&](const KeyPair& pair) {
    if (pair.keysym != keysym || isSideSpecific(pair.virtualKey)) return false;
    found = pair.virtualKey;
    return true;
  });
  return found;
}

std::vector<std::uint8_t> virtualKeysForKeysym(std::uint32_t keysym) {
  std::vector<std::uint8_t> keys;
  forEachPair([&](const KeyPair& pair) {
    if (pair.keysym == keysym) keys.push_back(pair.virtualKey);
    return false;
  });
  return keys;
}

namespace {
constexpr std::array<std::pair<std::uint8_t, int>, 5> ButtonKeys{{
    {0x01, 1}, // VK_LBUTTON
    {0x02, 3}, // VK_RBUTTON
    {0x04, 2}, // VK_MBUTTON
    {0x05, 8}, // VK_XBUTTON1
    {0x06, 9}, // VK_XBUTTON2
}};
} // namespace

int pointerButtonForVirtualKey(std::uint8_t virtualKey) {
  for (const auto& [key, button] : ButtonKeys)
    if (key == virtualKey) return button;
  return 0;
}

std::uint8_t virtualKeyForPointerButton(int button) {
  for (const auto& [key, pointerButton] : ButtonKeys)
    if (pointerButton == button) return key;
  return 0;
}

} // namespace vandrel
