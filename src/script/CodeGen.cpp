// Code generation: registers, emitting and patching, values into registers, conversions,
// array and set construction, and the jumps of conditions. The parser calls these with the
// types it has checked.
#include "script/Compiler.h"
#include "script/CompilerSupport.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vandrel::script {

using namespace compiler;

// ---- registers ----------------------------------------------------------------------------

std::uint16_t Compiler::newReg(bool managed) {
  FuncState& f = *fs_;
  // The next register number is the length of f.managed, so managed[r] describes register r and
  // the length is the frame size that endFunction stores. Register numbers must stay below 0x8000,
  // because tempPair marks a pair with the top bit.
  if (f.managed.size() >= limits::kRegisters)
    fail("Too many variables and temporaries in one routine");
  auto r = static_cast<std::uint16_t>(f.managed.size());
  f.managed.push_back(managed);
  return r;
}

// A cell's managed flag is fixed for the whole routine, since endFunction lists the cells to
// release by it. Freed registers are therefore pooled by flag, and a plain one is not handed out
// for a managed value or the other way round.
std::uint16_t Compiler::temp(bool managed) {
  auto& pool = managed ? fs_->freeManaged : fs_->freePlain;
  std::uint16_t r;
  if (!pool.empty()) {
    r = pool.back();
    pool.pop_back();
  } else {
    r = newReg(managed);
  }
  fs_->busy.push_back(r);
  return r;
}

// A pair is a plain cell r followed by a managed cell r + 1, the layout parseRoutine also gives a
// var parameter. Pairs have their own pool because two single registers taken from the other pools
// need not be neighbours.
std::uint16_t Compiler::tempPair() {
  std::uint16_t r;
  if (!fs_->freePairs.empty()) {
    r = fs_->freePairs.back();
    fs_->freePairs.pop_back();
  } else {
    r = newReg(false);
    // This call must come straight after the one above, or the managed cell would not be r + 1.
    newReg(true);
  }
  // The top bit tells freeReg that the entry is a pair: a pair at cells 5 and 6 is noted as
  // 0x8005.
  fs_->busy.push_back(static_cast<std::uint16_t>(r | 0x8000u));
  return r;
}

// Looks for r among the registers in use, newest first, and returns it to the pool it came from. A
// register that is not in busy, such as a variable's, is left alone.
void Compiler::freeReg(std::uint16_t r) {
  auto& busy = fs_->busy;
  for (std::size_t k = busy.size(); k-- > 0;) {
    std::uint16_t b = busy[k];
    if ((b & 0x7FFFu) != r) continue;
    busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(k));
    if (b & 0x8000u)
      fs_->freePairs.push_back(r);
    else if (fs_->managed[r])
      fs_->freeManaged.push_back(r);
    else
      fs_->freePlain.push_back(r);
    return;
  }
}

// Only gives registers back and emits nothing, so their contents stay readable until the register
// is handed out and written again. The emitters below rely on that when they free operands before
// using them.
void Compiler::freeExpr(const Expr& e) {
  switch (e.loc) {
  case Loc::Temp:
  case Loc::Ref:
    freeReg(e.reg);
    break;
  case Loc::Cmp:
    if (e.lhsTemp) freeReg(e.cmp.lhs);
    if (e.rhsTemp) freeReg(e.cmp.rhs);
    break;
  case Loc::ArrayLit:
    if (e.items)
      for (const Expr& x : e.items->elems)
        freeExpr(x);
    break;
  default:
    break;
  }
}

// Empties busy altogether, so no Temp or Ref expression may be kept across this call. The mask
// removes the pair mark, since freeReg expects the bare number.
void Compiler::resetTemps() {
  while (!fs_->busy.empty())
    freeReg(fs_->busy.back() & 0x7FFFu);
}

// Unlike temp, this does not enter the register in busy, so resetTemps cannot put it back into a
// pool and it stays reserved until the routine ends.
std::uint16_t Compiler::hiddenLocal(bool managed) {
  return newReg(managed);
}

// ---- code ---------------------------------------------------------------------------------

int Compiler::emit(Op op, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int32_t d) {
  auto& code = fn().code;
  if (code.size() >= limits::kInstructions) fail("Routine is too large");
  // The result is the index of the new instruction, which callers keep for patch or as the
  // producer of a temp.
  code.push_back(Ins{op, a, b, c, d});
  return static_cast<int>(code.size()) - 1;
}

