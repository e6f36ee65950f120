// Text-to-number conversions and their error messages.
#include "bot/Convert.h"
#include "../client/CaseTable.h"
#include "bot/Errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vandrel {
namespace {

// The text is kept apart from the name because the error message has to quote exactly what was
// passed in, blanks included.
struct IntCase {
  const char* name;
  std::string text;
  std::optional<std::int32_t> expected; // nullopt: not a whole number
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

// Puts both entry points through the same row, so the optional form and the throwing form have to
// agree: nullopt from TryStrToInt goes with a ConversionError from StrToInt.
TEST_P(StrToIntTest, DecimalOrDollarHex) {
  const auto& c = GetParam();
  EXPECT_EQ(TryStrToInt(c.text), c.expected);
  if (c.expected) {
    EXPECT_EQ(StrToInt(c.text), *c.expected);
  } else {
    // Caught by hand because the message is checked too. A call that returns normally reaches
    // ADD_FAILURE, and an exception of another type leaves the test body and fails the test.
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "no error for \"" << c.text << "\"";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + c.text + "\" is an invalid integer");
    }
  }
}

// Decimal text must fit the signed range, so 2147483648 is refused, while hexadecimal is taken as
// a 32-bit pattern and $FFFFFFFF becomes -1. $100000000 would need 33 bits. Blanks may lead but
// not trail, and a sign stands before the dollar: -$10 is -16. GoogleTest needs the generated case
// names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    ::testing::Values(
        IntCase{"Zero", "0", 0}, IntCase{"Decimal", "2006", 2006}, IntCase{"Negative", "-17", -17},
        IntCase{"Plus", "+5", 5}, IntCase{"LeadingBlanks", "  12", 12},
        IntCase{"LeadingZeros", "007", 7}, IntCase{"Hex", "$70", 0x70},
        IntCase{"LowerHex", "$ff", 255}, IntCase{"HexAllOnesIsMinusOne", "$FFFFFFFF", -1},
        IntCase{"HexHandle", "$000A03F2", 0xA03F2}, IntCase{"NegativeHex", "-$10", -16},
        IntCase{"Largest", "2147483647", INT32_MAX}, IntCase{"Smallest", "-2147483648", INT32_MIN},
        IntCase{"Letters", "abc", std::nullopt}, IntCase{"Empty", "", std::nullopt},
        IntCase{"Blank", " ", std::nullopt}, IntCase{"TrailingBlank", "12 ", std::nullopt},
        IntCase{"Fraction", "1.5", std::nullopt}, IntCase{"DollarOnly", "$", std::nullopt},
        IntCase{"BadHexDigit", "$1G", std::nullopt}, IntCase{"SignOnly", "-", std::nullopt},
        IntCase{"TooLarge", "2147483648", std::nullopt},
        IntCase{"TooSmall", "-2147483649", std::nullopt},
        IntCase{"HexTooLong", "$100000000", std::nullopt},
        IntCase{"Huge", "99999999999999999999999", std::nullopt}),
    CaseName());

// Spells the message out as a literal, whereas the table test builds its expected text from the
// row.
TEST(StrToInt, TheMessageQuotesTheText) {
  try {
    StrToInt("abc");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"abc\" is an invalid integer");
  }
}

struct HexCase {
  const char* name;
  std::string text;
  // Unsigned, so FFFFFFFF is expected as 4294967295 here and not as -1.
  std::optional<std::uint32_t> expected;
};

class HexToIntTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToIntTest, DigitsOnlyWithFallback) {
  const auto& c = GetParam();
  // No row expects 0xDEAD as its parsed value, so getting it back can only mean that the fallback
  // was used.
  EXPECT_EQ(HexToIntDef(c.text, 0xDEAD), c.expected.value_or(0xDEAD));
  if (c.expected) {
    EXPECT_EQ(HexToInt(c.text), *c.expected);
  } else {
    EXPECT_THROW(HexToInt(c.text), ConversionError);
  }
}

// The dollar prefix that StrToInt accepts is refused here, and so is a trailing blank. Eight
// digits are the most that fit; the ninth in 100000000 makes it too long.
INSTANTIATE_TEST_SUITE_P(Cases, HexToIntTest,
                         ::testing::Values(HexCase{"Upper", "1F", 31}, HexCase{"Lower", "ff", 255},
                                           HexCase{"Max", "FFFFFFFF", 0xFFFFFFFF},
                                           HexCase{"LeadingZeros", "000A03F2", 0xA03F2},
                                           HexCase{"Empty", "", std::nullopt},
                                           HexCase{"DollarPrefix", "$1F", std::nullopt},
                                           HexCase{"NotHex", "xyz", std::nullopt},
                                           HexCase{"Blank", "1F ", std::nullopt},
                                           HexCase{"TooLong", "100000000", std::nullopt}),
                         CaseName());

// The message puts a dollar sign before the digits although the caller passed none: zz is reported
// as $zz.
TEST(HexToInt, TheMessageShowsTheTextAsHexadecimal) {
  try {
    HexToInt("zz");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"$zz\" is an invalid integer");
  }
}

TEST(IntToHex, UpperCaseZeroPadded) {
  EXPECT_EQ(IntToHex(0xA03F2, 8), "000A03F2");
  EXPECT_EQ(IntToHex(0xFFFFFFFF, 8), "FFFFFFFF");
  // The width is a minimum. 0x1ABC needs four digits and keeps them all when two are asked for,
  // while 0xA03F2 has five and gets three zeros to fill eight.
  EXPECT_EQ(IntToHex(0x1ABC, 2), "1ABC");
}

} // namespace
} // namespace vandrel
