#pragma once
// Compiler messages and run-time errors as the engine reports them.
#include "script/Lexer.h"

#include <cstdint>
#include <string>

namespace vandrel::script {

struct CompilerMessage {
  enum class Kind : std::uint8_t { Hint, Warning, Error };
  Kind kind = Kind::Error;
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::uint32_t position = 0; // character offset in the script text
  std::string text;

  // "[Error] (3:5): Unknown identifier 'foo'"
  std::string toString() const;
};

struct RuntimeError {
  std::string text;
  std::uint32_t procedure = 0; // 0 is the main block, then the script's routines in order
  std::uint32_t bytecodePosition = 0;
  std::uint32_t position = 0; // character offset of the failing statement

  // The runner's box text: text, " at ", procedure, ".", position.
  std::string boxText() const;
};

} // namespace vandrel::script
