#pragma once
// Helpers for the table tests of the foundation: readable case names and byte dumps.
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace vandrel {
namespace {

// A table row prints as its name, so test names and failure messages read as the case.
template <class Row>
requires requires(const Row& row) {
  { row.name } -> std::convertible_to<const char*>;
}
std::ostream& operator<<(std::ostream& os, const Row& row) {
  return os << row.name;
}

struct CaseName {
  template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

// "64 00 00": upper-case hexadecimal digits separated by one blank.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (const auto b : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", b);
    out += digits;
  }
  return out;
}

} // namespace
} // namespace vandrel
