// Expressions: the grammar, the type rules of the operators and constant folding.
#include "script/Compiler.h"
#include "script/CompilerSupport.h"

#include <cmath>
#include <functional>

namespace vandrel::script {

using namespace compiler;

// ---- operators ----------------------------------------------------------------------------

void Compiler::requireBoolean(const Expr& e, SourcePos where) {
  // A missing type is reported as the void type, so an operand without a value gives the usual
  // mismatch message instead of a null dereference.
  if (!e.type || !e.type->isBoolean())
    failAt(where, incompatible(T().boolean, e.type ? e.type : T().voidType));
}

// Constants are folded here and emit no code; a runtime integer picks the 32-bit or 64-bit
// instruction and result type together, from fits32().
Expr Compiler::unaryMinus(Expr e, SourcePos where) {
  if (e.type->isReal()) {
    if (e.loc == Loc::Const) return constReal(-e.f);
    return unary(Op::NegF, std::move(e), T().real);
  }
  if (!e.type->isInteger()) failAt(where, "Operator not applicable to this operand type");
  if (e.loc == Loc::Const) {
    // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow. It must be
    // caught before the fold below.
    if (e.i == INT64_MIN) failAt(where, "Overflow in constant expression");
    return constInt(-e.i);
  }
  bool wide = !e.type->fits32();
  return unary(wide ? Op::NegL : Op::Neg, std::move(e), wide ? T().int64 : T().integer);
}

// Boolean operands are inverted logically and integers bit by bit. So not of a false boolean is
// true, while not 5 on integers is -6.
Expr Compiler::notExpr(Expr e, SourcePos where) {
  if (e.type->isBoolean()) {
    if (e.loc == Loc::Const) return constInt(!e.i, T().boolean);
    if (e.loc == Loc::Cmp) {
      // not (a < b) is a >= b: the deferred comparison turns round
      e.cmp.kind = negated(e.cmp.kind);
      return e;
    }
    return unary(Op::NotB, std::move(e), T().boolean);
  }
  if (!e.type->isInteger()) failAt(where, "Operator not applicable to this operand type");
  // Flipping works on a 64-bit value, which also sets the upper half. For the constant 0, ~0 is
  // -1, and cutting it to 32 bits gives 4294967295. The runtime path does the same with Not
  // followed by TruncU32.
  if (e.type->width == OrdWidth::UInt32) {
    // not of a cardinal stays a cardinal: only its 32 bits flip
    if (e.loc == Loc::Const) return constInt(truncateTo(OrdWidth::UInt32, ~e.i), T().cardinal);
    std::uint16_t src = toReg(e);
    freeExpr(e);
    std::uint16_t r = temp(false);
    emit(Op::Not, r, src);
    int pc = emit(Op::TruncU32, r, r);
    return tempExpr(r, T().cardinal, pc);
  }
  if (e.loc == Loc::Const)
    return constInt(truncateTo(e.type->fits32() ? OrdWidth::Int32 : OrdWidth::Int64, ~e.i));
  const Type* rt = e.type->fits32() ? T().integer : T().int64;
  return unary(Op::Not, std::move(e), rt);
}

// The operand kinds are tested in a fixed order: sets, strings, characters, booleans, reals, then
// integers. Each branch returns or fails, so later branches may rely on the earlier kinds being
// gone. Within a kind, two constants fold to a constant and other operands become one instruction.
Expr Compiler::arith(Tok op, Expr l, Expr r, SourcePos where) {
  const Type* lt = l.type;
  const Type* rt = r.type;
  if (l.loc == Loc::Void || r.loc == Loc::Void) failAt(where, "Expression has no value");
  // sets
  if (lt->kind == TypeKind::Set || rt->kind == TypeKind::Set ||
      (l.loc == Loc::ArrayLit && r.loc == Loc::ArrayLit)) {
    // If one side already has a set type, a bracket literal on the other side adopts it. Two bare
    // literals, as in [a] + [b], have no type of their own, so one is worked out from their items.
    const Type* st = lt->kind == TypeKind::Set   ? lt
                     : rt->kind == TypeKind::Set ? rt
                                                 : setTypeOfLiterals(l, r);
    if (st->kind != TypeKind::Set) failAt(where, "Set type expected");
    l = coerce(std::move(l), st, where);
    r = coerce(std::move(r), st, where);
    // Op::Halt serves here as the marker for "no such set operator"; it is tested right below and
    // never emitted.
    Op o = op == Tok::Plus    ? Op::Or
           : op == Tok::Minus ? Op::AndNot
           : op == Tok::Star  ? Op::And
                              : Op::Halt;
    if (o == Op::Halt) failAt(where, "Operator not applicable to this operand type");
    if (l.loc == Loc::Const && r.loc == Loc::Const) {
      // A constant set is a bit mask in i, one bit per member. Difference clears the right-hand
      // bits: 3 minus 2 is 3 & ~2 = 1.
      std::int64_t v = o == Op::Or ? (l.i | r.i) : o == Op::And ? (l.i & r.i) : (l.i & ~r.i);
      return constInt(v, st);
    }
    return binary(o, std::move(l), std::move(r), st);
  }
  // strings
  if (op == Tok::Plus && (lt->isString() || rt->isString())) {
    l = coerce(std::move(l), T().string, where);
    r = coerce(std::move(r), T().string, where);
    if (l.loc == Loc::Const && r.loc == Loc::Const) return constStr(l.s + r.s);
    return binary(Op::Concat, std::move(l), std::move(r), T().string);
  }
  // Coercing the left side is enough: the recursive call then takes the string branch, which
  // converts the right side too.
  if (op == Tok::Plus && lt->isChar() && rt->isChar()) {
    // 'a' + 'b' and c + d are strings
    return arith(op, coerce(std::move(l), T().string, where), std::move(r), where);
  }
  // booleans
  if (lt->isBoolean() || rt->isBoolean()) {
    // For a boolean left operand, "and" and "or" never arrive here, because parseTerm and
    // parseSimple send them to shortCircuit. That leaves xor, which needs both values anyway.
    if (!lt->isBoolean() || !rt->isBoolean() || op != Tok::KwXor)
      failAt(where, "Operator not applicable to this operand type");
    if (l.loc == Loc::Const && r.loc == Loc::Const) return constInt(l.i ^ r.i, T().boolean);
    return binary(Op::Xor, std::move(l), std::move(r), T().boolean);
  }
  // Slash makes the result real even for two integers, so 7 / 2 gives 3.5; whole-number division
  // is div.
  bool real = lt->isReal() || rt->isReal() || op == Tok::Slash;
  if (real) {
    if (op != Tok::Plus && op != Tok::Minus && op != Tok::Star && op != Tok::Slash)
      failAt(where, "Operator not applicable to this operand type");
    if (!(lt->isReal() || lt->isInteger()) || !(rt->isReal() || rt->isInteger()))
      failAt(where, "Operator not applicable to this operand type");
    l = coerce(std::move(l), T().real, where);
    r = coerce(std::move(r), T().real, where);
    if (l.loc == Loc::Const && r.loc == Loc::Const) return foldReal(op, l.f, r.f, where);
    // The last arm can stand for division because the check above has already refused operators
    // other than + - * and /.
    Op o = op == Tok::Plus    ? Op::AddF
           : op == Tok::Minus ? Op::SubF
           : op == Tok::Star  ? Op::MulF
                              : Op::DivF;
    return binary(o, std::move(l), std::move(r), T().real);
  }
  if (!lt->isInteger() || !rt->isInteger())
    failAt(where, "Operator not applicable to this operand type");
  // One operand that does not fit 32 bits is enough to make the operation and its result 64-bit.
  bool wide = !lt->fits32() || !rt->fits32();
  const Type* resT = wide ? T().int64 : T().integer;
  if (l.loc == Loc::Const && r.loc == Loc::Const) return foldInteger(op, l.i, r.i, wide, where);
  // immediate forms
  if (!wide && (op == Tok::Plus || op == Tok::Minus) && r.loc == Loc::Const && r.i > INT32_MIN &&
      r.i <= INT32_MAX) {
    // The operand is loaded, then released, and then the result register is taken. This order lets
    // the result reuse the operand's temporary.
    std::uint16_t a = toReg(l);
    freeExpr(l);
    std::uint16_t d = temp(false);
    auto k = static_cast<std::int32_t>(op == Tok::Plus ? r.i : -r.i);
    int pc = emit(Op::AddK, d, a, 0, k);
    return tempExpr(d, resT, pc);
  }
  // Multiplication and shifts take an immediate only in 32-bit arithmetic. The bitwise operators
  // also take one for 64-bit operands, provided it is not negative; a negative one goes through a
  // register instead.
  if (r.loc == Loc::Const && r.i >= INT32_MIN && r.i <= INT32_MAX &&
      ((!wide && (op == Tok::Star || op == Tok::KwShl || op == Tok::KwShr)) ||
       ((op == Tok::KwAnd || op == Tok::KwOr || op == Tok::KwXor) && (!wide || r.i >= 0)))) {
    Op o = op == Tok::Star    ? Op::MulK
           : op == Tok::KwShl ? Op::ShlK
           : op == Tok::KwShr ? Op::ShrK
           : op == Tok::KwAnd ? Op::AndK
           : op == Tok::KwOr  ? Op::OrK
                              : Op::XorK;
    std::uint16_t a = toReg(l);
    freeExpr(l);
    std::uint16_t d = temp(false);
    int pc = emit(o, d, a, 0, static_cast<std::int32_t>(r.i));
    return tempExpr(d, resT, pc);
  }
  // Addition commutes, so 5 + x can use the immediate form as x + 5. 5 - x cannot, and goes
  // through the register form below.
  if (!wide && op == Tok::Plus && l.loc == Loc::Const && l.i > INT32_MIN && l.i <= INT32_MAX) {
    std::uint16_t b = toReg(r);
    freeExpr(r);
    std::uint16_t d = temp(false);
    int pc = emit(Op::AddK, d, b, 0, static_cast<std::int32_t>(l.i));
    return tempExpr(d, resT, pc);
  }
  Op o;
  switch (op) {
  case Tok::Plus:
    o = wide ? Op::AddL : Op::Add;
    break;
  case Tok::Minus:
    o = wide ? Op::SubL : Op::Sub;
    break;
  case Tok::Star:
    o = wide ? Op::MulL : Op::Mul;
    break;
  case Tok::KwDiv:
    o = wide ? Op::DivL : Op::Div;
    break;
  case Tok::KwMod:
    o = wide ? Op::ModL : Op::Mod;
    break;
  case Tok::KwAnd:
    o = Op::And;
    break;
  case Tok::KwOr:
    o = Op::Or;
    break;
  case Tok::KwXor:
    o = Op::Xor;
    break;
  case Tok::KwShl:
    o = wide ? Op::ShlL : Op::Shl;
    break;
  case Tok::KwShr:
    o = wide ? Op::ShrL : Op::Shr;
    break;
  default:
    failAt(where, "Operator not applicable to this operand type");
  }
  // Two constants were folded earlier, so this catches a runtime value divided by a literal zero,
  // such as x div 0. A divisor known only at run time passes through to the instruction.
  if ((o == Op::Div || o == Op::Mod || o == Op::DivL || o == Op::ModL) && r.loc == Loc::Const &&
      r.i == 0)
    failAt(where, "Division by zero");
  return binary(o, std::move(l), std::move(r), resT);
}

CmpKind Compiler::cmpKindOf(Tok op) {
  // Any token other than the first five maps to Ge, so callers must pass nothing but comparison
  // operators.
  return op == Tok::Eq   ? CmpKind::Eq
         : op == Tok::Ne ? CmpKind::Ne
         : op == Tok::Lt ? CmpKind::Lt
         : op == Tok::Le ? CmpKind::Le
         : op == Tok::Gt ? CmpKind::Gt
                         : CmpKind::Ge;
}

// Used for strings and reals, whose result is computed into a register at once instead of being
// deferred as Loc::Cmp.
Expr Compiler::valueComparison(CmpDomain domain, Tok op, Expr l, Expr r) {
  // Both operands must be in registers before either is freed, or loading the second could take
  // over the register of the first.
  std::uint16_t a = toReg(l), b = toReg(r);
  freeExpr(l);
  freeExpr(r);
  std::uint16_t d = temp(false);
  int pc = emit(valueCompare(domain, cmpKindOf(op), d, a, b));
  return tempExpr(d, T().boolean, pc);
}

// Operands are tried as strings, reals, sets and then ordinals. Only ordinal comparisons can come
// back as a deferred Loc::Cmp, and only if allowCmp is set; otherwise the caller gets a boolean
// value or a constant.
Expr Compiler::compare(Tok op, Expr l, Expr r, bool allowCmp, SourcePos where) {
  if (l.loc == Loc::Void || r.loc == Loc::Void) failAt(where, "Expression has no value");
  const Type* lt = l.type;
  const Type* rt = r.type;
  bool swapped = false;
  // Exchanges the operands and mirrors the operator so the meaning stays the same: a < b becomes b
  // > a, not b >= a. Eq and Ne are symmetric and stay as they are.
  auto flip = [&]() {
    std::swap(l, r);
    std::swap(lt, rt);
    swapped = !swapped;
    switch (op) {
    case Tok::Lt:
      op = Tok::Gt;
      break;
    case Tok::Gt:
      op = Tok::Lt;
      break;
    case Tok::Le:
      op = Tok::Ge;
      break;
    case Tok::Ge:
      op = Tok::Le;
      break;
    default:
      break;
    }
  };
  // strings (a char meets a string as a one-letter string)
  if (lt->isString() || rt->isString()) {
    l = coerce(std::move(l), T().string, where);
    r = coerce(std::move(r), T().string, where);
    if (l.loc == Loc::Const && r.loc == Loc::Const) {
      return constInt(holds(cmpKindOf(op), l.s, r.s), T().boolean);
    }
    return valueComparison(CmpDomain::String, op, std::move(l), std::move(r));
  }
  if (lt->isReal() || rt->isReal()) {
    l = coerce(std::move(l), T().real, where);
    r = coerce(std::move(r), T().real, where);
    if (l.loc == Loc::Const && r.loc == Loc::Const) {
      return constInt(holds(cmpKindOf(op), l.f, r.f), T().boolean);
    }
    return valueComparison(CmpDomain::Real, op, std::move(l), std::move(r));
  }
  if (lt->kind == TypeKind::Set || rt->kind == TypeKind::Set ||
      (l.loc == Loc::ArrayLit && r.loc == Loc::ArrayLit)) {
    const Type* st = lt->kind == TypeKind::Set   ? lt
                     : rt->kind == TypeKind::Set ? rt
                                                 : setTypeOfLiterals(l, r);
    l = coerce(std::move(l), st, where);
    r = coerce(std::move(r), st, where);
    // On sets <= and >= test for inclusion; there is no strict form.
    if (op == Tok::Lt || op == Tok::Gt)
      failAt(where, "Operator not applicable to this operand type");
    // a >= b means that b is contained in a, so after the swap SubsetOf covers both directions.
    if (op == Tok::Ge) flip();
    std::uint16_t a = toReg(l), b = toReg(r);
    freeExpr(l);
    freeExpr(r);
    std::uint16_t d = temp(false);
    Op o = op == Tok::Eq ? Op::Eq : op == Tok::Ne ? Op::Ne : Op::SubsetOf;
    int pc = emit(o, d, a, b);
    return tempExpr(d, T().boolean, pc);
  }
  if (!lt->isOrdinal() || !rt->isOrdinal()) {
    if (lt->kind == TypeKind::DynArray && r.loc == Loc::Nil && (op == Tok::Eq || op == Tok::Ne)) {
      // arr = nil is Length(arr) = 0
      std::uint16_t a = toReg(l);
      freeExpr(l);
      std::uint16_t d = temp(false);
      emit(Op::ArrLen, d, a);
      // The length is compared with 0 through the ordinal path, so this form can also be deferred
      // when allowCmp is set.
      return compare(op, tempExpr(d, T().integer, -1), constInt(0), allowCmp, where);
    }
    failAt(where, incompatible(lt, rt));
  }
  if (lt->isChar() && !rt->isChar()) r = coerce(std::move(r), lt, where);
  if (rt->isChar() && !lt->isChar()) l = coerce(std::move(l), rt, where);
  // Compatibility in one direction is enough, so the order in which the operands are written does
  // not decide whether they may be compared.
  if (!assignable(r.type, l.type) && !assignable(l.type, r.type))
    failAt(where, incompatible(l.type, r.type));
  if (l.loc == Loc::Const && r.loc == Loc::Const) {
    return constInt(holds(cmpKindOf(op), l.i, r.i), T().boolean);
  }
  // Moves a constant to the right, where it can become an immediate: 5 < x is compiled as x > 5.
  if (l.loc == Loc::Const) flip();
  Expr c;
  c.loc = Loc::Cmp;
  c.type = T().boolean;
  c.where = where;
  c.cmp.kind = cmpKindOf(op);
  c.cmp.lhs = toReg(l);
  // The operand registers are not freed here, because the deferred comparison still reads them.
  // These flags record which of them are temporaries, to be released when the comparison is used.
  c.lhsTemp = l.loc == Loc::Temp;
  // The immediate field is 16 bits wide: x < 1000 carries its constant in the comparison, while x
  // < 100000 needs a register for it.
  if (r.loc == Loc::Const && fitsI16(r.i)) {
    c.cmp.rhsImm = true;
    c.cmp.imm = static_cast<std::int16_t>(r.i);
  } else {
    c.cmp.rhs = toReg(r);
    c.rhsTemp = r.loc == Loc::Temp;
  }
  return allowCmp ? c : materialize(std::move(c));
}

// ---- expression grammar -------------------------------------------------------------------

Expr Compiler::parseExpr(bool allowCmp, std::uint16_t appendTarget) {
  // Comparisons and "in" bind most loosely. So a < b and c < d groups as a < (b and c) < d unless
  // the comparisons are put in parentheses.
  Expr left = parseSimple(appendTarget);
  for (;;) {
    Tok op = tok_.kind;
    if (op != Tok::Eq && op != Tok::Ne && op != Tok::Lt && op != Tok::Le && op != Tok::Gt &&
        op != Tok::Ge && op != Tok::KwIn)
      return left;
    SourcePos where = tok_.where;
    advance();
    if (op == Tok::KwIn) {
      left = parseIn(std::move(left));
      continue;
    }
    Expr right = parseSimple();
    left = compare(op, std::move(left), std::move(right), allowCmp, where);
    // After one comparison its result is an operand of the next, as (a = b) = c, so later ones
    // must produce real boolean values.
    allowCmp = false;
  }
}

Expr Compiler::parseIn(Expr left) {
  // The "in" token has already been consumed, so its position is that of the previous token.
  SourcePos where = prev_.where;
  if (!left.type->isOrdinal()) failAt(where, "Ordinal type required");
  Expr set = parseSimple();
  if (set.loc == Loc::ArrayLit) {
    // x in [a, b..c] is a chain of comparisons: no set value is built
    std::uint16_t x = toReg(left);
    std::uint16_t r = temp(false);
    std::vector<int> hits;
    std::vector<Expr>& elems = set.items->elems;
    for (std::size_t k = 0; k < elems.size(); ++k) {
      Expr a = coerce(std::move(elems[k]), left.type, where);
      std::uint16_t ra = toReg(a);
      // A true flag marks the low bound of a range, and the next item is its high bound; ++k steps
      // over it. For x in [1, 3..5] the chain tests x = 1, then 3 <= x, then x <= 5.
      if (set.items->ranges[k]) {
        Expr b = coerce(std::move(elems[++k]), left.type, where);
        std::uint16_t rb = toReg(b);
        emit(Op::Le, r, ra, x);
        // Below the low bound, r is already false, so the high-bound test is skipped and the next
        // item is tried.
        int skip = emit(Op::JF, r, 0, 0, -1);
        emit(Op::Le, r, x, rb);
        // A hit leaves r true and jumps to the end. If no item hits, r keeps the false of the last
        // test, so both ways out leave the right answer in r.
        hits.push_back(emit(Op::JT, r, 0, 0, -1));
        patch(skip, here());
        freeExpr(b);
      } else {
        emit(Op::Eq, r, x, ra);
        hits.push_back(emit(Op::JT, r, 0, 0, -1));
      }
      freeExpr(a);
    }
    // With no items no test has written r, so false must be loaded explicitly.
    if (elems.empty()) emit(Op::LoadI, r, 0, 0, 0);
    label();
    patchAll(hits, here());
    freeExpr(left);
    return tempExpr(r, T().boolean, -1);
  }
  if (set.type->kind != TypeKind::Set) failAt(where, "Set type expected");
  Expr elem = coerce(std::move(left), set.type->elem, where);
  std::uint16_t a = toReg(elem), b = toReg(set);
  freeExpr(elem);
  freeExpr(set);
  std::uint16_t d = temp(false);
  int pc = emit(Op::InSet, d, a, b);
  return tempExpr(d, T().boolean, pc);
}

Expr Compiler::shortCircuit(Tok op, Expr l, SourcePos where) {
  // a and b: b is evaluated only when a is true (a or b: only when a is false)
  l = materialize(std::move(l));
  // The result lives in a temporary of its own, because the right operand may be written over it;
  // using a variable's register would change that variable.
  std::uint16_t r = toTemp(l);
  // When the jump is taken, r already holds the answer: false for "and", true for "or". The target
  // stays -1 until the right operand has been compiled.
  int j = emit(op == Tok::KwAnd ? Op::JF : Op::JT, r, 0, 0, -1);
  // The right operand is parsed one level tighter than the operator, so a or b and c becomes a or
  // (b and c).
  Expr right = op == Tok::KwAnd ? parseFactor() : parseTerm();
  requireBoolean(right, where);
  std::uint16_t rr = toReg(right);
  if (rr != r) emit(Op::Mov, r, rr);
  freeExpr(right);
  label();
  patch(j, here());
  // r is written on two paths, so there is no single producing instruction whose position could be
  // passed on.
  return tempExpr(r, T().boolean, -1);
}

Expr Compiler::parseSimple(std::uint16_t appendTarget) {
  SourcePos where = tok_.where;
  Expr left;
  // A leading minus covers the whole first term but not what follows: -a * b + c is (-(a * b)) +
  // c.
  if (accept(Tok::Minus)) {
    left = unaryMinus(parseTerm(), where);
  } else {
    accept(Tok::Plus);
    left = parseTerm();
  }
  // s := s + x + y appends to s in place instead of building new strings
  if (appendTarget != 0xFFFF && left.loc == Loc::Reg && left.reg == appendTarget &&
      left.type->isString() && tok_.kind == Tok::Plus) {
    std::vector<Expr> parts;
    // The parts are evaluated before the first Append is emitted, so a part that reads s, such as
    // a call taking s, still sees its old value.
    while (tok_.kind == Tok::Plus) {
      SourcePos w = tok_.where;
      advance();
      Expr part = parseTerm();
      if (!part.type->isString() && !part.type->isChar())
        failAt(w, incompatible(T().string, part.type));
      part = coerce(std::move(part), T().string, w);
      // As the first part, s needs no copy, because nothing has been appended before it; s := s +
      // s appends s to itself directly.
      if (part.loc == Loc::Reg && part.reg == appendTarget && !parts.empty()) {
        // s := s + x + s must append the old s, not the one already grown
        std::uint16_t copy = temp(true);
        int pc = emit(Op::MovS, copy, appendTarget);
        part = tempExpr(copy, T().string, pc);
      }
      // Constants are left unloaded so that the merge below can still join them.
      if (part.loc != Loc::Const) toReg(part);
      parts.push_back(std::move(part));
    }
    if (parts.size() > 1) {
      // fold neighbouring constants so 'a' + 'b' appends once
      std::vector<Expr> merged;
      for (Expr& p : parts) {
        // Only direct neighbours join: for 'a' + x + 'b' + 'c' the parts become 'a', x, 'bc',
        // which keeps the order of the text.
        if (!merged.empty() && merged.back().loc == Loc::Const && p.loc == Loc::Const)
          merged.back().s += p.s;
        else
          merged.push_back(std::move(p));
      }
      parts = std::move(merged);
    }
    for (Expr& p : parts) {
      std::uint16_t r = toReg(p);
      emit(Op::Append, appendTarget, r);
      freeExpr(p);
    }
    // left still names the target's own register, which now holds the finished string.
    return left;
  }
  for (;;) {
    Tok op = tok_.kind;
    if (op != Tok::Plus && op != Tok::Minus && op != Tok::KwOr && op != Tok::KwXor) return left;
    SourcePos w = tok_.where;
    advance();
    // The type of the left operand decides: a boolean "or" may skip its right side, while an
    // integer "or" is bitwise and evaluates both.
    if (op == Tok::KwOr && left.type->isBoolean()) {
      left = shortCircuit(op, std::move(left), w);
      continue;
    }
    Expr right = parseTerm();
    left = arith(op, std::move(left), std::move(right), w);
  }
}

Expr Compiler::parseTerm() {
  Expr left = parseFactor();
  for (;;) {
    Tok op = tok_.kind;
    if (op != Tok::Star && op != Tok::Slash && op != Tok::KwDiv && op != Tok::KwMod &&
        op != Tok::KwAnd && op != Tok::KwShl && op != Tok::KwShr)
      return left;
    SourcePos w = tok_.where;
    advance();
    if (op == Tok::KwAnd && left.type && left.type->isBoolean()) {
      left = shortCircuit(op, std::move(left), w);
      continue;
    }
    Expr right = parseFactor();
    left = arith(op, std::move(left), std::move(right), w);
  }
}

// Builds an untyped list of items. The type comes from the context later: arith and compare coerce
// it to a set, and parseIn tests the items one by one. The opening bracket must already be
// consumed.
Expr Compiler::parseSetLiteral() {
  Expr lit;
  lit.loc = Loc::ArrayLit;
  lit.type = T().arrayLiteral;
  lit.where = prev_.where;
  lit.items = std::make_shared<ArrayItems>();
  if (tok_.kind != Tok::RBrack) {
    do {
      Expr x = parseExpr();
      // Values other than constants and register variables are computed here, in source order, so
      // later uses of the literal do not evaluate them again.
      if (x.loc != Loc::Const && x.loc != Loc::Reg) x = materialize(std::move(x));
      lit.items->elems.push_back(std::move(x));
      if (accept(Tok::DotDot)) {
        // elems and ranges run in parallel, with the flag on the low bound: [1, 4..6] gives elems
        // 1, 4, 6 and ranges false, true, false.
        lit.items->ranges.push_back(true);
        Expr y = parseExpr();
        if (y.loc != Loc::Const && y.loc != Loc::Reg) y = materialize(std::move(y));
        lit.items->elems.push_back(std::move(y));
        lit.items->ranges.push_back(false);
      } else {
        lit.items->ranges.push_back(false);
      }
    } while (accept(Tok::Comma));
  }
  expect(Tok::RBrack);
  return lit;
}

namespace {
// Bounds the recursion of the parser, so no text can exhaust the machine stack.
class DepthGuard {
public:
  DepthGuard(int& depth, const std::function<void()>& onTooDeep) : depth_(depth) {
    if (++depth_ > limits::kNesting) onTooDeep();
  }
  ~DepthGuard() { --depth_; }
  // A copy would lower the shared counter a second time when destroyed.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

private:
  int& depth_;
};
} // namespace

// Parses one operand with its prefix operators and selectors. Parentheses, "not", signs, index
// expressions and call arguments that hold expressions come back through here, which is why the
// depth guard sits at this point.
Expr Compiler::parseFactor() {
  SourcePos where = tok_.where;
  DepthGuard guard(depth_, [&] { fail("Expression or statement is too deeply nested"); });
  switch (tok_.kind) {
  case Tok::IntLit: {
    std::int64_t v = tok_.intValue;
    advance();
    return constInt(v);
  }
  case Tok::RealLit: {
    double v = tok_.realValue;
    advance();
    return constReal(v);
  }
  case Tok::StrLit: {
    std::string v = tok_.strValue;
    advance();
    // A literal of exactly one character has the character type, and the string branches convert
    // it when needed. The unsigned cast keeps bytes above 127 positive.
    if (v.size() == 1) return constInt(static_cast<unsigned char>(v[0]), T().character);
    if (tok_.kind == Tok::LBrack) return selectors(constStr(std::move(v)), where); // 'abc'[2]
    return constStr(std::move(v));
  }
  case Tok::LParen: {
    advance();
    Expr e = parseExpr();
    expect(Tok::RParen);
    if (e.loc == Loc::Cmp) e = materialize(std::move(e));
    if (tok_.kind == Tok::LBrack || tok_.kind == Tok::Dot) return selectors(std::move(e), where);
    return e;
  }
  case Tok::KwNot: {
    advance();
    // "not" takes just the next factor, so not a = b means (not a) = b.
    return notExpr(parseFactor(), where);
  }
  case Tok::Minus: {
    advance();
    return unaryMinus(parseFactor(), where);
  }
  case Tok::Plus:
    advance();
    return parseFactor();
  case Tok::LBrack:
    advance();
    return parseSetLiteral();
  case Tok::KwNil: {
    advance();
    Expr e;
    e.loc = Loc::Nil;
    // nil gets a placeholder type so that code reading e.type finds one; compare recognises nil by
    // its Loc, not by this type.
    e.type = T().arrayLiteral;
    e.where = where;
    return e;
  }
  case Tok::KwString: {
    // string(x): a cast of a char or string
    advance();
    expect(Tok::LParen);
    Expr e = coerce(parseExpr(), T().string, where);
    expect(Tok::RParen);
    return e;
  }
  case Tok::Ident:
    break;
  default:
    if (tok_.kind == Tok::End) fail("Unexpected end of file");
    fail("Expression expected but " + std::string(tokenText(tok_.kind)) + " found");
  }
  std::string_view name = tok_.text;
  Symbol* s = mustLookup(name, where);
  advance();
  switch (s->kind) {
  case SymKind::Const: {
    Expr e;
    e.loc = Loc::Const;
    e.type = s->type;
    // The three value fields are copied together; the type tells later code which one counts.
    e.i = s->ival;
    e.f = s->fval;
    e.s = s->sval;
    e.where = where;
    return e;
  }
  case SymKind::TypeName: {
    const Type* t = s->type;
    expect(Tok::LParen);
    SourcePos w = tok_.where;
    Expr e = parseExpr();
    expect(Tok::RParen);
    if (t->isOrdinal() && e.type->isOrdinal()) {
      // a cast keeps the bits that fit the target
      if (e.loc == Loc::Const) return constInt(truncateTo(t->width, e.i), t);
      if (e.loc == Loc::Cmp) e = materialize(std::move(e));
      if (t->width != OrdWidth::Int64 && t->width != OrdWidth::Bool && needsTrunc(e.type, t)) {
        return unary(truncOpFor(t), std::move(e), t);
      }
      // A cast to boolean tests against zero instead of cutting bits, so a runtime 2 or 256
      // becomes true and 0 becomes false.
      if (t->width == OrdWidth::Bool && !e.type->isBoolean()) {
        std::uint16_t src = toReg(e);
        Expr zero = constInt(0);
        std::uint16_t z = toReg(zero);
        freeExpr(e);
        freeExpr(zero);
        std::uint16_t r = temp(false);
        int pc = emit(Op::Ne, r, src, z);
        return tempExpr(r, t, pc);
      }
      // The value already fits the target, so no conversion is emitted and just the static type
      // changes.
      e = materialize(std::move(e));
      e.type = t;
      return e;
    }
    if (t->isReal() && (e.type->isInteger() || e.type->isReal())) return coerce(std::move(e), t, w);
    return coerce(std::move(e), t, w);
  }
  case SymKind::Var:
    return parseDesignatorValue(s, where);
  case SymKind::ExceptionObject: {
    expect(Tok::Dot);
    SourcePos w = tok_.where;
    if (!equalsNoCase(identifier(), "Message"))
      failAt(w, "Only the Message of an exception can be read");
    return selectors(callBuiltin(BuiltinId::ExceptionMessage, {}, T().string), where);
  }
  case SymKind::Routine:
  case SymKind::Host:
  case SymKind::Builtin: {
    Expr e =
        s->kind == SymKind::Builtin ? parseBuiltin(s, where, false) : parseCall(s, where, false);
    // A procedure is refused here because a factor must yield a value.
    if (e.loc == Loc::Void) failAt(where, "Procedure '" + s->name + "' has no result");
    // UpperCase(s)[1], f(x).field: the result is indexed like any value
    if (tok_.kind == Tok::LBrack || tok_.kind == Tok::Dot) return selectors(std::move(e), where);
    return e;
  }
  }
  failAt(where, "Expression expected");
}

Expr Compiler::parseDesignatorValue(Symbol* s, SourcePos where) {
  ++s->uses;
  Expr e;
  e.type = s->type;
  e.where = where;
  // A main-level variable read inside a routine is not in that routine's registers, so it is
  // marked Global. At main level the same variable is a plain register.
  bool global = s->funcIndex == 0 && inRoutine_ && s->storage == VarStorage::Reg;
  if (s->storage == VarStorage::RefParam) {
    // No load is emitted yet: the expression just records where the variable lives, and toReg
    // fetches it when a value is needed.
    e.loc = Loc::Ref;
    e.reg = s->reg;
  } else if (global) {
    e.loc = Loc::Global;
    e.reg = s->reg;
  } else {
    e.loc = Loc::Reg;
    e.reg = s->reg;
  }
  if (tok_.kind == Tok::LBrack || tok_.kind == Tok::Dot) return selectors(std::move(e), where);
  return e;
}

// Each round loads one element or field and makes it the base for the next, so a[i].f[j] is
// compiled from left to right. a[i, j] goes through the inner loop twice and equals a[i][j].
Expr Compiler::selectors(Expr base, SourcePos where) {
  for (;;) {
    if (accept(Tok::LBrack)) {
      do {
        const Type* t = base.type;
        SourcePos w = tok_.where;
        if (t->isString()) {
          Expr idx = coerce(parseExpr(), T().integer, w);
          std::uint16_t b = toReg(base), c = toReg(idx);
          freeExpr(base);
          freeExpr(idx);
          std::uint16_t d = temp(false);
          int pc = emit(Op::GetChar, d, b, c);
          base = tempExpr(d, T().character, pc);
          // This continue goes to the comma test of the inner loop, not to the outer loop, so the
          // closing bracket is still checked.
          continue;
        }
        if (!t->isArray()) failAt(w, "Array type required");
        Expr idx = parseExpr();
        if (!idx.type->isOrdinal()) failAt(w, "Ordinal type required");
        // Only static arrays have bounds known at compile time, so a constant index into a dynamic
        // array is not checked here.
        if (t->kind == TypeKind::StaticArray && idx.loc == Loc::Const &&
            (idx.i < t->arrLo || idx.i > t->arrHi))
          failAt(w, "Constant expression violates subrange bounds");
        idx = coerce(std::move(idx), idx.type->isInteger() ? T().int64 : idx.type, w);
        std::uint16_t b = toReg(base), c = toReg(idx);
        freeExpr(base);
        freeExpr(idx);
        // Elements of a managed type need a managed temporary and the matching GetES; register
        // kind and instruction must be chosen together.
        bool managed = t->elem->managed();
        std::uint16_t d = temp(managed);
        int pc = emit(managed ? Op::GetES : Op::GetE, d, b, c);
        base = tempExpr(d, t->elem, pc);
      } while (accept(Tok::Comma));
      expect(Tok::RBrack);
      continue;
    }
    if (accept(Tok::Dot)) {
      const Type* t = base.type;
      SourcePos w = tok_.where;
      std::string_view name = identifier();
      if (t->kind != TypeKind::Record) failAt(w, "Record type required");
      std::size_t k = 0;
      // Field names match without regard to case, and the position k in the record's field list
      // becomes the operand of the load.
      for (; k < t->fields.size(); ++k)
        if (equalsNoCase(t->fields[k].name, name)) break;
      if (k == t->fields.size()) failAt(w, "Unknown identifier '" + std::string(name) + "'");
      std::uint16_t b = toReg(base);
      freeExpr(base);
      const Type* ft = t->fields[k].type;
      std::uint16_t d = temp(ft->managed());
      int pc = emit(ft->managed() ? Op::GetFS : Op::GetF, d, b, static_cast<std::uint16_t>(k));
      base = tempExpr(d, ft, pc);
      continue;
    }
    (void)where;
    return base;
  }
}

} // namespace vandrel::script
