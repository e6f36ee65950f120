/*
 * Lists a compiled program routine by routine for reading. For each instruction disassemble asks
 * opInfo for the name and a pattern of four operand letters, then passes every field whose letter
 * is not a dash to operand, which formats it by that letter. Table indices are checked before use,
 * so an instruction with a bad index is still printed.
 */
#include "script/Disassembler.h"

#include <cstdio>
#include <iterator>

namespace vandrel::script {

namespace {
// Generated from the opcode list, one entry each in list order. opInfo uses the Op value as the
// index, so the enum has to follow the same order.
constexpr OpInfo kOps[] = {
#define VANDREL_OP_INFO(name, operands, effect) {#name, operands, effect},
    VANDREL_OPCODES(VANDREL_OP_INFO)
#undef VANDREL_OP_INFO
};

// Writes the text as a Pascal literal: quotes are doubled and bytes outside 32 to 126 become codes
// between closed quotes, so a, line feed, b gives 'a'#10'b'. At most 40 bytes of the string are
// shown.
std::string quotedString(const Program& p, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= p.strings.size()) return "''";
  std::string out = "'";
  std::string_view text = p.strings[static_cast<std::size_t>(index)]->view();
  for (std::size_t k = 0; k < text.size() && k < 40; ++k) {
    auto c = static_cast<unsigned char>(text[k]);
    if (c == '\'')
      out += "''";
    else if (c >= 32 && c < 127)
      out.push_back(static_cast<char>(c));
    else
      out += "'#" + std::to_string(c) + "'";
  }
  return out + (text.size() > 40 ? "'..." : "'");
}

std::string prefixed(const char* prefix, std::int64_t v) {
  std::string out = prefix;
  out += std::to_string(v);
  return out;
}

std::string operand(const Program& p, char kind, std::int64_t v) {
  switch (kind) {
  case 'r':
    return prefixed("r", v);
  case 'i':
    // Immediates sit in an unsigned 16-bit field; the cast brings the sign back, so 65535 prints
    // as -1.
    return std::to_string(static_cast<std::int16_t>(v));
  case 'j':
    return prefixed("->", v);
  case 'g':
    return prefixed("g", v);
  case 'n': {
    std::string out = prefixed("#", v);
    if (v < 0 || static_cast<std::size_t>(v) >= p.numbers.size()) return out;
    // A slot does not say whether it holds an integer or a real, so both readings are printed: the
    // real 1.0 shows as 4607182418800017408 or 1.
    const Slot& s = p.numbers[static_cast<std::size_t>(v)];
    char real[32];
    std::snprintf(real, sizeof real, "%g", s.d);
    out += " (";
    out += std::to_string(s.i);
    out += " or ";
    out += real;
    out += ")";
    return out;
  }
  case 's':
    return quotedString(p, static_cast<std::int32_t>(v));
  case 't':
    return prefixed("type", v);
  case 'f':
    if (v >= 0 && static_cast<std::size_t>(v) < p.functions.size())
      return p.functions[static_cast<std::size_t>(v)].name;
    break;
  case 'h':
    if (p.hosts && v >= 0 && static_cast<std::size_t>(v) < p.hosts->size())
      return (*p.hosts)[static_cast<std::size_t>(v)].name;
    break;
  case 'b':
    if (v >= 0 && static_cast<std::size_t>(v) < std::size(kBuiltinInfo))
      return kBuiltinInfo[static_cast<std::size_t>(v)].id;
    break;
  default:
    break;
  }
  // Reached by letters without a case of their own and by name lookups whose index is out of
  // range, which then show the bare number.
  return std::to_string(v);
}
} // namespace

const OpInfo& opInfo(Op op) {
  auto k = static_cast<std::size_t>(op);
  // The four dashes make disassemble print no operands for an opcode beyond the table.
  static const OpInfo unknown{"?", "----", "not an instruction"};
  return k < std::size(kOps) ? kOps[k] : unknown;
}

std::string disassemble(const Program& p) {
  std::string out;
  for (std::size_t f = 0; f < p.functions.size(); ++f) {
    const Function& fn = p.functions[f];
    out += "routine " + std::to_string(f) + " " + fn.name + " (frame " +
           std::to_string(fn.frameSize) + ", " + std::to_string(fn.paramSlots) +
           " parameter cells)\n";
    for (std::size_t pc = 0; pc < fn.code.size(); ++pc) {
      const Ins& in = fn.code[pc];
      const OpInfo& info = opInfo(in.op);
      std::string line = std::to_string(pc);
      // Right-aligns the index in six columns. The size test matters because the subtraction is
      // unsigned and would wrap for a longer number.
      line.insert(0, line.size() < 6 ? 6 - line.size() : 0, ' ');
      line += "  ";
      line += info.name;
      line.append(line.size() < 20 ? 20 - line.size() : 0, ' ');
      // Field k belongs to pattern letter k, and a dash skips its field without shifting the rest:
      // "r-r-" prints a and c.
      const std::int64_t values[4] = {in.a, in.b, in.c, in.d};
      bool first = true;
      for (int k = 0; k < 4; ++k) {
        if (info.operands[k] == '-') continue;
        line += (first ? "" : ", ") + operand(p, info.operands[k], values[k]);
        first = false;
      }
      // Instructions without operands would otherwise keep the padding of the name column.
      while (!line.empty() && line.back() == ' ')
        line.pop_back();
      out += line + "\n";
    }
  }
  return out;
}

} // namespace vandrel::script
