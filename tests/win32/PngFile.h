#pragma once
// Writes 24-bit RGB pixels as a PNG file (deflate with fixed Huffman codes and a greedy
// match search: enough for screenshots of flat-coloured windows).
#include <cstdint>
#include <string>
#include <vector>

namespace vandrel::test {

// rgb holds width * height pixels, three bytes each, rows top to bottom.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace vandrel::test
