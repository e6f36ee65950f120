/*
 * Builds the display text of compiler messages and run-time errors from their own fields alone.
 */
#include "script/Messages.h"

namespace vandrel::script {

std::string CompilerMessage::toString() const {
  const char* name = kind == Kind::Hint ? "Hint" : kind == Kind::Warning ? "Warning" : "Error";
  return std::string("[") + name + "] (" + std::to_string(line) + ":" + std::to_string(column) +
         "): " + text;
}

// With procedure 2 and bytecodePosition 17, the text "Overflow" becomes "Overflow at 2.17".
std::string RuntimeError::boxText() const {
  return text + " at " + std::to_string(procedure) + "." + std::to_string(bytecodePosition);
}

} // namespace vandrel::script
