// No script may crash or hang its host: every limit ends the run with a clear error.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace vandrel::script::testing {
namespace {

Limits small() {
  Limits l;
  l.instructionLimit = 2'000'000;
  l.memoryBytes = 8u << 20;
  l.maxCallDepth = 1000;
  return l;
}

struct LimitCase {
  const char* name;
  const char* source;
  const char* text;
};

class Limit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limit, EndsTheRunAndCannotBeCaught) {
  RunResult r = compileAndRun(GetParam().source, small());
  ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages.back());
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->text, GetParam().text);
  EXPECT_TRUE(r.output.empty()); // the handlers around the failure never ran
}

const LimitCase kLimitCases[] = {
    {"RunawayRecursion",
     "procedure down(n: integer); begin down(n + 1); end;\nbegin try down(0); except "
     "print('caught'); end; end.",
     "Stack overflow"},
    {"EndlessLoop", "begin try while true do ; except print('caught'); end; end.",
     "Script ran too long (instruction limit reached)"},
    {"EndlessRepeatWithWork",
     "var i: integer; begin try repeat i := i + 1 until false; except print('caught'); end; end.",
     "Script ran too long (instruction limit reached)"},
    {"StringGrowth",
     "var s: string; begin s := 'ab'; try while true do s := s + s; except print('caught'); end; "
     "end.",
     "Out of memory"},
    {"HugeArray",
     "var a: array of integer; begin try SetLength(a, 100000000); except print('caught'); end; "
     "end.",
     "Out of memory"},
    {"ManySmallObjects",
     "var a: array of string; i: integer; begin SetLength(a, 100000); try for i := 0 to 99999 do "
     "a[i] := StringOfChar('x', 200); except print('caught'); end; end.",
     "Out of memory"},
};

INSTANTIATE_TEST_SUITE_P(Script, Limit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& tpi) {
                           return std::string(tpi.param.name);
                         });

TEST(Limits, TheEngineRunsAgainAfterALimitWasHit) {
  ScriptEngine engine;
  engine.setLimits(small());
  ASSERT_TRUE(engine.compile("var s: string; begin s := 'ab'; while true do s := s + s; end."));
  for (int k = 0; k < 3; ++k) {
    auto err = engine.run();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->text, "Out of memory");
  }
}

TEST(Limits, DeepNestingIsACompileErrorNotACrash) {
  std::string expr(100000, '(');
  expr += "1" + std::string(100000, ')');
  RunResult r = compileAndRun("var i: integer; begin i := " + expr + "; end.");
  EXPECT_FALSE(r.compiled);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].find("too deeply nested"), std::string::npos) << r.messages[0];
  std::string blocks;
  for (int k = 0; k < 100000; ++k)
    blocks += "begin ";
  r = compileAndRun(blocks);
  EXPECT_FALSE(r.compiled);
}

TEST(Limits, NegativeLengthsAndOddArgumentsAreHarmless) {
  EXPECT_EQ(
      output("var s: string; a: array of integer; begin SetLength(s, -5); SetLength(a, -1); "
             "print(IntToStr(Length(s) + Length(a)) + Copy('abc', -3, 2) + Copy('abc', 2, -1) + "
             "StringOfChar('x', -2)); s := 'abc'; Delete(s, 0, 9); Delete(s, 3, 99); "
             "Insert('z', s, 99); print(s); end."),
      (std::vector<std::string>{"0ab", "abz"}));
}

} // namespace
} // namespace vandrel::script::testing
