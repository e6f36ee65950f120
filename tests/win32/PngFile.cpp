/*
 * Builds a whole PNG in memory and writes it out in one go. WritePng puts a filter byte before
 * each pixel row, Deflate packs the result through BitWriter, and Chunk wraps each part with its
 * length and checksum. Two checksums are involved: Adler-32 over the unpacked rows inside the zlib
 * stream, and CRC-32 over each chunk.
 */
#include "PngFile.h"

#include <array>
#include <cstdio>

namespace vandrel::test {
namespace {

// Table-driven CRC-32, one byte per step. The complement on entry and exit lets an earlier result
// be passed as crc to carry on over further data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Packs bits into bytes from the lowest bit up. Deflate stores plain numbers low bit first but
// Huffman codes high bit first, hence two ways in: bits(6, 3) emits 0, 1, 1 and huffman(6, 3)
// emits 1, 1, 0.
class BitWriter {
public:
  void bits(std::uint32_t value, int count) { // least significant bit first
    for (int i = 0; i < count; ++i) {
      current_ |= static_cast<std::uint8_t>(((value >> i) & 1) << filled_);
      if (++filled_ == 8) flush();
    }
  }
  void huffman(std::uint32_t code, int length) { // most significant bit first
    for (int i = length - 1; i >= 0; --i)
      bits((code >> i) & 1, 1);
  }
  std::vector<std::uint8_t> finish() {
    // The unused high bits of a last partial byte stay zero. The buffer is moved out, so the
    // writer is finished after this.
    if (filled_ > 0) flush();
    return std::move(out_);
  }

private:
  void flush() {
    out_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
  std::vector<std::uint8_t> out_;
  std::uint8_t current_ = 0;
  int filled_ = 0;
};

// Writes a symbol of deflate's fixed code: 0 to 255 are bytes, 256 ends the block and higher ones
// are match lengths. Symbol 65 goes out as 0x71 in 8 bits, symbol 200 as 0x1C8 in 9.
void Literal(BitWriter& w, unsigned value) {
  if (value < 144)
    w.huffman(0x30 + value, 8);
  else if (value < 256)
    w.huffman(0x190 + value - 144, 9);
  else if (value < 280)
    w.huffman(value - 256, 7);
  else
    w.huffman(0xC0 + value - 280, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; smaller values would run the searches
// below off the front of their tables. Each value is sent as the largest base not above it plus
// the remainder in extra bits. Length 12 takes base 11, symbol 265, with one extra bit of 1;
// distance 6 takes base 5, code 4, also with an extra bit of 1.
void Match(BitWriter& w, unsigned length, unsigned distance) {
  static const unsigned lengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const unsigned distanceBase[] = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int code = 28;
  while (lengthBase[code] > length)
    --code;
  Literal(w, 257 + static_cast<unsigned>(code));
  w.bits(length - lengthBase[code], lengthExtra[code]);
  int d = 29;
  while (distanceBase[d] > distance)
    --d;
  w.huffman(static_cast<std::uint32_t>(d), 5);
  w.bits(distance - distanceBase[d], distanceExtra[d]);
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  constexpr std::size_t Window = 32768;
  constexpr std::size_t HashSize = 1 << 16;
  // The latest position entered for each hash of three bytes; -1 means none yet.
  std::vector<std::int64_t> last(HashSize, -1);
  BitWriter w;
  w.bits(1, 1); // the last block
  w.bits(1, 2); // fixed Huffman codes
  std::size_t i = 0;
  auto hash = [&](std::size_t at) {
    // Different triples can share a slot, which costs only a missed match, because candidates are
    // compared byte by byte.
    return ((data[at] << 16) ^ (data[at + 1] << 8) ^ data[at + 2]) * 2654435761u >> 16 &
           (HashSize - 1);
  };
  while (i < data.size()) {
    unsigned bestLength = 0, bestDistance = 0;
    if (i + 3 <= data.size()) {
      // The previous pixel and the last place with the same three bytes.
      const std::int64_t candidates[] = {static_cast<std::int64_t>(i) - 1,
                                         static_cast<std::int64_t>(i) - 3, last[hash(i)]};
      for (std::int64_t start : candidates) {
        // Deflate cannot point back further than 32768 bytes.
        if (start < 0 || i - static_cast<std::size_t>(start) > Window) continue;
        unsigned length = 0;
        // The source may overlap the bytes being matched: in a run of equal bytes, distance 1 can
        // cover 258 of them, since a decoder copies byte by byte.
        while (length < 258 && i + length < data.size() &&
               data[static_cast<std::size_t>(start) + length] == data[i + length])
          ++length;
        // On a tie the earlier candidate stays.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = static_cast<unsigned>(i - static_cast<std::size_t>(start));
        }
      }
      last[hash(i)] = static_cast<std::int64_t>(i);
    }
    if (bestLength >= 3) {
      Match(w, bestLength, bestDistance);
      // Positions inside the match are not entered in the hash table.
      i += bestLength;
    } else {
      Literal(w, data[i]);
      ++i;
    }
  }
  Literal(w, 256);
  return w.finish();
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the body alone, while the checksum covers the four type letters as well.
void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& body) {
  Put32(out, static_cast<std::uint32_t>(body.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Put32(out, Crc32(typed.data(), typed.size()));
}

} // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> raw;
  const auto stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0); // no filter
    const auto* row = rgb.data() + static_cast<std::size_t>(y) * stride;
    raw.insert(raw.end(), row, row + stride);
  }
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  const std::vector<std::uint8_t> deflated = Deflate(raw);
  zlib.insert(zlib.end(), deflated.begin(), deflated.end());
  // Adler-32 over the rows before packing, filter bytes included; a single zero byte gives a = 1,
  // b = 1, stored as 00 01 00 01.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(zlib, (b << 16) | a);

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", zlib);
  Chunk(file, "IEND", {});
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // The file is closed even after a short write, and a failed close counts as failure too, since
  // buffered data may be written only then.
  return std::fclose(out) == 0 && written;
}

} // namespace vandrel::test
