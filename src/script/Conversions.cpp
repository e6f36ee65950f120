/*
 * Reads integers and reals from text, writes reals as text, and builds the messages for text that
 * does not convert. Both parsers report failure as an empty optional and leave it to the caller to
 * raise an error with the matching message.
 */
#include "script/Conversions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vandrel::script {

std::optional<std::int64_t> parseInteger(std::string_view t, std::int64_t lo, std::int64_t hi) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Blank text, a lone sign, or a prefix such as "$" or "0x" with no digit behind it is refused
  // here.
  if (i >= t.size()) return std::nullopt;
  std::uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > (std::uint64_t(1) << 63)) return std::nullopt;
  }
  std::int64_t r;
  if (negative) {
    // The magnitude 2^63 has no positive int64_t form, so it is mapped directly to INT64_MIN
    // instead of being cast and negated.
    r = v == (std::uint64_t(1) << 63) ? INT64_MIN : -static_cast<std::int64_t>(v);
  } else {
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    r = static_cast<std::int64_t>(v);
  }
  // Hex literals may spell the bits of a negative Integer: $FFFFFFFF is -1.
  if (base == 16 && !negative && hi == INT32_MAX && r > INT32_MAX && r <= UINT32_MAX)
    r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
  // Tested after the hex adjustment: with the default bounds $FFFFFFFF passes as -1, while decimal
  // 4294967295 is refused.
  if (r < lo || r > hi) return std::nullopt;
  return r;
}

std::optional<double> parseReal(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
    ++i;
  // Blanks after the number are dropped as well, which parseInteger does not do: "12 " is accepted
  // here and refused there.
  std::size_t j = t.size();
  while (j > i && (t[j - 1] == ' ' || t[j - 1] == '\t'))
    --j;
  std::string s(t.substr(i, j - i));
  if (s.empty()) return std::nullopt;
  // Filtering the characters first shuts out spellings that strtod accepts by itself, such as
  // "inf", "nan" and "0x10".
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be consumed: for "1.5e" strtod stops at the e, so the result is empty and
  // not 1.5.
  if (!end || *end != 0 || std::isinf(v)) return std::nullopt; // overflow is no number either
  return v;
}

std::string formatReal(double v) {
  if (std::isnan(v)) return "Nan";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char buf[64];
  // The G format drops trailing zeros and changes to an exponent only for very large or small
  // values, so 100 stays "100".
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  // 1E+20 -> 1E20, 1E-05 -> 1E-5
  std::string mant = s.substr(0, e);
  std::string ex = s.substr(e + 1);
  bool neg = !ex.empty() && ex[0] == '-';
  if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.erase(0, 1);
  // Stops at the last digit, so an exponent is never left empty.
  while (ex.size() > 1 && ex[0] == '0')
    ex.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + ex;
}

std::string invalidInteger(std::string_view text) {
  std::string r = "\"";
  r.append(text).append("\" is an invalid integer");
  return r;
}

std::string invalidReal(std::string_view text) {
  std::string r = "\"";
  r.append(text).append("\" is an invalid float");
  return r;
}

} // namespace vandrel::script
