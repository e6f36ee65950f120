/*
 * Converts between UTF-8 and Latin-1, whose byte values equal the first 256 Unicode code points,
 * so no table is needed.
 */
#include "platform/linux/TitleText.h"

#include <cstdint>

namespace vandrel {

std::string utf8ToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i; // a stray continuation byte or a cut sequence
      continue;
    }
    // The shift leaves the lead byte's payload bits. For C3 A9, 0x7F >> 2 is 0x1F, the lead gives
    // 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    bool wellFormed = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) wellFormed = false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!wellFormed) {
      // Only the lead is skipped, so a valid character right after a broken sequence is kept.
      ++i;
      continue;
    }
    out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    i += length;
  }
  return out;
}

std::string latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // Two bytes are enough up to 0xFF: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

} // namespace vandrel