int Compiler::label() {
  fs_->lastLabel = here();
  return here();
}

void Compiler::patch(int at, int target) {
  if (at < 0) return; // a jump that was never emitted (constant condition)
  fn().code[static_cast<std::size_t>(at)].d = target;
  // A jump to the next instruction to be emitted makes that place a label, just as label() does.
  // Jumps to other places leave lastLabel as it was.
  if (target == here()) fs_->lastLabel = target;
}

void Compiler::patchAll(const std::vector<int>& list, int target) {
  for (int at : list)
    patch(at, target);
}

void Compiler::markStatement(SourcePos where) {
  auto& pos = fn().positions;
  auto pc = static_cast<std::uint32_t>(here());
  // If nothing was emitted since the last mark, the newer statement takes over the entry, so the
  // same pc is not listed twice in a row.
  if (!pos.empty() && pos.back().first == pc)
    pos.back().second = where.pos;
  else
    pos.emplace_back(pc, where.pos);
}

std::int32_t Compiler::numberConst(Slot v) {
  prog_->numbers.push_back(v);
  return static_cast<std::int32_t>(prog_->numbers.size() - 1);
}

std::int32_t Compiler::stringConst(const std::string& s) {
  // The empty string needs no object: index -1 stands for it, and toReg loads nil with the same
  // index.
  if (s.empty()) return -1;
  // Header, characters and a closing zero byte share one block. The length leaves the zero out, so
  // "abc" has length 3 but takes 4 bytes after the header.
  void* mem = std::malloc(sizeof(StrObj) + s.size() + 1);
  if (!mem) fail("Out of memory");
  auto* str = new (mem) StrObj;
  str->refs = kImmortal;
  str->length = static_cast<std::uint32_t>(s.size());
  str->capacity = str->length;
  std::memcpy(str->data(), s.data(), s.size());
  str->data()[s.size()] = 0;
  prog_->strings.push_back(str);
  return static_cast<std::int32_t>(prog_->strings.size() - 1);
}

// Gives the operand by which NewV, NewArr and CopyArr name a type. The index is cached in the type
// and holds only for this compiler's program, which is why parseHostDeclaration resets it on the
// types it keeps. finishBlockType must have set info before the first call.
std::int32_t Compiler::blockType(const Type* t) {
  if (t->infoIndex < 0) {
    auto* mt = const_cast<Type*>(t);
    mt->infoIndex = static_cast<std::int32_t>(prog_->blockTypes.size());
    prog_->blockTypes.push_back(t->info);
  }
  return t->infoIndex;
}

void Compiler::emitBackJump(int target) {
  emit(Op::Jmp, 0, 0, 0, target);
}

// ---- values ---------------------------------------------------------------------------------

Expr Compiler::constInt(std::int64_t v, const Type* t) {
  Expr e;
  e.loc = Loc::Const;
  e.i = v;
  // Without a given type the value decides: 2147483647 becomes integer and 2147483648 becomes
  // int64.
  e.type = t ? t : (v >= INT32_MIN && v <= INT32_MAX ? T().integer : T().int64);
  return e;
}

Expr Compiler::constReal(double v) {
  Expr e;
  e.loc = Loc::Const;
  e.f = v;
  e.type = T().real;
  return e;
}

Expr Compiler::constStr(std::string v) {
  Expr e;
  e.loc = Loc::Const;
  e.s = std::move(v);
  e.type = T().string;
  return e;
}

Expr Compiler::binary(Op op, Expr l, Expr r, const Type* result) {
  std::uint16_t a = toReg(l), b = toReg(r);
  // The operands are freed before the result register is taken, so the result may land in an
  // operand's cell. Adding a variable in cell 2 to a temp in cell 5 can give "op 5, 5, 2", and
  // each op must read its operands before it writes its result.
  freeExpr(l);
  freeExpr(r);
  std::uint16_t d = temp(result->managed());
  int pc = emit(op, d, a, b);
  return tempExpr(d, result, pc);
}

Expr Compiler::unary(Op op, Expr e, const Type* result) {
  std::uint16_t src = toReg(e);
  freeExpr(e);
  std::uint16_t r = temp(result->managed());
  int pc = emit(op, r, src);
  return tempExpr(r, result, pc);
}

// The producer is the pc of the single instruction that made the value. Callers pass -1 where
// several instructions did, as for a filled array.
Expr Compiler::tempExpr(std::uint16_t r, const Type* t, int producer) {
  Expr e;
  e.loc = Loc::Temp;
  e.reg = r;
  e.type = t;
  e.producer = producer;
  return e;
}

