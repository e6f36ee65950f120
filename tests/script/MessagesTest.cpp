// Compiler messages and run-time errors: kind, place and text.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace vandrel::script::testing {
namespace {

// Pins the wording and place of what the engine reports, both for sources it refuses and for
// scripts that fail while running. Table rows go through compileAndRun: the compile suite compares
// the complete message list, and the run-time suite looks up the failing statement in the source
// and compares its offset with the reported position. The remaining tests mostly use ScriptEngine
// directly, to show which host declarations it takes, how arguments and results cross between
// script and host, and what becomes of an exception thrown by a host routine.
struct MessageCase {
  const char* name;
  const char* source;
  bool compiles;
  std::vector<std::string> messages;
};

class CompilerMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CompilerMessages, ReportsKindPlaceAndText) {
  const MessageCase& c = GetParam();
  RunResult r = compileAndRun(c.source);
  EXPECT_EQ(r.compiled, c.compiles);
  // Comparing whole vectors makes an extra message, a missing one or a changed order fail as well
  // as a wrong text.
  EXPECT_EQ(r.messages, c.messages);
}

const MessageCase kMessageCases[] = {
    {"UnknownIdentifier",
     "begin\n  x := 1;\nend.",
     false,
     {"[Error] (2:3): Unknown identifier 'x'"}},
    {"UnknownIdentifierInExpression",
     "var a: integer;\nbegin\n    a := foo + 1;\nend.",
     false,
     {"[Error] (3:10): Unknown identifier 'foo'"}},
    {"MissingSemicolonPointsAtTheEndOfTheLine",
     "var x: integer;\nbegin\n  x := 1\n  x := 2;\nend.",
     false,
     {"[Error] (3:9): ';' expected"}},
    {"MissingEnd", "begin\n  print('a');\n", false, {"[Error] (3:1): 'end' expected"}},
    {"MissingFinalDot", "begin\nend", false, {"[Error] (2:4): '.' expected"}},
    {"IncompatibleTypes",
     "var i: integer;\nbegin\n  i := 'abc';\nend.",
     false,
     {"[Error] (3:8): Incompatible types: 'Integer' and 'String'"}},
    {"WrongArgumentCount",
     "begin\n  print('a', 'b');\nend.",
     false,
     {"[Error] (2:3): Invalid number of parameters"}},
    {"VarArgumentMustBeAVariable",
     "procedure p(var x: integer); begin end;\nbegin\n  p(1 + 2);\nend.",
     false,
     {"[Error] (3:5): Variable required"}},
    {"AssignmentToLoopVariable",
     "var i: integer;\nbegin\n  for i := 1 to 2 do\n    i := 5;\nend.",
     false,
     {"[Error] (4:5): Illegal assignment to for-loop variable 'i'"}},
    {"DuplicateIdentifier",
     "var a: integer;\n    a: string;\nbegin end.",
     false,
     {"[Error] (2:5): Duplicate identifier 'a'"}},
    {"DuplicateCaseLabels",
     "var i: integer;\nbegin\n  case i of 1, 2: ; 5..9: ; 7: ; end;\nend.",
     false,
     {"[Error] (3:29): Duplicate case label"}},
    {"DuplicateStringCaseLabels",
     "var s: string;\nbegin\n  case s of 'a': ; 'A': ; 'a': ; end;\nend.",
     false,
     {"[Error] (3:27): Duplicate case label"}},
    {"ArrayTypedConstantsAndStartValuesAreNamedAsUnsupported",
     "const Foods: array[0..2] of integer = (3577, 3578, 3582);\nbegin end.",
     false,
     {"[Error] (1:7): Typed constants of type 'array[0..2] of Integer' are not supported"}},
    {"ArrayVariableStartValueIsNamedAsUnsupported",
     "var\n  Foods: array[0..1] of integer = (1, 2);\nbegin end.",
     false,
     {"[Error] (2:3): Variables of type 'array[0..1] of Integer' cannot be given a starting "
      "value"}},
    {"ForOverAFieldNeedsASimpleVariable",
     "type TR = record k: integer; end;\nvar r: TR;\nbegin\n  for r.k := 1 to 3 do ;\nend.",
     false,
     {"[Error] (4:7): For loop control variable must be simple local variable"}},
    {"SemicolonBeforeElse",
     "begin\n  if true then print('a');\n  else print('b');\nend.",
     false,
     {"[Error] (3:3): ';' not allowed before 'ELSE'"}},
    {"UnterminatedString",
     "begin\n  print('abc);\nend.",
     false,
     {"[Error] (2:9): Unterminated string"}},
    {"UnsatisfiedForward",
     "procedure p; forward;\nbegin end.",
     false,
     {"[Error] (1:11): Unsatisfied forward or external declaration: 'p'"}},
    {"ConstantDivisionByZero",
     "var i: integer;\nbegin\n  i := 1 div 0;\nend.",
     false,
     {"[Error] (3:10): Division by zero"}},
    {"BreakOutsideLoop",
     "begin\n  break;\nend.",
     false,
     {"[Error] (2:3): BREAK outside of a loop"}},
    {"UnusedVariablesGiveHintsButCompile",
     "var used, spare: integer;\nprocedure p;\nvar idle: string;\nbegin end;\nbegin\n  used := "
     "1;\nend.",
     true,
     {"[Hint] (1:11): Variable 'spare' never used", "[Hint] (3:5): Variable 'idle' never used"}},
    {"HintsBeforeTheErrorAreKept",
     "procedure p;\nvar idle: integer;\nbegin end;\nbegin\n  nothing;\nend.",
     false,
     {"[Hint] (2:5): Variable 'idle' never used", "[Error] (5:3): Unknown identifier 'nothing'"}},
};

