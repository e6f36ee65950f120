// The language, one small program per behaviour, checked by what it prints.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace vandrel::script::testing {
namespace {

// One row of the table: a program and the lines it should print. It is a plain aggregate, so the
// rows of kCases fill it by position, and swapping the first two values would still compile, with
// the program taken as the test name. Copying a row copies the two pointers and not their text,
// which holds because the rows point at string literals that live for the whole run.
struct Case {
  // Ends up as the last part of the full test name, so it has to be non-empty, unique within the
  // table and made of ASCII letters, digits and underscores. googletest aborts at start-up on a
  // duplicate, a blank or a hyphen here, which stops the whole test program and not just this row.
  const char* name;
  // The whole program, main block included. Adjacent C++ literals join with nothing between them,
  // so a piece that ends on a word needs its own trailing blank, and a line break exists only
  // where an escape writes one. CaseInsensitiveNamesAndComments depends on this: without the
  // newline after its `// line` comment, BEGIN and the rest of the program would belong to the
  // comment. A quote inside a Pascal string is doubled, so 'it''s' prints as it's.
  const char* source;
  // One entry for each print call that should run, in order. A line too many fails like a missing
  // one, which is how rows check code that must not run: BooleansShortCircuit expects f0, f2 and
  // f-1, so an f1 or f3 would show that the second operand was evaluated needlessly. In
  // FinallyRunsOnExitAndBreak the break at i = 2 skips the print of 2 but not the finally block,
  // hence f2 with no 2 before it.
  std::vector<std::string> expected;
};

// Has no members and no set-up, and only ties the test body to the row type. googletest builds a
// new fixture object for each row, so nothing is carried over through it.
class Language : public ::testing::TestWithParam<Case> {};

// Shared by the whole table, so a new behaviour needs a new row and not a new test. Each row runs
// and is reported as a test of its own, and a failed comparison in one doesn't keep the later ones
// from running.
TEST_P(Language, PrintsExpectedLines) {
  // Refers to the row googletest holds for the running test, which outlives this body, so the
  // vector needn't be copied.
  const Case& c = GetParam();
  // Numbers are compared as text, so sign and width show. (-1) shr 28 has to print 15, the top
  // four bits of a 32-bit value; a 64-bit shift would give 68719476735. Likewise, not 3000000000
  // on a cardinal is 4294967295 - 3000000000 = 1294967295. Blanks count too, as in "end ", where
  // ExceptionMessage must be empty again after the handlers. The source is added to the failure
  // message because the two lists alone don't show which statement printed what.
  EXPECT_EQ(output(c.source), c.expected) << c.source;
}

// Many rows sit on an edge of the language. 2 + 3 * 4 - 10 div 3 mod 2 groups as 2 + 12 - ((10 div
// 3) mod 2) = 14 - 1 = 13, and -7 div 2 truncates towards zero to -3, which leaves -1 for mod. A
// byte given 300 keeps 300 - 256 = 44, and a shortint given 200 becomes 200 - 256 = -56.
// Round(2.5) is 2 because halves go to the even number. The byte loop from 250 to 255 must stop
// after its sixth pass, since one more step would wrap to 0 and never pass the limit.
const Case kCases[] = {
    {"IntegerArithmeticAndPrecedence",
     "begin print(IntToStr(2 + 3 * 4 - 10 div 3 mod 2)); print(IntToStr(-7 div 2)); "
     "print(IntToStr(-7 mod 2)); print(IntToStr((1 + 2) * 3)); end.",
     {"13", "-3", "-1", "9"}},
    {"IntegerWrapsAt32Bits",
     "var i: integer; begin i := 2147483647; i := i + 1; print(IntToStr(i)); "
     "i := $7FFFFFFF; i := i * 2; print(IntToStr(i)); end.",
     {"-2147483648", "-2"}},
    {"NarrowTypesKeepTheirBits",
     "var b: byte; w: word; s: shortint; c: cardinal; x: integer;\n"
     "begin x := 300; b := x; print(IntToStr(b)); x := -1; w := x; print(IntToStr(w));\n"
     "x := 200; s := x; print(IntToStr(s)); x := -1; c := x; print(IntToStr(c)); end.",
     {"44", "65535", "-56", "4294967295"}},
    {"Int64AndHex",
     "var a: int64; begin a := $100000000; a := a * 3; print(IntToStr(a)); "
     "print(IntToStr($FF shl 4)); print(IntToStr((-1) shr 28)); end.",
     {"12884901888", "4080", "15"}},
    {"BitwiseAndShifts",
     "var x: integer; begin x := 6; print(IntToStr(x and 3)); print(IntToStr(x or 1)); "
     "print(IntToStr(x xor 5)); print(IntToStr(not x)); print(IntToStr(x shl 2)); end.",
     {"2", "7", "3", "-7", "24"}},
    {"RealsAndConversions",
     "var d: double; i: integer; begin d := 7 / 2; print(FloatToStr(d)); i := Round(2.5); "
     "print(IntToStr(i)); print(IntToStr(Trunc(-2.7))); print(FloatToStr(1.5e3 + 1)); "
     "print(FloatToStr(StrToFloat('0.25') * 2)); end.",
     {"3.5", "2", "-2", "1501", "0.5"}},
    {"BooleansShortCircuit",
     "function f(x: integer): boolean; begin print('f' + IntToStr(x)); Result := x > 0; end;\n"
     "var b: boolean; begin b := f(0) and f(1); b := f(2) or f(3); if b and not f(-1) then "
     "print('yes'); if (1 < 2) = true then print('eq'); end.",
     {"f0", "f2", "f-1", "yes", "eq"}},
    {"StringsIndexingAndConcatenation",
     "var s: string; c: char; begin s := 'abc'; c := s[2]; s[1] := 'X'; "
     "print(s + c + #33 + 'it''s'); print(IntToStr(Length(s))); s := s + s; print(s); end.",
     {"Xbcb!it's", "3", "XbcXbc"}},
    {"StringValueSemantics",
     "var a, b: string; begin a := 'hello'; b := a; b[1] := 'j'; print(a); print(b); "
     "a := a + '!'; print(b); end.",
     {"hello", "jello", "jello"}},
    {"StringBuiltins",
     "var s: string; begin print(Copy('abcdef', 2, 3)); print(Copy('abc', 5, 1) + '|'); "
     "print(IntToStr(Pos('cd', 'abcdef'))); s := 'abcdef'; Delete(s, 2, 2); print(s); "
     "Insert('XY', s, 2); print(s); print(UpperCase('aBc') + LowerCase('DeF')); "
     "print('[' + Trim('  x y  ') + ']'); print(IntToHex(255, 4)); "
     "print(StringOfChar('-', 3)); end.",
     {"bcd", "|", "3", "adef", "aXYdef", "ABCdef", "[x y]", "00FF", "---"}},
    {"ConversionsBetweenTextAndNumbers",
     "begin print(IntToStr(StrToInt('42') + StrToInt(' -8'))); print(IntToStr(StrToInt('$1F'))); "
     "print(IntToStr(StrToIntDef('x', 7))); print(IntToStr(Ord('A'))); print(Chr(66)); end.",
     {"34", "31", "7", "65", "B"}},
    {"Format",
     "begin print(Format('%d|%5d|%-4d|%s|%x|%.3f|%%', [42, 7, 3, 'ab', 255, 3.14159])); "
     "print(Format('%s=%d', ['n', -1])); end.",
     {"42|    7|3   |ab|FF|3.142|%", "n=-1"}},
    {"IfElseAndNestedIf",
     "var x: integer; begin x := 5; if x > 3 then if x > 10 then print('big') else print('mid') "
     "else print('small'); if x = 5 then print('five'); end.",
     {"mid", "five"}},
    {"LoopsBreakContinue",
     "var i, s: integer; begin s := 0; for i := 1 to 10 do begin if i = 3 then continue; "
     "if i = 6 then break; s := s + i; end; print(IntToStr(s)); i := 0; while true do begin "
     "i := i + 1; if i >= 4 then break; end; print(IntToStr(i)); repeat i := i - 1; "
     "if i = 2 then continue; until i <= 0; print(IntToStr(i)); "
     "for i := 3 downto 1 do print(IntToStr(i)); for i := 2 to 1 do print('never'); end.",
     {"12", "4", "0", "3", "2", "1"}},
    {"ForLoopAtTheTopOfTheRange",
     "var b: byte; n: integer; begin n := 0; for b := 250 to 255 do n := n + 1; "
     "print(IntToStr(n)); end.",
     {"6"}},
    {"CaseOrdinalAndString",
     "var i: integer; s: string; begin for i := 0 to 5 do case i of 0: print('zero'); 1, 2: "
     "print('small'); 3..4: print('mid') else print('other') end; s := 'exura'; case s of "
     "'exori': print('a'); 'exura': print('heal'); end; end.",
     {"zero", "small", "small", "mid", "mid", "other", "heal"}},
    {"RoutinesVarConstAndRecursion",
     "procedure swap(var a, b: integer); var t: integer; begin t := a; a := b; b := t; end;\n"
     "function fact(n: integer): integer; begin if n <= 1 then fact := 1 else fact := n * "
     "fact(n - 1); end;\nfunction greet(const who: string): string; begin Result := 'hi ' + "
     "who; end;\nvar x, y: integer; begin x := 1; y := 2; swap(x, y); print(IntToStr(x) + "
     "IntToStr(y)); print(IntToStr(fact(10))); print(greet('bob')); end.",
     {"21", "3628800", "hi bob"}},
    {"ForwardDeclarationsAndMutualRecursion",
     "function isOdd(n: integer): boolean; forward;\nfunction isEven(n: integer): boolean; "
     "begin if n = 0 then Result := true else Result := isOdd(n - 1); end;\nfunction "
     "isOdd(n: integer): boolean; begin if n = 0 then Result := false else Result := "
     "isEven(n - 1); end;\nbegin if isEven(10) and isOdd(7) then print('ok'); end.",
     {"ok"}},
    {"ExitLeavesTheRoutine",
     "procedure p(x: integer); begin if x > 0 then exit; print('neg'); end;\nbegin p(1); "
     "p(-1); exit; print('unreachable'); end.",
     {"neg"}},
    {"GlobalsFromRoutines",
     "var counter: integer; names: string;\nprocedure bump; begin counter := counter + 1; "
     "names := names + 'x'; end;\nbegin bump; bump; print(IntToStr(counter) + names); end.",
     {"2xx"}},
    {"StaticArraysAreValues",
     "var a, b: array[1..3] of integer; i: integer; begin for i := 1 to 3 do a[i] := i * 10; "
     "b := a; b[2] := 0; print(IntToStr(a[2]) + ' ' + IntToStr(b[2])); print(IntToStr(Low(a)) "
     "+ '..' + IntToStr(High(a)) + ' ' + IntToStr(Length(a))); end.",
     {"20 0", "1..3 3"}},
    {"DynamicArraysShareAndResize",
     "var a, b: array of integer; i: integer; begin SetLength(a, 3); for i := 0 to High(a) do "
     "a[i] := i; b := a; b[0] := 9; print(IntToStr(a[0])); SetLength(a, 5); a[4] := 4; "
     "print(IntToStr(Length(a)) + IntToStr(a[4]) + IntToStr(a[3])); SetLength(a, 0); "
     "print(IntToStr(Length(a))); end.",
     {"9", "540", "0"}},
    {"OpenArraysAndConstructors",
     "function sum(const xs: array of integer): integer; var i: integer; begin Result := 0; "
     "for i := 0 to High(xs) do Result := Result + xs[i]; end;\nvar s: array[5..7] of "
     "integer; begin print(IntToStr(sum([1, 2, $15]))); s[5] := 1; s[6] := 2; s[7] := 3; "
     "print(IntToStr(sum(s))); print(IntToStr(sum([]))); end.",
     {"24", "6", "0"}},
    {"RecordsAndArraysOfRecords",
     "type TPoint = record x, y: integer; name: string; end;\nvar p, q: TPoint; pts: array[0..1] "
     "of TPoint;\nprocedure move(var pt: TPoint); begin pt.x := pt.x + 1; end;\nbegin p.x := 1; "
     "p.y := 2; p.name := 'a'; q := p; q.x := 5; move(p); pts[1] := p; pts[1].name := 'b'; "
     "print(IntToStr(p.x) + IntToStr(q.x) + p.name + pts[1].name + IntToStr(pts[1].x)); end.",
     {"25ab2"}},
    {"NestedArrays",
     "var m: array[0..2, 0..2] of integer; i, j: integer; begin for i := 0 to 2 do for j := 0 "
     "to 2 do m[i, j] := i * 3 + j; print(IntToStr(m[2][1]) + IntToStr(m[1, 2])); end.",
     {"75"}},
    {"EnumerationsAndSets",
     "type TColor = (Red, Green, Blue); TColors = set of TColor;\nvar c: TColor; s: TColors; "
     "begin c := Green; print(IntToStr(Ord(c))); s := [Red, Blue]; if Blue in s then "
     "print('blue'); if not (c in s) then print('no green'); s := s + [c]; if s = [Red..Blue] "
     "then print('all'); if 'b' in ['a'..'c', 'x'] then print('in'); end.",
     {"1", "blue", "no green", "all", "in"}},
    {"ConstantsAndTypedInitialisers",
     "const F1 = $70; Name = 'exura'; Half = 0.5; Big = F1 * 1000;\nvar n: integer = 3;\n"
     "begin print(IntToStr(F1 + 1) + Name + FloatToStr(Half) + IntToStr(Big + n)); end.",
     {"113exura0.5112003"}},
    {"TryExceptAndFinally",
     "var x: integer; begin x := 0; try print(IntToStr(10 div x)); except print('caught: ' + "
     "ExceptionMessage); end; try try raise Exception.Create('boom'); finally print('cleanup'); "
     "end; except print(ExceptionMessage); end; end.",
     {"caught: Division by zero", "cleanup", "boom"}},
    {"FinallyRunsOnExitAndBreak",
     "procedure p; begin try exit; finally print('fin1'); end; end;\nvar i: integer; begin p; "
     "for i := 1 to 3 do try if i = 2 then break; print(IntToStr(i)); finally print('f' + "
     "IntToStr(i)); end; end.",
     {"fin1", "1", "f1", "f2"}},
    {"ReraiseInsideHandler",
     "begin try try StrToInt('x'); except print('inner'); raise; end; except print('outer ' "
     "+ ExceptionMessage); end; end.",
     {"inner", "outer \"x\" is an invalid integer"}},
    {"IncDecMinMaxAbs",
     "var i: integer; b: byte; a: array[0..1] of integer; begin i := 5; Inc(i); Inc(i, 10); "
     "Dec(i, 2); b := 255; Inc(b); a[1] := 1; Inc(a[1], 4); print(IntToStr(i) + ' ' + "
     "IntToStr(b) + ' ' + IntToStr(a[1])); print(IntToStr(Min(3, -2)) + IntToStr(Max(3, 9)) + "
     "IntToStr(Abs(-4))); end.",
     {"14 0 5", "-294"}},
    {"RandomAndTickCountComeFromHooks",
     "begin print(IntToStr(Random(100))); print(IntToStr(Random(100))); "
     "print(IntToStr(GetTickCount)); end.",
     {"0", "7", "1000"}},
    {"CaseInsensitiveNamesAndComments",
     "VAR Counter: Integer; { block } (* star *) // line\nBEGIN counter := 1; COUNTER := "
     "counter + 1; PRINT(inttostr(Counter)); END.",
     {"2"}},
    {"ProgramHeaderAndProcedureCallsWithoutParentheses",
     "program Demo;\nprocedure hello; begin print('hello'); end;\nbegin hello; hello(); end.",
     {"hello", "hello"}},
    {"AppendInPlaceKeepsOtherReferences",
     "var a, b: string; i: integer; begin a := 'x'; b := a; for i := 1 to 3 do a := a + "
     "IntToStr(i) + '.'; print(a); print(b); a := a + a; print(a); end.",
     {"x1.2.3.", "x", "x1.2.3.x1.2.3."}},
    {"AppendReadsTheTargetBeforeGrowingIt",
     "var s, t: string; begin s := 'x'; s := s + s + s; print(s); s := 'ab'; s := s + 'c' + s; "
     "print(s); t := 'q'; s := 'ab'; s := s + t + s + t; print(s); end.",
     {"xxx", "abcab", "abqabq"}},
    {"NotOfACardinalFlipsOnly32Bits",
     "var c: cardinal; begin c := 3000000000; print(IntToStr(not c)); c := 0; "
     "if not c = 4294967295 then print('max'); print(IntToStr(not Cardinal(5))); end.",
     {"1294967295", "max", "4294967290"}},
    {"StrToFloatIgnoresBlanksButRefusesOverflow",
     "var d: double; begin d := StrToFloat(' 1.5 '); print(FloatToStr(d * 2)); "
     "try d := StrToFloat('1e400'); except print(ExceptionMessage); end; end.",
     {"3", "\"1e400\" is an invalid float"}},
    {"ComparisonAgainstAConstantThenAnother",
     "var a, n: integer; begin a := 1; if a > 0 = true then print('gt'); "
     "if a < 5 = true then print('lt'); if a = 1 = true then print('eq'); "
     "if a >= 1 = true then print('ge'); if a <> 3 = true then print('ne'); "
     "if (a > 0) = (a < 0) then print('bad'); if not (a > 0) then print('bad'); "
     "n := 0; repeat a := a + 1; n := n + 1 until a = 3 = true; print(IntToStr(n)); "
     "while a <= 4 = true do a := a + 1; print(IntToStr(a)); end.",
     {"gt", "lt", "eq", "ge", "ne", "2", "5"}},
    {"ANestedHandlerGivesBackTheOuterException",
     "var i: integer; begin try try raise Exception.Create('outer'); except try raise "
     "Exception.Create('inner'); except print('in ' + ExceptionMessage); end; print('back ' + "
     "ExceptionMessage); raise; end; except on E: Exception do print('re ' + E.Message); end;\n"
     "for i := 1 to 2 do try raise Exception.Create('loop' + IntToStr(i)); except on E: "
     "Exception do begin if i = 1 then continue; print(E.Message); end; end;\n"
     "print('end ' + ExceptionMessage); end.",
     {"in inner", "back outer", "re outer", "loop2", "end "}},
};

// Without this the TEST_P body would have no rows to run on. ValuesIn takes its own copy of the
// array, whose length it gets from the type, so adding a row needs no count to be updated. The
// prefix and the row name give full names such as
// Script/Language.PrintsExpectedLines/NestedArrays, which a test filter can use to run a single
// row.
INSTANTIATE_TEST_SUITE_P(Script, Language, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tpi) {
                           // Replaces the default suffix, which is the row's index, so putting a
                           // row in the middle of the table doesn't rename the tests after it. The
                           // explicit std::string makes the lambda return a string and not the
                           // bare pointer.
                           return std::string(tpi.param.name);
                         });

} // namespace
} // namespace vandrel::script::testing