// ---- materializing ------------------------------------------------------------------------

std::uint16_t Compiler::toReg(Expr& e) {
  // Whatever has to be loaded turns e into a Temp, so a second call emits nothing more and
  // freeExpr releases the new register. For Loc::Reg the variable's own cell is returned uncopied;
  // use toTemp when the register will be overwritten.
  switch (e.loc) {
  case Loc::Reg:
  case Loc::Temp:
    return e.reg;
  case Loc::Const: {
    std::uint16_t r = temp(e.type->managed());
    int pc;
    if (e.type->isString())
      pc = emit(Op::LoadS, r, 0, 0, stringConst(e.s));
    else if (e.type->isReal()) {
      // An instruction's d operand has only 32 bits, so reals, and integers that do not fit, go
      // through the number table.
      Slot v;
      v.d = e.f;
      pc = emit(Op::LoadK, r, 0, 0, numberConst(v));
    } else if (e.i >= INT32_MIN && e.i <= INT32_MAX)
      pc = emit(Op::LoadI, r, 0, 0, static_cast<std::int32_t>(e.i));
    else {
      Slot v;
      v.i = e.i;
      pc = emit(Op::LoadK, r, 0, 0, numberConst(v));
    }
    e = tempExpr(r, e.type, pc);
    return r;
  }
  case Loc::Nil: {
    std::uint16_t r = temp(true);
    int pc = emit(Op::LoadS, r, 0, 0, -1);
    e = tempExpr(r, e.type, pc);
    return r;
  }
  case Loc::Global: {
    std::uint16_t r = temp(e.type->managed());
    int pc = emit(e.type->managed() ? Op::GetGS : Op::GetG, r, 0, 0, e.reg);
    e = tempExpr(r, e.type, pc);
    return r;
  }
  case Loc::Ref: {
    // Once the value is loaded the pair is given back, and e then owns only the value's register.
    std::uint16_t pair = e.reg;
    std::uint16_t r = temp(e.type->managed());
    int pc = emit(e.type->managed() ? Op::LoadRS : Op::LoadR, r, pair);
    freeReg(pair);
    e = tempExpr(r, e.type, pc);
    return r;
  }
  case Loc::Cmp: {
    Comparison c = e.cmp;
    // A Cmp is a comparison not yet emitted, and its right side may be an immediate. valueCompare
    // is given registers here, so for "x < 5" the 5 is loaded first. Its register can be freed at
    // once because nothing is loaded between here and the comparison.
    if (c.rhsImm) {
      Expr k = constInt(c.imm);
      c.rhs = toReg(k);
      c.rhsImm = false;
      freeReg(c.rhs);
    }
    if (e.lhsTemp) freeReg(c.lhs);
    if (e.rhsTemp) freeReg(c.rhs);
    std::uint16_t r = temp(false);
    int pc = emit(valueCompare(CmpDomain::Ordinal, c.kind, r, c.lhs, c.rhs));
    e = tempExpr(r, T().boolean, pc);
    return r;
  }
  case Loc::ArrayLit:
    failAt(e.where, "Array constructor is not allowed here");
  case Loc::Void:
  default:
    failAt(e.where, "Expression has no value");
  }
}

// Returns a register the caller may overwrite. Constants, globals, references and comparisons
// become temps inside toReg, so only a variable's own cell still needs the copy below.
std::uint16_t Compiler::toTemp(Expr& e) {
  if (e.loc == Loc::Temp) return e.reg;
  std::uint16_t src = toReg(e);
  if (e.loc == Loc::Temp) return src;
  std::uint16_t r = temp(e.type->managed());
  SlotKind k = e.type->slotKind();
  int pc = emit(k == SlotKind::Plain ? Op::Mov : Op::MovS, r, src);
  e = tempExpr(r, e.type, pc);
  return r;
}

Expr Compiler::materialize(Expr e) {
  toReg(e);
  return e;
}

// ---- conversions --------------------------------------------------------------------------

bool Compiler::needsTrunc(const Type* from, const Type* to) const {
  // Truncation is needed only if the source range sticks out of the target range: 0..255 into a
  // 32-bit integer needs none, the reverse does. Int64 and Bool targets are excluded, so
  // truncOpFor has no case for them.
  if (to->width == OrdWidth::Int64 || to->width == OrdWidth::Bool) return false;
  return from->lo < to->lo || from->hi > to->hi;
}