INSTANTIATE_TEST_SUITE_P(Script, CompilerMessages, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& tpi) {
                           return std::string(tpi.param.name);
                         });

TEST(CompilerMessage, CarriesCharacterPosition) {
  ScriptEngine engine;
  ASSERT_FALSE(engine.compile("begin\n  foo;\nend."));
  // Guards the index below, which would be out of bounds on an empty list.
  ASSERT_EQ(engine.messages().size(), 1u);
  const CompilerMessage& m = engine.messages()[0];
  EXPECT_EQ(m.kind, CompilerMessage::Kind::Error);
  EXPECT_EQ(m.line, 2u);
  EXPECT_EQ(m.column, 3u);
  // The position counts from 0, unlike line and column, so the 8 characters before `foo` give 8
  // and not 9.
  EXPECT_EQ(m.position, 8u); // "begin\n  " is 8 characters
  EXPECT_EQ(m.text, "Unknown identifier 'foo'");
}

struct RuntimeCase {
  const char* name;
  const char* source;
  std::string text;
  // 0 stands for the main program, and the script's own routines count from 1 in order of
  // declaration. In DivisionByZeroInsideRoutine, `first` is 1 and `f` is 2.
  std::uint32_t procedure;
  const char* failingStatement; // the statement the error position must point at
};

class RuntimeErrors : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeErrors, EndTheRunWithTextAndPlace) {
  const RuntimeCase& c = GetParam();
  RunResult r = compileAndRun(c.source);
  ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages.back());
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->text, c.text);
  EXPECT_EQ(r.error->procedure, c.procedure);
  std::string src = c.source;
  // The error points at the start of the failing statement, not at the operator or index inside
  // it. find() returns the first match, so a row's text must not occur earlier in its source.
  EXPECT_EQ(r.error->position, src.find(c.failingStatement));
  // The bytecode position is taken from the error itself, so this fixes the form "text at
  // procedure.position" without tying the test to the code the compiler generates.
  EXPECT_EQ(r.error->boxText(), c.text + " at " + std::to_string(c.procedure) + "." +
                                    std::to_string(r.error->bytecodePosition));
}

