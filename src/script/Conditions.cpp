/*
 * Turns comparisons into jump and compare instructions, and reads conditional jumps back into
 * comparisons. jumpWhen and jumpCondition search the same two tables in opposite directions, and
 * invertedJump chains them with a negation in between. Between registers, Gt and Ge have no opcode
 * of their own and are expressed by mirroring the kind and exchanging the operands.
 */
#include "script/Conditions.h"

namespace vandrel::script {

CmpKind negated(CmpKind k) {
  switch (k) {
  case CmpKind::Eq:
    return CmpKind::Ne;
  case CmpKind::Ne:
    return CmpKind::Eq;
  case CmpKind::Lt:
    return CmpKind::Ge;
  case CmpKind::Le:
    return CmpKind::Gt;
  case CmpKind::Gt:
    return CmpKind::Le;
  case CmpKind::Ge:
    return CmpKind::Lt;
  }
  return k;
}

// Keeps the meaning once the operands trade places, whereas negated flips the outcome. Eq and Ne
// are symmetric and come back as they are.
CmpKind mirrored(CmpKind k) {
  switch (k) {
  case CmpKind::Lt:
    return CmpKind::Gt;
  case CmpKind::Le:
    return CmpKind::Ge;
  case CmpKind::Gt:
    return CmpKind::Lt;
  case CmpKind::Ge:
    return CmpKind::Le;
  default:
    return k;
  }
}

namespace {
// The register forms exist for Eq, Ne, Lt and Le; Gt and Ge swap the operands.
struct RegJump {
  CmpKind kind;
  Op op;
};
constexpr RegJump kRegJumps[] = {
    {CmpKind::Eq, Op::JEq}, {CmpKind::Ne, Op::JNe}, {CmpKind::Lt, Op::JLt}, {CmpKind::Le, Op::JLe}};
constexpr RegJump kImmJumps[] = {{CmpKind::Eq, Op::JEqK}, {CmpKind::Ne, Op::JNeK},
                                 {CmpKind::Lt, Op::JLtK}, {CmpKind::Le, Op::JLeK},
                                 {CmpKind::Gt, Op::JGtK}, {CmpKind::Ge, Op::JGeK}};
} // namespace

Ins jumpWhen(const Comparison& c, std::int32_t target) {
  // The immediate table covers all six kinds, so a comparison with a constant returns from this
  // loop and never reaches the register path, which would read c.rhs.
  if (c.rhsImm) {
    for (const RegJump& j : kImmJumps)
      if (j.kind == c.kind) return Ins{j.op, c.lhs, static_cast<std::uint16_t>(c.imm), 0, target};
  }
  // For r1 > r2 the kind becomes Lt with a = 2 and b = 1, that is JLt r2, r1.
  bool swap = c.kind == CmpKind::Gt || c.kind == CmpKind::Ge;
  CmpKind k = swap ? mirrored(c.kind) : c.kind;
  std::uint16_t a = swap ? c.rhs : c.lhs, b = swap ? c.lhs : c.rhs;
  for (const RegJump& j : kRegJumps)
    if (j.kind == k) return Ins{j.op, a, b, 0, target};
  return Ins{Op::Jmp, 0, 0, 0, target};
}

std::optional<Comparison> jumpCondition(const Ins& in) {
  Comparison c;
  c.lhs = in.a;
  if (in.op == Op::JT || in.op == Op::JF) {
    // JT and JF test a register against zero, so the constant keeps its default of 0.
    c.kind = in.op == Op::JT ? CmpKind::Ne : CmpKind::Eq;
    c.rhsImm = true;
    return c;
  }
  for (const RegJump& j : kImmJumps)
    if (j.op == in.op) {
      c.kind = j.kind;
      c.rhsImm = true;
      // Restores the sign that jumpWhen's unsigned field hides: -1 is stored as 65535 and read
      // back as -1.
      c.imm = static_cast<std::int16_t>(in.b);
      return c;
    }
  for (const RegJump& j : kRegJumps)
    if (j.op == in.op) {
      c.kind = j.kind;
      c.rhs = in.b;
      return c;
    }
  return std::nullopt;
}

std::optional<Ins> invertedJump(const Ins& in) {
  // Taken before the general route, which would turn JT into JEqK with constant 0 instead of JF.
  if (in.op == Op::JT) return Ins{Op::JF, in.a, 0, 0, in.d};
  if (in.op == Op::JF) return Ins{Op::JT, in.a, 0, 0, in.d};
  auto c = jumpCondition(in);
  if (!c) return std::nullopt;
  c->kind = negated(c->kind);
  return jumpWhen(*c, in.d);
}

Ins valueCompare(CmpDomain domain, CmpKind kind, std::uint16_t dst, std::uint16_t lhs,
                 std::uint16_t rhs) {
  // Eq, Ne, Lt, Le of each domain; Gt and Ge swap the operands.
  static constexpr Op kOps[3][4] = {{Op::Eq, Op::Ne, Op::Lt, Op::Le},
                                    {Op::EqF, Op::NeF, Op::LtF, Op::LeF},
                                    {Op::EqS, Op::NeS, Op::LtS, Op::LeS}};
  // Swapping, unlike negating, stays right for reals: with a NaN operand a > b becomes b < a,
  // which is still false.
  bool swap = kind == CmpKind::Gt || kind == CmpKind::Ge;
  CmpKind k = swap ? mirrored(kind) : kind;
  // The row is the domain's enum value and the column the kind's. After the swap k is one of the
  // first four kinds, so the column stays within 0 to 3.
  Op op = kOps[static_cast<int>(domain)][static_cast<int>(k)];
  return swap ? Ins{op, dst, rhs, lhs, 0} : Ins{op, dst, lhs, rhs, 0};
}

} // namespace vandrel::script
