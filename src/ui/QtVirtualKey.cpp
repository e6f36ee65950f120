#include "ui/QtVirtualKey.h"

#include "platform/NativeKeys.h"

#include <QKeyEvent>
#include <utility>

namespace vandrel {

namespace {

struct KeyCode {
  int qtKey;
  std::uint8_t virtualKey;
};

// Keys whose code does not follow from a range. Shifted symbols map to the key that types
// them on a US layout, as Windows reports the key and not the character.
constexpr KeyCode Named[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},          {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},       {Qt::Key_Return, 0x0D},       {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},       {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},     {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},       {Qt::Key_PageUp, 0x21},       {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},         {Qt::Key_Home, 0x24},         {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},          {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},      {Qt::Key_Print, 0x2C},        {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},      {Qt::Key_Help, 0x2F},         {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},        {Qt::Key_Sleep, 0x5F},        {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA},    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},       {Qt::Key_Plus, 0xBB},         {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},        {Qt::Key_Minus, 0xBD},        {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},      {Qt::Key_Greater, 0xBE},      {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},    {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},         {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},  {Qt::Key_QuoteDbl, 0xDE},     {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},           {Qt::Key_NumberSign, '3'},    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},      {Qt::Key_AsciiCircum, '6'},   {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},     {Qt::Key_ParenLeft, '9'},     {Qt::Key_ParenRight, '0'},
};

constexpr KeyCode Keypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

} // namespace

std::optional<std::uint8_t> VirtualKeyOf(int qtKey, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
      return static_cast<std::uint8_t>(0x60 + (qtKey - Qt::Key_0));
    for (const auto& key : Keypad)
      if (key.qtKey == qtKey) return key.virtualKey;
  }
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<std::uint8_t>(qtKey); // same codes as ASCII upper case and digits
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<std::uint8_t>(0x70 + (qtKey - Qt::Key_F1));
  for (const auto& key : Named)
    if (key.qtKey == qtKey) return key.virtualKey;
  return std::nullopt;
}

std::optional<std::uint8_t> VirtualKeyOf(const QKeyEvent& event) {
  // The system's key names the physical key, whatever the layout makes it type.
  if (const auto native = event.nativeVirtualKey(); native != 0) {
    if (const std::uint8_t code = platform::virtualKeyForNativeKey(native); code != 0) return code;
  }
  return VirtualKeyOf(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

} // namespace vandrel
