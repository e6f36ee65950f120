#pragma once
// Text-to-number conversions with the messages users know from the original tool.
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

// Decimal, or hexadecimal with a leading "$"; optional sign; leading blanks allowed.
// Returns nothing when the text is not a 32-bit whole number.
std::optional<std::int32_t> TryStrToInt(const std::string& text);
// As TryStrToInt, throwing ConversionError: "\"text\" is an invalid integer".
std::int32_t StrToInt(const std::string& text);
// Hexadecimal digits only (either case), no prefix; throws ConversionError when not valid.
std::uint32_t HexToInt(const std::string& text);
// Hexadecimal digits only; the fallback when not valid (also for the empty text).
std::uint32_t HexToIntDef(const std::string& text, std::uint32_t fallback);
// At least `digits` upper-case hexadecimal digits, zero-padded.
std::string IntToHex(std::uint32_t value, int digits);

} // namespace vandrel