Op Compiler::truncOpFor(const Type* t) const {
  switch (t->width) {
  case OrdWidth::Int32:
    return Op::Trunc32;
  case OrdWidth::UInt32:
    return Op::TruncU32;
  case OrdWidth::Int16:
    return Op::Trunc16;
  case OrdWidth::UInt16:
    return Op::TruncU16;
  case OrdWidth::Int8:
    return Op::Trunc8;
  default:
    return Op::TruncU8;
  }
}

// The relation is one-way: an integer goes into a real and a char into a string, but not back.
// Enums share one family, so enumBase tells them apart; a subrange copies it from its enum and
// stays compatible.
bool Compiler::assignable(const Type* from, const Type* to) const {
  if (from == to) return true;
  switch (to->kind) {
  case TypeKind::Ordinal:
    if (!from->isOrdinal() || from->family != to->family) return false;
    return to->family != OrdFamily::Enum || from->enumBase == to->enumBase;
  case TypeKind::Real:
    return from->isReal() || from->isInteger();
  case TypeKind::String:
    return from->isString() || from->isChar();
  default:
    return sameType(from, to);
  }
}

Expr Compiler::coerce(Expr e, const Type* to, SourcePos where) {
  const Type* from = e.type;
  if (e.loc == Loc::Void) failAt(where, "Expression has no value");
  // An array literal goes on even when the types match, because it still has to be built as an
  // array or a set.
  if (from == to && e.loc != Loc::ArrayLit) return e;
  switch (to->kind) {
  case TypeKind::Ordinal:
    // A constant string of one character can serve as a char, so 'A' becomes 65. This must come
    // before the assignable test, which refuses strings for ordinals; the unsigned cast keeps
    // bytes above 127 positive.
    if (to->isChar() && from->isString() && e.loc == Loc::Const && e.s.size() == 1)
      return constInt(static_cast<unsigned char>(e.s[0]), to);
    if (!assignable(from, to)) failAt(where, incompatible(to, from));
    if (e.loc == Loc::Const) {
      // Constants are brought to the target's width now, where a run-time value gets a truncating
      // instruction below. Only integer targets narrower than Int64 give the warning.
      if (e.i < to->lo || e.i > to->hi) {
        if (to->isInteger() && (to->width != OrdWidth::Int64))
          warning(where, "Constant expression violates subrange bounds");
        e.i = truncateTo(to->width, e.i);
      }
      e.type = to;
      return e;
    }
    if (needsTrunc(from, to)) {
      return unary(truncOpFor(to), std::move(e), to);
    }
    e.type = to;
    return e;
  case TypeKind::Real:
    if (from->isReal()) return e;
    if (!from->isInteger()) failAt(where, incompatible(to, from));
    if (e.loc == Loc::Const) return constReal(static_cast<double>(e.i));
    { return unary(Op::IntToF, std::move(e), to); }
  case TypeKind::String:
    if (from->isString()) return e;
    if (!from->isChar()) failAt(where, incompatible(to, from));
    if (e.loc == Loc::Const) return constStr(std::string(1, static_cast<char>(e.i)));
    { return unary(Op::ChrStr, std::move(e), to); }
  case TypeKind::DynArray:
    if (e.loc == Loc::ArrayLit) return buildArray(std::move(e), to, where);
    if (e.loc == Loc::Nil) {
      e.type = to;
      return e;
    }
    // Arrays with the same element type need no conversion, so only the static type changes and no
    // copy is made here.
    if (from->kind == TypeKind::DynArray && sameType(from->elem, to->elem)) {
      e.type = to;
      return e;
    }
    // Open array types come from arrayTypeOf. A static array passed to one is copied by CopyArr
    // into a dynamic array held in a managed temp.
    if (to->open && from->kind == TypeKind::StaticArray && sameType(from->elem, to->elem)) {
      std::uint16_t src = toReg(e);
      freeExpr(e);
      std::uint16_t r = temp(true);
      int pc = emit(Op::CopyArr, r, src, 0, blockType(to));
      return tempExpr(r, to, pc);
    }
    failAt(where, incompatible(to, from));
  case TypeKind::Set:
    if (e.loc == Loc::ArrayLit) return buildSet(std::move(e), to, where);
    if (from->kind == TypeKind::Set && assignable(from->elem, to->elem)) {
      e.type = to;
      return e;
    }
    failAt(where, incompatible(to, from));
  default:
    if (e.loc == Loc::ArrayLit || !sameType(from, to)) failAt(where, incompatible(to, from));
    return e;
  }
}

