#pragma once
// Comparisons in one form: "lhs <kind> rhs", rhs a register or a small constant. Every
// conditional jump and every value comparison the compiler emits is derived from it here, so
// negating or mirroring a comparison is written once.
#include "script/Bytecode.h"

#include <cstdint>
#include <optional>

namespace vandrel::script {

enum class CmpKind : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// not (a < b) is a >= b: exact for ordinals (not for reals, where NaN compares false)
CmpKind negated(CmpKind k);
// a < b is b > a
CmpKind mirrored(CmpKind k);

// Whether `a <kind> b` holds, for folding comparisons of constants.
template <typename T> bool holds(CmpKind kind, const T& a, const T& b) {
  switch (kind) {
  case CmpKind::Eq:
    return a == b;
  case CmpKind::Ne:
    return a != b;
  case CmpKind::Lt:
    return a < b;
  case CmpKind::Le:
    return a <= b;
  case CmpKind::Gt:
    return b < a;
  case CmpKind::Ge:
    return b <= a;
  }
  return false;
}

struct Comparison {
  CmpKind kind = CmpKind::Eq;
  std::uint16_t lhs = 0;
  bool rhsImm = false;
  std::uint16_t rhs = 0; // register, when !rhsImm
  std::int16_t imm = 0;  // constant, when rhsImm
};

// The jump taken when the ordinal comparison holds.
Ins jumpWhen(const Comparison& c, std::int32_t target);
// The comparison under which a conditional jump is taken; nothing for other instructions.
std::optional<Comparison> jumpCondition(const Ins& in);
// The same jump taken in exactly the other case.
std::optional<Ins> invertedJump(const Ins& in);

enum class CmpDomain : std::uint8_t { Ordinal, Real, String };
// dst := lhs <kind> rhs as a boolean, both operands in registers.
Ins valueCompare(CmpDomain domain, CmpKind kind, std::uint16_t dst, std::uint16_t lhs,
                 std::uint16_t rhs);

} // namespace vandrel::script
