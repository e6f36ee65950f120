#pragma once
// Text to number and back, the way the classic Pascal run-time library does it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vandrel::script {

// Leading blanks, an optional sign, then decimal digits or $hex / 0x hex; nothing after.
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t lo = INT32_MIN,
                                         std::int64_t hi = INT32_MAX);
std::optional<double> parseReal(std::string_view text);
// "1.5", "100", "1E20": at most 15 significant digits.
std::string formatReal(double v);
// The conversion error texts.
std::string invalidInteger(std::string_view text); // "abc" is an invalid integer
std::string invalidReal(std::string_view text);    // "abc" is an invalid float

} // namespace vandrel::script