Expr Compiler::buildArray(Expr lit, const Type* arrayType, SourcePos where) {
  // The element count and the index of each store travel in 16-bit operands.
  if (lit.items->elems.size() > static_cast<std::size_t>(limits::kImmediate16))
    failAt(where, "Array constructor is too large");
  for (bool r : lit.items->ranges)
    if (r) failAt(where, "Ranges are only allowed in sets");
  // Elements are converted before the outer array is created. In [[1, 2], [3]] both inner arrays
  // are therefore complete, through coerce and this method again, when the outer NewArr is
  // emitted.
  std::vector<Expr> values;
  values.reserve(lit.items->elems.size());
  for (Expr& x : lit.items->elems)
    values.push_back(coerce(std::move(x), arrayType->elem, where));
  std::uint16_t arr = temp(true);
  int pc =
      emit(Op::NewArr, arr, static_cast<std::uint16_t>(values.size()), 0, blockType(arrayType));
  SlotKind k = arrayType->elem->slotKind();
  Op setOp = k == SlotKind::Plain ? Op::SetEK : k == SlotKind::Shared ? Op::SetEKS : Op::SetEKV;
  for (std::size_t n = 0; n < values.size(); ++n) {
    std::uint16_t v = toReg(values[n]);
    emit(setOp, arr, static_cast<std::uint16_t>(n), v);
    // Freeing after each store lets the next element reuse the register, so [1, 2, 3] needs one
    // temp for its values and not three.
    freeExpr(values[n]);
  }
  Expr e = tempExpr(arr, arrayType, values.empty() ? pc : -1);
  return e;
}

const Type* Compiler::setTypeOfLiterals(const Expr& a, const Expr& b) {
  // [1..10] - [5]: the set type comes from the first element; integers make a set of 0..63
  const Type* elem = nullptr;
  for (const Expr* lit : {&a, &b})
    if (!elem && lit->items && !lit->items->elems.empty()) elem = lit->items->elems[0].type;
  // t is still used after the next emplace_back, so types_ must not move its elements when it
  // grows.
  Type* t = &types_.emplace_back();
  t->kind = TypeKind::Set;
  if (!elem || elem->isInteger()) {
    Type* range = &types_.emplace_back(*T().integer);
    range->name.clear();
    range->lo = 0;
    range->hi = 63;
    elem = range;
  }
  t->elem = elem;
  return t;
}

Expr Compiler::buildSet(Expr lit, const Type* setType, SourcePos where) {
  std::int64_t mask = 0;
  bool allConst = true;
  for (std::size_t k = 0; k < lit.items->elems.size(); ++k)
    if (lit.items->elems[k].loc != Loc::Const) allConst = false;
  auto element = [&](Expr& x) {
    Expr c = coerce(std::move(x), setType->elem, where);
    // A set is one 64-bit mask, so this check also keeps the shift for constant elements within 0
    // to 63.
    if (c.loc == Loc::Const && (c.i < 0 || c.i > 63))
      failAt(where, "Set element out of range 0 to 63");
    return c;
  };
  if (allConst) {
    // ranges[k] marks element k as the start of a range that ends at element k + 1, hence the
    // extra step of k. [1, 3..5] sets bits 1, 3, 4 and 5, giving 58. A range whose end is below
    // its start adds nothing, and an empty literal gives 0.
    for (std::size_t k = 0; k < lit.items->elems.size(); ++k) {
      Expr a = element(lit.items->elems[k]);
      std::int64_t lo = a.i, hi = a.i;
      if (lit.items->ranges[k]) hi = element(lit.items->elems[++k]).i;
      for (std::int64_t v = lo; v <= hi; ++v)
        mask |= std::int64_t(1) << v;
    }
    return constInt(mask, setType);
  }
  // With an element known only at run time, the mask is built in r, from zero, one instruction per
  // element or range. r is taken first and stays busy, so no element can be loaded into it.
  std::uint16_t r = temp(false);
  emit(Op::LoadI, r, 0, 0, 0);
  for (std::size_t k = 0; k < lit.items->elems.size(); ++k) {
    Expr a = element(lit.items->elems[k]);
    std::uint16_t ra = toReg(a);
    if (lit.items->ranges[k]) {
      Expr b = element(lit.items->elems[++k]);
      std::uint16_t rb = toReg(b);
      emit(Op::SetRange, r, ra, rb);
      freeExpr(b);
    } else {
      emit(Op::SetBit, r, ra);
    }
    freeExpr(a);
  }
  return tempExpr(r, setType, -1);
}

