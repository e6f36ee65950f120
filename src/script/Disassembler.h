#pragma once
// The byte code of a compiled program as text, one instruction a line, for people reading it.
#include "script/Bytecode.h"

#include <string>

namespace vandrel::script {

std::string disassemble(const Program& program);

} // namespace vandrel::script