// Each index row goes just past a bound: 4 in an array of 1..3, 0 in a dynamic array that was
// given no length and so is empty, and 3 in the string 'ab', whose characters count from 1. In the
// first row a is 1, so the divisor a - 1 is 0.
const RuntimeCase kRuntimeCases[] = {
    {"DivisionByZero", "var a, b: integer;\nbegin\n  a := 1;\n  b := a div (a - 1);\nend.",
     "Division by zero", 0, "b := a div"},
    {"DivisionByZeroInsideRoutine",
     "procedure first; begin end;\nfunction f(x: integer): integer;\nbegin\n  Result := 10 mod "
     "x;\nend;\n"
     "begin\n  first;\n  print(IntToStr(f(0)));\nend.",
     "Division by zero", 2, "Result := 10"},
    {"StaticArrayIndex",
     "var a: array[1..3] of integer; i: integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.",
     "Index out of range (4)", 0, "a[i] := 1"},
    {"DynamicArrayIndex", "var a: array of byte; i: integer;\nbegin\n  i := a[0];\nend.",
     "Index out of range (0)", 0, "i := a[0]"},
    {"StringIndex", "var s: string; c: char;\nbegin\n  s := 'ab';\n  c := s[3];\nend.",
     "Index out of range (3)", 0, "c := s[3]"},
    {"InvalidConversion", "var i: integer;\nbegin\n  i := StrToInt('12a');\nend.",
     "\"12a\" is an invalid integer", 0, "i := StrToInt"},
    {"RaiseWithoutHandler", "begin\n  raise Exception.Create('custom failure');\nend.",
     "custom failure", 0, "raise"},
};

INSTANTIATE_TEST_SUITE_P(Script, RuntimeErrors, ::testing::ValuesIn(kRuntimeCases),
                         [](const ::testing::TestParamInfo<RuntimeCase>& tpi) {
                           return std::string(tpi.param.name);
                         });

TEST(RuntimeError, HostRoutineErrorIsAScriptErrorAndCanBeCaught) {
  ScriptEngine engine;
  // The exception's what() text becomes the text of the script error, so it is worded here as the
  // script's user will see it.
  engine.registerHost("procedure jump(i:integer);", [](const std::vector<HostValue>& a) {
    if (a[0].i < 0)
      throw std::out_of_range("List index (" + std::to_string(a[0].i) + ") out of bounds");
    return HostValue::none();
  });
  ASSERT_TRUE(engine.compile("begin\n  jump(1);\n  jump(-1);\nend."));
  auto err = engine.run();
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->text, "List index (-1) out of bounds");
  // "begin\n" is 6 characters and "  jump(1);\n" is 11, so with two more spaces the failing second
  // call starts at 19. The first call returned normally.
  EXPECT_EQ(err->position, 19u);
  // The same engine takes a new script after the failed run. Here the handler swallows the host's
  // error, so run() reports none, in contrast to the limit errors, which handlers cannot catch.
  ASSERT_TRUE(engine.compile("begin try jump(-2); except end; end."));
  EXPECT_FALSE(engine.run().has_value());
}