// ---- conditions ---------------------------------------------------------------------------

int Compiler::jumpIfFalse(Expr e, SourcePos where) {
  requireBoolean(e, where);
  // The result is the jump to be patched, or -1 if the condition is constantly true and no jump is
  // needed; patch ignores -1.
  if (e.loc == Loc::Const) return e.i ? -1 : emit(Op::Jmp, 0, 0, 0, -1);
  if (e.loc == Loc::Cmp) {
    freeExpr(e);
    Comparison c = e.cmp;
    // The jump must be taken when the condition fails, so "x < 5" jumps on "x >= 5". This reversal
    // is exact because a pending Cmp compares ordinals; it would not hold for reals, where NaN
    // makes both false.
    c.kind = negated(c.kind);
    return emitJumpWhen(c);
  }
  std::uint16_t r = toReg(e);
  freeExpr(e);
  return emit(Op::JF, r, 0, 0, -1);
}

int Compiler::jumpIfTrue(Expr e, SourcePos where) {
  requireBoolean(e, where);
  if (e.loc == Loc::Const) return e.i ? emit(Op::Jmp, 0, 0, 0, -1) : -1;
  if (e.loc == Loc::Cmp) {
    freeExpr(e);
    return emitJumpWhen(e.cmp);
  }
  std::uint16_t r = toReg(e);
  freeExpr(e);
  return emit(Op::JT, r, 0, 0, -1);
}

// ---- constant folding -----------------------------------------------------------------------

Expr Compiler::foldReal(Tok op, double a, double b, SourcePos where) {
  switch (op) {
  case Tok::Plus:
    return constReal(a + b);
  case Tok::Minus:
    return constReal(a - b);
  case Tok::Star:
    return constReal(a * b);
  default:
    // The default case is division. A negative zero also equals 0 and is refused.
    if (b == 0) failAt(where, "Division by zero");
    return constReal(a / b);
  }
}

Expr Compiler::foldInteger(Tok op, std::int64_t a, std::int64_t b, bool wide, SourcePos where) {
  std::int64_t v = 0;
  // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined behaviour in
  // the compiler itself.
  auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  switch (op) {
  case Tok::Plus:
    v = static_cast<std::int64_t>(ua + ub);
    break;
  case Tok::Minus:
    v = static_cast<std::int64_t>(ua - ub);
    break;
  case Tok::Star:
    v = static_cast<std::int64_t>(ua * ub);
    break;
  case Tok::KwDiv:
  case Tok::KwMod:
    if (b == 0) failAt(where, "Division by zero");
    // This quotient does not fit in 64 bits, and C++ leaves both operations undefined for it, so
    // the wrapped results are given directly.
    if (a == INT64_MIN && b == -1)
      v = op == Tok::KwDiv ? a : 0;
    else
      v = op == Tok::KwDiv ? a / b : a % b;
    break;
  case Tok::KwAnd:
    v = a & b;
    break;
  case Tok::KwOr:
    v = a | b;
    break;
  case Tok::KwXor:
    v = a ^ b;
    break;
  case Tok::KwShl:
    // The count is masked to the operand size, as C++ leaves larger shifts undefined: "1 shl 33"
    // is 2 in 32 bits and 8589934592 in 64.
    v = wide ? static_cast<std::int64_t>(ua << (b & 63))
             : static_cast<std::int32_t>(static_cast<std::uint32_t>(ua) << (b & 31));
    break;
  case Tok::KwShr:
    // The shift is done unsigned, so zeros come in from the left: in 32 bits "-1 shr 28" is 15.
    v = wide ? static_cast<std::int64_t>(ua >> (b & 63))
             : static_cast<std::int32_t>(static_cast<std::uint32_t>(ua) >> (b & 31));
    break;
  default:
    failAt(where, "Operator not applicable to this operand type");
  }
  // + - * keep 64 bits, so large constants (2 shl 40) come out right
  if (op == Tok::Plus || op == Tok::Minus || op == Tok::Star) return constInt(v);
  return constInt(wide ? v : wrap32(v));
}

} // namespace vandrel::script
