// No script may crash or hang its host: every limit ends the run with a clear error.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vandrel::script::testing {
namespace {

// Feeds the engine scripts that would loop, recurse or allocate without end and checks that a set
// error stops them. Two suites run tables of sources: one matches the error text and shows that
// script handlers cannot catch it, the other counts how many loop turns fit in a work budget.
// Single tests cover reuse after a failure, nesting depth at compile time, and odd lengths.
// small() supplies tight limits, so that runaway scripts fail quickly.
Limits small() {
  Limits l;
  l.workLimit = 20'000'000;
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
  // back() on an empty vector is undefined, so the message list is tested before its last entry is
  // shown.
  ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages.back());
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->text, GetParam().text);
  EXPECT_TRUE(r.output.empty()); // the handlers around the failure never ran
}

// The sizes are chosen against the 8,388,608 bytes of small(). StringGrowth doubles 2 characters
// and reaches that size after 22 doublings at the latest. HugeArray asks for 100,000,000 elements
// in one step, while ManySmallObjects gets there in pieces: 100,000 strings of 200 characters are
// 20,000,000 characters.
const LimitCase kLimitCases[] = {
    {"RunawayRecursion",
     "procedure down(n: integer); begin down(n + 1); end;\nbegin try down(0); except "
     "print('caught'); end; end.",
     "Stack overflow"},
    {"EndlessLoop", "begin try while true do ; except print('caught'); end; end.",
     "Script ran too long (work limit reached)"},
    {"EndlessRepeatWithWork",
     "var i: integer; begin try repeat i := i + 1 until false; except print('caught'); end; end.",
     "Script ran too long (work limit reached)"},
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

// GoogleTest builds test names from what the lambda returns, so each row's name must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Script, Limit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& tpi) {
                           return std::string(tpi.param.name);
                         });

TEST(Limits, TheEngineRunsAgainAfterALimitWasHit) {
  ScriptEngine engine;
  engine.setLimits(small());
  ASSERT_TRUE(engine.compile("var s: string; begin s := 'ab'; while true do s := s + s; end."));
  // The program is compiled once, so the later runs start from what a failed run left behind.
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
  // The blocks are not closed either, so the source is refused in any case; what counts is that
  // compile() returns at this depth.
  std::string blocks;
  for (int k = 0; k < 100000; ++k)
    blocks += "begin ";
  r = compileAndRun(blocks);
  EXPECT_FALSE(r.compiled);
}

// A negative length counts as 0 and a Copy start below 1 as 1, which gives "0" + "ab" + "" + "".
// Delete at index 0 changes nothing, Delete(s, 3, 99) cuts 'abc' to 'ab', and Insert past the end
// appends.
TEST(Limits, NegativeLengthsAndOddArgumentsAreHarmless) {
  EXPECT_EQ(
      output("var s: string; a: array of integer; begin SetLength(s, -5); SetLength(a, 0); "
             "print(IntToStr(Length(s) + Length(a)) + Copy('abc', -3, 2) + Copy('abc', 2, -1) + "
             "StringOfChar('x', -2)); s := 'abc'; Delete(s, 0, 9); Delete(s, 3, 99); "
             "Insert('z', s, 99); print(s); end."),
      (std::vector<std::string>{"0ab", "abz"}));
}

TEST(Limits, ANegativeArrayLengthIsAnError) {
  EXPECT_EQ(output("var a: array of integer; n: integer; begin n := -1; SetLength(a, n); end."),
            (std::vector<std::string>{"RUNTIME: Range check error"}));
  // a count beyond 32 bits is too large, not cut to its low bits (here 1)
  RunResult r =
      compileAndRun("var a: array of integer; n: int64; begin n := $100000001; SetLength(a, n); "
                    "print(IntToStr(Length(a))); end.",
                    small());
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->text, "Out of memory");
  EXPECT_TRUE(r.output.empty());
}

// Loops whose few instructions each do much work: the budget counts the work, so each ends
// after a number of turns in proportion to it. `print` gives up after 10,000 turns, which
// only a budget that counted instructions alone would reach.
struct WorkCase {
  const char* name;
  const char* source;
  int maxTurns;
};

class Work : public ::testing::TestWithParam<WorkCase> {};

TEST_P(Work, EndsWithinTheBudget) {
  Limits limits = small();
  limits.workLimit = 5'000'000;
  // Declared before the engine because the print routine keeps a reference to it.
  RunResult r;
  ScriptEngine engine;
  engine.setLimits(limits);
  engine.registerHost("procedure print(s: string);", [&r](const std::vector<HostValue>& a) {
    r.output.push_back(a[0].s);
    // The exception reaches the script as an error with this text, so the comparison with the work
    // limit text below then fails. RaisingInALoop calls print outside its try, so it cannot
    // swallow it.
    if (r.output.size() >= 10000) throw std::runtime_error("too many turns");
    return HostValue::none();
  });
  ASSERT_TRUE(engine.compile(GetParam().source));
  r.error = engine.run();
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->text, "Script ran too long (work limit reached)");
  EXPECT_LE(static_cast<int>(r.output.size()), GetParam().maxTurns);
  // Building the string or array must itself fit in the budget, or the loop would not be reached.
  EXPECT_GE(r.output.size(), 1u);
}

// maxTurns sets a least price per turn: 5,000,000 units over 40 turns is 125,000 for a search
// through 1,000,000 characters, and over 10 turns it is 500,000 for an array of 500,000 elements.
const WorkCase kWorkCases[] = {
    {"RaisingInALoop",
     "begin while true do begin print('.'); try raise Exception.Create('x'); except end; end; "
     "end.",
     5000},
    {"SearchingAHugeString",
     "var s: string; n: integer; begin s := StringOfChar('a', 1000000); while true do begin "
     "n := n + Pos('b', s); print('.'); end; end.",
     40},
    {"AllocatingABigArray",
     "var a: array of integer; begin while true do begin SetLength(a, 0); SetLength(a, 500000); "
     "print('.'); end; end.",
     10},
    {"PassingABigArrayByValue",
     "procedure p(x: array of integer); begin end;\nvar a: array of integer; begin "
     "SetLength(a, 200000); while true do begin p(a); print('.'); end; end.",
     30},
};

INSTANTIATE_TEST_SUITE_P(Script, Work, ::testing::ValuesIn(kWorkCases),
                         [](const ::testing::TestParamInfo<WorkCase>& tpi) {
                           return std::string(tpi.param.name);
                         });

} // namespace
} // namespace vandrel::script::testing