TEST(HostRoutines, TheDeclarationsUsersScriptsRelyOnAreAccepted) {
  // The spellings vary on purpose: leading spaces, a missing final semicolon, several parameters
  // sharing one type, and an open array parameter. The parser of declarations has to take them as
  // they stand.
  const char* declarations[] = {
      "procedure cleartarget;",
      "procedure packet(packetbuffer:array of byte; len:integer);",
      "procedure say(s:string);",
      "procedure wait(ms:integer);",
      "procedure alarm;",
      "function gethp:integer;",
      " function getlabel:string;",
      " procedure setlabel(s:string);",
      "procedure memwriteinteger(adr,value,size:integer);",
      "procedure memwritestring(adr:integer;value:string;size:integer);",
      "function LongToByte(ii,aa:integer):integer;",
      "procedure usewith(itemid,x,y,z:integer);",
      "function iskey(code:byte):boolean",
  };
  ScriptEngine engine;
  std::vector<std::string> calls;
  for (const char* d : declarations)
    EXPECT_NO_THROW(engine.registerHost(d, [&calls, d](const std::vector<HostValue>& a) {
      // A record starts with the declaration exactly as registered, leading space included, which
      // is why some expected lines begin with a space.
      std::string line = d;
      for (const HostValue& v : a) {
        line += " ";
        if (v.kind == HostValue::Kind::String) {
          line += v.s;
        } else if (v.kind == HostValue::Kind::Bytes) {
          // Bytes are bracketed one by one, so that the array's length shows as well as its
          // values.
          for (std::uint8_t b : v.bytes)
            line += "<" + std::to_string(b) + ">";
        } else {
          line += std::to_string(v.i);
        }
      }
      calls.push_back(line);
      // One lambda serves all declarations and picks its result by the text in d: iskey compares
      // its argument with 0x71, getlabel gives "lbl", and the rest give 300, procedures included.
      return std::string(d).find("iskey") != std::string::npos ? HostValue::boolean(a[0].i == 0x71)
             : std::string(d).find("getlabel") != std::string::npos ? HostValue::string("lbl")
                                                                    : HostValue::integer(300);
    })) << d;
  // $70 + 1 is 0x71, so iskey is true and say runs. gethp gives 300, which passes through
  // LongToByte unchanged and is cut to a byte on assignment: 300 - 256 = 44. getlabel + 'x'
  // becomes "lblx".
  ASSERT_TRUE(engine.compile(
      "var b: array[0..2] of byte;\nbegin\n  if iskey($70 + 1) then say('exura');\n"
      "  b[0] := LongToByte(gethp, 1);\n  packet(b, 1);\n  setlabel(getlabel + 'x');\nend."))
      << engine.messages().back().toString();
  EXPECT_FALSE(engine.run().has_value());
  // Calls appear in the order the script makes them, an inner call before the routine that takes
  // its result. packet receives all three elements of the array although len is 1, so keeping to
  // len is the host routine's task.
  EXPECT_EQ(calls,
            (std::vector<std::string>{
                "function iskey(code:byte):boolean 113", "procedure say(s:string); exura",
                "function gethp:integer;", "function LongToByte(ii,aa:integer):integer; 300 1",
                "procedure packet(packetbuffer:array of byte; len:integer); <44><0><0> 1",
                " function getlabel:string;", " procedure setlabel(s:string); lblx"}));
}

TEST(HostRoutines, BadDeclarationsAreRefused) {
  ScriptEngine engine;
  EXPECT_THROW(engine.registerHost("procedure (x:integer);", nullptr), std::invalid_argument);
  EXPECT_THROW(engine.registerHost("procedure p(var x:integer);", nullptr), std::invalid_argument);
  // A null routine is accepted at registration, which shows that the refusals around it come from
  // the declarations. The next line differs from this one just in the case of the name, and that
  // is enough to clash.
  engine.registerHost("procedure p;", nullptr);
  EXPECT_THROW(engine.registerHost("procedure P;", nullptr), std::invalid_argument);
}

TEST(CompilerMessages, ANulByteIsAnErrorWhereverItIs) {
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal, so the text after the NUL survives; a plain C
  // string would end there. The columns count the characters before it: "  print('a');" has 13, so
  // the NUL is at 14. The other rows put it inside a string and inside a comment, where other
  // characters would be accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"begin\n  print('a');\0\nend."s, "[Error] (2:14): Invalid character '#0'"},
      {"begin print('a\0b'); end."s, "[Error] (1:15): Invalid character '#0'"},
      {"begin { \0 } end."s, "[Error] (1:9): Invalid character '#0'"},
  };
  for (const auto& [source, message] : cases) {
    RunResult r = compileAndRun(source);
    EXPECT_FALSE(r.compiled);
    EXPECT_EQ(r.messages, std::vector<std::string>{message});
  }
}

} // namespace
} // namespace vandrel::script::testing
