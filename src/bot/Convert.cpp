/*
 * Reads whole numbers from text and writes them as hexadecimal. The parsing rests on ParseDigits,
 * which yields an unsigned 32-bit magnitude or nothing; the callers add the sign, the range check
 * and the choice between an exception, a fallback and an empty result.
 */
#include "bot/Convert.h"

#include "bot/Errors.h"

#include <cstdio>

namespace vandrel {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint64_t> ParseDigits(const std::string& text, std::size_t from, int base) {
  if (from >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked at each digit, so the value before a step is below 2^32 and the 64-bit product
    // cannot overflow, however long the text.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return value;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  // The whole rest must be digits, so "12 " with its trailing blank and a lone "-" give nothing.
  const auto magnitude = ParseDigits(text, hex ? i + 1 : i, hex ? 16 : 10);
  if (!magnitude) return std::nullopt;
  if (hex && !negative) // "$FFFFFFFF" is -1, as 32-bit hexadecimal
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*magnitude));
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
  // Lets -2147483648 through but not 2147483648. Signed hexadecimal comes here too: "-$10" gives
  // -16.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(const std::string& text) {
  if (auto value = TryStrToInt(text)) return *value;
  throw ConversionError("\"" + text + "\" is an invalid integer");
}

std::uint32_t HexToInt(const std::string& text) {
  if (auto value = ParseDigits(text, 0, 16)) return static_cast<std::uint32_t>(*value);
  throw ConversionError("\"$" + text + "\" is an invalid integer");
}

std::uint32_t HexToIntDef(const std::string& text, std::uint32_t fallback) {
  if (auto value = ParseDigits(text, 0, 16)) return static_cast<std::uint32_t>(*value);
  return fallback;
}

std::string IntToHex(std::uint32_t value, int digits) {
  char buffer[16];
  // The width is a minimum: with 4 digits, 0x1F gives 001F and 0x12345 stays 12345.
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

} // namespace vandrel
