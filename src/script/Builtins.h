#pragma once
// The built-in routines that run inside the machine, one line each: the name scripts call it
// by, its parameters, its result and what it does. The BuiltinId enum, the compiler's type
// check of the plain ones, which arguments are objects (released after the call) and the
// table of run-time actions are all made from this list.
//
// Parameter and result letters:
//   s String   c Char   i Integer   u Cardinal   l Int64   f real   - no result
//   R the address of a variable, O the object holding it (the two arrive together)
//   * Format's list: the text, then the values as the instruction's tag string says
// A name in the second column is called as written, its arguments converted to the parameter
// types. An empty name is chosen by the compiler for an overloaded or special form (Abs of an
// integer or a real, SetLength of a string or an array, ...).
#include <cstddef>
#include <cstdint>

#define VANDREL_BUILTINS(X)                                                                        \
  X(StrToInt, "StrToInt", "s", 'i', "the integer a text spells; fails on anything else")           \
  X(StrToIntDef, "StrToIntDef", "si", 'i', "the integer a text spells, else the default")          \
  X(FloatToStr, "FloatToStr", "f", 's', "a real as text, up to 15 digits")                         \
  X(StrToFloat, "StrToFloat", "s", 'f', "the real a text spells; fails on anything else")          \
  X(Format, "", "*", 's', "Format(text, [values])")                                                \
  X(Copy, "", "sii", 's', "Copy(text, from, count), the count optional")                           \
  X(Pos, "Pos", "ss", 'i', "where the first text starts in the second, 0 when nowhere")            \
  X(Delete, "", "ROii", '-', "Delete(text variable, from, count)")                                 \
  X(Insert, "", "ROis", '-', "Insert(piece, text variable, at); the piece comes last here")        \
  X(UpperCase, "UpperCase", "s", 's', "a-z turned to A-Z")                                         \
  X(LowerCase, "LowerCase", "s", 's', "A-Z turned to a-z")                                         \
  X(Trim, "Trim", "s", 's', "the text without control characters and blanks at either end")        \
  X(Random, "", "i", 'i', "Random(n): 0 to n - 1 from the host's randomness")                      \
  X(RandomReal, "", "", 'f', "Random: 0 to 1")                                                     \
  X(Randomize, "Randomize", "", '-', "reseeds the host's randomness")                              \
  X(GetTickCount, "GetTickCount", "", 'u', "milliseconds of the host's clock")                     \
  X(Round, "Round", "f", 'l', "to the nearest integer, halves to even")                            \
  X(Trunc, "Trunc", "f", 'l', "the integer part")                                                  \
  X(AbsI, "", "l", 'l', "Abs of an integer (c = 1: kept to 32 bits)")                              \
  X(AbsF, "", "f", 'f', "Abs of a real")                                                           \
  X(SetLengthS, "", "ROl", '-', "SetLength of a string; a negative length empties it")             \
  X(SetLengthA, "", "ROl", '-', "SetLength of a dynamic array of block type c")                    \
  X(IntToHex, "IntToHex", "li", 's', "hex digits, padded with zeros to the given width")           \
  X(Sqrt, "Sqrt", "f", 'f', "the square root; fails below 0")                                      \
  X(StringOfChar, "StringOfChar", "ci", 's', "a text of n times the character")                    \
  X(ExceptionMessage, "ExceptionMessage", "", 's', "the text of the error being handled")          \
  X(MinI, "", "ll", 'l', "Min of integers")                                                        \
  X(MaxI, "", "ll", 'l', "Max of integers")                                                        \
  X(MinF, "", "ff", 'f', "Min of reals")                                                           \
  X(MaxF, "", "ff", 'f', "Max of reals")

namespace vandrel::script {

enum class BuiltinId : std::int32_t {
#define VANDREL_BUILTIN_ENUM(id, name, params, result, effect) id,
  VANDREL_BUILTINS(VANDREL_BUILTIN_ENUM)
#undef VANDREL_BUILTIN_ENUM
};

struct BuiltinInfo {
  const char* id;     // as the disassembler shows it
  const char* name;   // as scripts call it; empty for the compiler's own choices
  const char* params; // letters as above
  char result;
  const char* effect;
  // Arguments that are objects, one bit each: the machine releases them after the call.
  constexpr std::uint32_t objectArgs() const {
    std::uint32_t mask = 0;
    for (int k = 0; params[k]; ++k)
      if (params[k] == 's' || params[k] == 'O') mask |= 1u << k;
    return mask;
  }
};

inline constexpr BuiltinInfo kBuiltinInfo[] = {
#define VANDREL_BUILTIN_INFO(id, name, params, result, effect) {#id, name, params, result, effect},
    VANDREL_BUILTINS(VANDREL_BUILTIN_INFO)
#undef VANDREL_BUILTIN_INFO
};

inline const BuiltinInfo& builtinInfo(BuiltinId id) {
  return kBuiltinInfo[static_cast<std::size_t>(id)];
}

} // namespace vandrel::script
