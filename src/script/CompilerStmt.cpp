// Statements and assignment targets.
#include "script/Compiler.h"
#include "script/CompilerSupport.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace vandrel::script {

using namespace compiler;

namespace {

// Compiles statements and assignment targets straight to bytecode as the tokens are read, with no
// syntax tree in between. A target is first described as a Place (register, global, reference,
// element, field or string character), which store, load and refOf then turn into instructions.
// Statement parsers emit forward jumps with target -1 and patch them once the destination is
// known. Loops and try blocks keep their open jumps on the stacks fs_->loops and fs_->tries, which
// must be pushed before the body is parsed and popped after it, because break, continue and exit
// look there. Temporaries last for one statement at most.
Op storeOp(SlotKind k, Op plain, Op shared, Op value) {
  return k == SlotKind::Plain ? plain : k == SlotKind::Shared ? shared : value;
}
} // namespace

// ---- places -------------------------------------------------------------------------------

void Compiler::markAssigned(Symbol* s, SourcePos where) {
  // Callers pass the base symbol of the target, so assigning to an element or field of a read-only
  // variable is refused as well. parseFor sets loopVar only while it compiles the loop body.
  if (s->loopVar) failAt(where, "Illegal assignment to for-loop variable '" + s->name + "'");
  if (s->readOnly) failAt(where, "Left side cannot be assigned to");
}

// Emits no code; it only decides how the variable is reached. A by-reference parameter already
// holds a reference in its registers. A main-program variable (funcIndex 0) is an ordinary
// register in the main program itself but a global when used from inside a routine.
Compiler::Place Compiler::placeOf(Symbol* s, SourcePos where) {
  (void)where;
  ++s->uses;
  Place p;
  p.sym = s;
  p.type = s->type;
  p.reg = s->reg;
  if (s->kind == SymKind::Routine) { // the function's own name stands for its result
    p.kind = Place::Kind::Reg;
    p.reg = 0;
    p.type = s->sig.result;
    return p;
  }
  if (s->storage == VarStorage::RefParam)
    p.kind = Place::Kind::Ref;
  else if (s->funcIndex == 0 && inRoutine_)
    p.kind = Place::Kind::Global;
  else
    p.kind = Place::Kind::Reg;
  return p;
}

// Returns the first register of a pair holding a reference to the place, emitting whatever is
// needed to build it. A Ref place already has such a pair, so it costs nothing. A string character
// has no reference form and is rejected, so it cannot be used where a variable is required.
std::uint16_t Compiler::refOf(Place& p) {
  switch (p.kind) {
  case Place::Kind::Reg: {
    std::uint16_t pair = tempPair();
    emit(Op::MkRef, pair, p.reg);
    return pair;
  }
  case Place::Kind::Global: {
    std::uint16_t pair = tempPair();
    emit(Op::MkRefG, pair, 0, 0, p.reg);
    return pair;
  }
  case Place::Kind::Ref:
    return p.reg;
  case Place::Kind::Elem: {
    std::uint16_t base = p.reg;
    // With baseIsRef set, p.reg is already a reference pair; otherwise it is the register of the
    // aggregate itself and needs a reference made first.
    if (!p.baseIsRef) {
      base = tempPair();
      emit(Op::MkRef, base, p.reg);
    }
    std::uint16_t idx = p.index;
    // ElemRef takes its index from a register, so an index kept as an immediate has to be loaded
    // now.
    if (p.indexImm) {
      Expr k = constInt(p.imm);
      idx = toReg(k);
    }
    std::uint16_t pair = tempPair();
    emit(Op::ElemRef, pair, base, idx);
    return pair;
  }
  case Place::Kind::Field: {
    std::uint16_t base = p.reg;
    if (!p.baseIsRef) {
      base = tempPair();
      emit(Op::MkRef, base, p.reg);
    }
    std::uint16_t pair = tempPair();
    emit(Op::FieldRef, pair, base, p.index);
    return pair;
  }
  case Place::Kind::Char:
  default:
    fail("Variable required");
  }
}

void Compiler::placeToRef(Place& p, std::uint16_t pair) {
  p.kind = Place::Kind::Ref;
  p.reg = pair;
  p.baseIsRef = false;
}

// Reads the selectors after a variable and folds them into one Place. Only the last selector stays
// pending; earlier ones become references. For a[3].x with a in register 5, the first step gives
// Elem with reg 5 and imm 3 and emits nothing. The dot then makes refOf emit MkRef on 5, load 3
// and emit ElemRef, and the result is a Field whose reg is that pair, with baseIsRef set.
Compiler::Place Compiler::parsePlace(Symbol* s, SourcePos where) {
  Place p = placeOf(s, where);
  for (;;) {
    if (accept(Tok::LBrack)) {
      // A comma works like a closing and reopening bracket, so a[i, j] takes the same path as
      // a[i][j].
      do {
        SourcePos w = tok_.where;
        if (p.kind == Place::Kind::Char) failAt(w, "Array type required");
        const Type* t = p.type;
        if (t->isString()) {
          Expr idx = coerce(parseExpr(), T().integer, w);
          std::uint16_t r = toReg(idx);
          // The Char place holds a reference to the whole string plus the index register, since
          // the character has no slot of its own.
          std::uint16_t pair = refOf(p);
          p = Place{};
          p.kind = Place::Kind::Char;
          p.reg = pair;
          p.index = r;
          p.type = T().character;
          p.sym = s;
          // This goes to the test of the inner do loop, so the comma or closing bracket is still
          // consumed. A further index then meets the Char place and fails.
          continue;
        }
        if (!t->isArray()) failAt(w, "Array type required");
        Expr idx = parseExpr();
        if (!idx.type->isOrdinal()) failAt(w, "Ordinal type required");
        // Only constant indexes into static arrays are checked here. The index is passed on as
        // written, without subtracting arrLo: for bounds 5..9, a[7] carries 7.
        if (t->kind == TypeKind::StaticArray && idx.loc == Loc::Const &&
            (idx.i < t->arrLo || idx.i > t->arrHi))
          failAt(w, "Constant expression violates subrange bounds");
        Place q;
        q.kind = Place::Kind::Elem;
        q.type = t->elem;
        q.sym = s;
        // Small non-negative constants travel inside the instruction and need no register; a
        // negative or larger constant takes the register path below.
        if (idx.loc == Loc::Const && idx.i >= 0 && idx.i <= limits::kImmediate16) {
          q.indexImm = true;
          q.imm = static_cast<std::int32_t>(idx.i);
        } else {
          idx = coerce(std::move(idx), idx.type->isInteger() ? T().int64 : idx.type, w);
          q.index = toReg(idx);
        }
        if (p.kind == Place::Kind::Reg) {
          q.reg = p.reg;
        } else {
          q.reg = refOf(p);
          q.baseIsRef = true;
        }
        p = q;
      } while (accept(Tok::Comma));
      expect(Tok::RBrack);
      continue;
    }
    if (accept(Tok::Dot)) {
      SourcePos w = tok_.where;
      std::string_view name = identifier();
      if (p.kind == Place::Kind::Char || p.type->kind != TypeKind::Record)
        failAt(w, "Record type required");
      std::size_t k = 0;
      for (; k < p.type->fields.size(); ++k)
        if (equalsNoCase(p.type->fields[k].name, name)) break;
      if (k == p.type->fields.size()) failAt(w, "Unknown identifier '" + std::string(name) + "'");
      Place q;
      q.kind = Place::Kind::Field;
      q.type = p.type->fields[k].type;
      q.index = static_cast<std::uint16_t>(k);
      q.sym = s;
      if (p.kind == Place::Kind::Reg) {
        q.reg = p.reg;
      } else {
        q.reg = refOf(p);
        q.baseIsRef = true;
      }
      p = q;
      continue;
    }
    return p;
  }
}

// Converts the value to the place's type, then writes it with the opcode that fits the place and
// its slot kind. Code for the target's selectors has already been emitted by parsePlace. The value
// is released at the end, or earlier on the shortcut paths.
void Compiler::store(Place& p, Expr value, SourcePos where) {
  value = coerce(std::move(value), p.type, where);
  SlotKind k = p.type->slotKind();
  // The element and field store opcodes below work on an aggregate held directly in a register.
  // When the base is a reference, the place is reduced to a plain Ref and written through StoreR
  // or a variant of it.
  if ((p.kind == Place::Kind::Elem || p.kind == Place::Kind::Field) && p.baseIsRef)
    placeToRef(p, refOf(p));
  switch (p.kind) {
  case Place::Kind::Reg: {
    if (value.loc == Loc::Reg && value.reg == p.reg) return;
    // If the value was produced by the very last instruction, that instruction can write into the
    // variable directly and the move is saved. This must not happen when a label sits at the
    // current position: another path could then arrive with its result in the old temp, and only
    // one of the producers would be redirected. Value slots always go through MovV.
    if (value.loc == Loc::Temp && value.producer >= 0 && value.producer == here() - 1 &&
        fs_->lastLabel != here() && k != SlotKind::Value) {
      fn().code[static_cast<std::size_t>(value.producer)].a = p.reg;
      freeExpr(value);
      return;
    }
    if (value.loc == Loc::Const && k != SlotKind::Value) {
      Expr c = value;
      std::uint16_t r = toReg(c); // emits the load into a temp...
      // Relies on toReg emitting the constant's load as its last instruction; anything emitted in
      // between would be retargeted by mistake.
      Ins& last = fn().code.back();
      last.a = p.reg; // ...which is retargeted straight into the variable
      freeReg(r);
      return;
    }
    std::uint16_t r = toReg(value);
    emit(storeOp(k, Op::Mov, Op::MovS, Op::MovV), p.reg, r);
    break;
  }
  case Place::Kind::Global: {
    std::uint16_t r = toReg(value);
    emit(storeOp(k, Op::SetG, Op::SetGS, Op::SetGV), r, 0, 0, p.reg);
    break;
  }
  case Place::Kind::Ref: {
    std::uint16_t r = toReg(value);
    emit(storeOp(k, Op::StoreR, Op::StoreRS, Op::StoreRV), p.reg, r);
    break;
  }
  case Place::Kind::Elem: {
    std::uint16_t r = toReg(value);
    if (p.indexImm)
      emit(storeOp(k, Op::SetEK, Op::SetEKS, Op::SetEKV), p.reg, static_cast<std::uint16_t>(p.imm),
           r);
    else
      emit(storeOp(k, Op::SetE, Op::SetES, Op::SetEV), p.reg, p.index, r);
    break;
  }
  case Place::Kind::Field: {
    std::uint16_t r = toReg(value);
    emit(storeOp(k, Op::SetF, Op::SetFS, Op::SetFV), p.reg, p.index, r);
    break;
  }
  case Place::Kind::Char: {
    std::uint16_t r = toReg(value);
    emit(Op::SetCharR, p.reg, p.index, r);
    break;
  }
  }
  freeExpr(value);
}

// For a register variable no code is emitted and the expression names the variable's own register,
// so it sees later changes to the variable. A caller that needs the present value must copy it, as
// parseFor does with toTemp.
Expr Compiler::load(Place& p) {
  Expr e;
  e.type = p.type;
  switch (p.kind) {
  case Place::Kind::Reg:
    e.loc = Loc::Reg;
    e.reg = p.reg;
    return e;
  case Place::Kind::Global:
    e.loc = Loc::Global;
    e.reg = p.reg;
    return materialize(e);
  case Place::Kind::Char: {
    std::uint16_t d = temp(false);
    // The place refers to the string, not the character, so the string is fetched into a managed
    // temp first and the character is taken from that.
    std::uint16_t s = temp(true);
    emit(Op::LoadRS, s, p.reg);
    int pc = emit(Op::GetChar, d, s, p.index);
    return tempExpr(d, T().character, pc);
  }
  default: {
    // The place is left as a Ref, so a later store to the same place reuses this reference instead
    // of computing the element or field address again.
    if (p.kind != Place::Kind::Ref) placeToRef(p, refOf(p));
    bool managed = p.type->managed();
    std::uint16_t d = temp(managed);
    int pc = emit(managed ? Op::LoadRS : Op::LoadR, d, p.reg);
    return tempExpr(d, p.type, pc);
  }
  }
}

// ---- statements ---------------------------------------------------------------------------

void Compiler::parseBlock() {
  expect(Tok::KwBegin);
  parseStatementList(Tok::KwEnd);
  expect(Tok::KwEnd);
}

// Stops in front of the closing token without consuming it, so that the caller can tell which one
// it was; parseTry depends on this to choose between except and finally. Empty statements are
// accepted, which allows a semicolon before the end.
void Compiler::parseStatementList(Tok end1, Tok end2) {
  for (;;) {
    parseStatement();
    if (accept(Tok::Semi)) continue;
    if (tok_.kind == end1 || (end2 != Tok::End && tok_.kind == end2)) return;
    if (tok_.kind == Tok::End) fail("'" + std::string(tokenText(end1)) + "' expected");
    if (tok_.kind == Tok::KwElse && prev_.kind == Tok::Semi) fail("';' not allowed before 'ELSE'");
    // The error is placed just behind the previous token: if a line ends in "x := 1" and the next
    // starts with y, it points right after the 1 and not at y.
    if (prev_.where.line < tok_.where.line) {
      // the semicolon is missing at the end of the previous line
      SourcePos at = prev_.where;
      at.col += static_cast<std::uint32_t>(prev_.text.size());
      at.pos += static_cast<std::uint32_t>(prev_.text.size());
      failAt(at, "';' expected");
    }
    fail("';' expected");
  }
}

void Compiler::parseStatement() {
  SourcePos where = tok_.where;
  switch (tok_.kind) {
  case Tok::Semi:
  case Tok::KwEnd:
  case Tok::KwUntil:
  case Tok::KwExcept:
  case Tok::KwFinally:
  case Tok::KwElse:
  case Tok::End: // the caller says what was expected instead
    return;
  default:
    break;
  }
  // Reached only for a real statement, since empty ones have returned above.
  markStatement(where);
  if (++depth_ > limits::kNesting) fail("Expression or statement is too deeply nested");
  // The destructor lowers the depth on every way out of this function, including an exception
  // thrown from a nested statement.
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth_};
  switch (tok_.kind) {
  case Tok::KwBegin:
    parseBlock();
    break;
  case Tok::KwIf:
    parseIf();
    break;
  case Tok::KwWhile:
    parseWhile();
    break;
  case Tok::KwRepeat:
    parseRepeat();
    break;
  case Tok::KwFor:
    parseFor();
    break;
  case Tok::KwCase:
    parseCase();
    break;
  case Tok::KwTry:
    parseTry();
    break;
  case Tok::KwRaise:
    parseRaise();
    break;
  case Tok::KwExit:
    parseExit();
    break;
  case Tok::KwBreak:
    parseBreakContinue(true);
    break;
  case Tok::KwContinue:
    parseBreakContinue(false);
    break;
  case Tok::Ident:
    parseIdentStatement();
    break;
  case Tok::KwWith:
    fail("WITH statements are not supported");
  case Tok::End:
    fail("Unexpected end of file");
  default:
    fail("Statement expected but " + std::string(tokenText(tok_.kind)) + " found");
  }
  // Temps are free for reuse from here on. Anything that must live across nested statements, such
  // as a loop limit or a case selector, therefore needs a hiddenLocal.
  resetTemps();
}

void Compiler::parseIf() {
  advance();
  SourcePos where = tok_.where;
  Expr cond = parseExpr(true);
  expect(Tok::KwThen);
  int jf = jumpIfFalse(std::move(cond), where);
  resetTemps();
  parseStatement();
  if (accept(Tok::KwElse)) {
    // The then branch has to jump over the else branch, and jf must land after that jump; patching
    // jf before emitting it would let a false condition skip the else branch.
    int jend = emit(Op::Jmp, 0, 0, 0, -1);
    label();
    patch(jf, here());
    parseStatement();
    label();
    patch(jend, here());
  } else {
    label();
    patch(jf, here());
  }
}

// Compiles the test at the top, then the body, then a second test or a jump back to the top. The
// code from condFrom up to condTo is the test, and its last instruction is the jump that leaves
// the loop.
void Compiler::parseWhile() {
  advance();
  SourcePos where = tok_.where;
  int start = label();
  std::size_t condFrom = fn().code.size();
  Expr cond = parseExpr(true);
  expect(Tok::KwDo);
  int jf = jumpIfFalse(std::move(cond), where);
  std::size_t condTo = fn().code.size();
  resetTemps();
  fs_->loops.push_back(LoopInfo{{}, {}, fs_->tries.size()});
  int body = here();
  parseStatement();
  LoopInfo loop = std::move(fs_->loops.back());
  fs_->loops.pop_back();
  // Test again at the bottom, so each turn takes one jump: copy the test with the jump
  // turned round, when the test is plain code.
  bool copyable = jf >= 0 && condTo - condFrom <= 12;
  // Jumps inside the test rule out copying because their targets are absolute: a copied one would
  // land back in the test at the top. Calls, builtins and tests longer than 12 instructions are
  // not copied either. The final jump is left out of this check since it is inverted separately.
  for (std::size_t k = condFrom; copyable && k + 1 < condTo; ++k) {
    Op o = fn().code[k].op;
    if ((o >= Op::Jmp && o <= Op::ForLoopDown) || o == Op::Call || o == Op::CallHost ||
        o == Op::Builtin || o == Op::Try)
      copyable = false;
  }
  // Continue lands here, ahead of the repeated test, so the condition is still evaluated before
  // the next turn.
  int cont = label();
  patchAll(loop.continues, cont);
  if (copyable) {
    markStatement(where);
    for (std::size_t k = condFrom; k + 1 < condTo; ++k) {
      Ins copy = fn().code[k];
      fn().code.push_back(copy);
    }
    std::optional<Ins> j = invertedJump(fn().code[condTo - 1]);
    copyable = j.has_value();
    if (copyable) {
      // The inverted jump returns to the first body instruction when the condition holds, and
      // falls out of the loop otherwise.
      j->d = body;
      fn().code.push_back(*j);
    } else {
      // The last jump has no inverted form, so the instructions copied since cont are dropped and
      // the loop jumps back to the full test.
      fn().code.resize(static_cast<std::size_t>(cont));
      emitBackJump(start);
    }
  } else {
    emitBackJump(start);
  }
  label();
  patch(jf, here());
  patchAll(loop.breaks, here());
}

void Compiler::parseRepeat() {
  advance();
  int start = label();
  fs_->loops.push_back(LoopInfo{{}, {}, fs_->tries.size()});
  parseStatementList(Tok::KwUntil);
  expect(Tok::KwUntil);
  LoopInfo loop = std::move(fs_->loops.back());
  fs_->loops.pop_back();
  int cont = label();
  // Continue goes to the until condition, not to the start of the body, so it can also end the
  // loop.
  patchAll(loop.continues, cont);
  SourcePos where = tok_.where;
  Expr cond = parseExpr(true);
  int j = jumpIfFalse(std::move(cond), where);
  patch(j, start);
  label();
  patchAll(loop.breaks, here());
}

// Evaluates both bounds once, tests for an empty range, then runs the body with a single ForLoop
// or ForLoopDown instruction at the bottom. The control variable must live in a register of the
// current function, because that instruction addresses it directly.
void Compiler::parseFor() {
  advance();
  SourcePos where = tok_.where;
  std::string_view name = identifier();
  Symbol* s = mustLookup(name, where);
  if (s->kind != SymKind::Var || s->storage != VarStorage::Reg ||
      (s->funcIndex == 0 && inRoutine_) || tok_.kind == Tok::Dot || tok_.kind == Tok::LBrack)
    failAt(where, "For loop control variable must be simple local variable");
  if (!s->type->isOrdinal()) failAt(where, "Ordinal type required");
  markAssigned(s, where);
  ++s->uses;
  expect(Tok::Assign);
  SourcePos w1 = tok_.where;
  Expr first = coerce(parseExpr(), s->type, w1);
  // Copies the start value now, as code for the end bound could change a variable it was read
  // from.
  if (first.loc != Loc::Const) toTemp(first);
  bool down = false;
  if (accept(Tok::KwDownto))
    down = true;
  else
    expect(Tok::KwTo);
  SourcePos w2 = tok_.where;
  Expr last = coerce(parseExpr(), s->type, w2);
  expect(Tok::KwDo);
  std::uint16_t limit = hiddenLocal(false);
  Place lp;
  lp.kind = Place::Kind::Reg;
  lp.reg = limit;
  lp.type = s->type;
  // The limit is stored before the control variable is set, so in "for i := 1 to i" the end bound
  // still uses the old i. It sits in a hidden local, since temps do not outlast the statements of
  // the body.
  store(lp, std::move(last), w2);
  Place vp;
  vp.kind = Place::Kind::Reg;
  vp.reg = s->reg;
  vp.type = s->type;
  store(vp, std::move(first), w1);
  resetTemps();
  Comparison empty;
  empty.kind = down ? CmpKind::Lt : CmpKind::Gt; // nothing to do when first is past last
  empty.lhs = s->reg;
  empty.rhs = limit;
  // For 5 to 3 the test 5 > 3 is true and the body is skipped; for 3 to 3 it is false and the body
  // is entered.
  int skip = emitJumpWhen(empty);
  fs_->loops.push_back(LoopInfo{{}, {}, fs_->tries.size()});
  s->loopVar = true;
  int body = label();
  parseStatement();
  s->loopVar = false;
  LoopInfo loop = std::move(fs_->loops.back());
  fs_->loops.pop_back();
  int cont = label();
  patchAll(loop.continues, cont);
  emit(down ? Op::ForLoopDown : Op::ForLoop, s->reg, limit, 0, body);
  label();
  patch(skip, here());
  patchAll(loop.breaks, here());
}

Comparison Compiler::caseLabelTest(std::uint16_t selector, Expr label) {
  Comparison c;
  c.kind = CmpKind::Eq;
  c.lhs = selector;
  // A label that fits in 16 signed bits goes into the comparison itself; a larger one such as
  // 40000 is loaded into a register.
  if (label.i >= INT16_MIN && label.i <= INT16_MAX) {
    c.rhsImm = true;
    c.imm = static_cast<std::int16_t>(label.i);
  } else {
    c.rhs = toReg(label);
  }
  return c;
}

// Each arm is a run of label tests that jump to its body, a jump to the next arm when none
// matched, the body, and a jump to the end. With "1..5, 7: S", a selector of 7 fails the range
// test, matches the second label and enters S; 8 falls through to the jump past S.
void Compiler::parseCase() {
  advance();
  SourcePos where = tok_.where;
  Expr sel = parseExpr();
  if (sel.loc == Loc::Cmp) sel = materialize(std::move(sel));
  const Type* st = sel.type;
  bool isString = st->isString();
  if (!st->isOrdinal() && !isString) failAt(where, "Ordinal type required");
  if (st->isChar() && sel.loc == Loc::Const) sel = materialize(std::move(sel));
  std::uint16_t r;
  // A selector already in a variable is read in place. Any other is saved in a hidden local,
  // because the temps are reset after each label while later arms still need it.
  if (sel.loc == Loc::Reg) {
    r = sel.reg;
  } else {
    r = hiddenLocal(st->managed());
    Place p;
    p.kind = Place::Kind::Reg;
    p.reg = r;
    p.type = st;
    store(p, std::move(sel), where);
  }
  resetTemps();
  expect(Tok::KwOf);
  std::vector<int> ends;
  // labels so far (first to last value), to find repeats
  std::map<std::int64_t, std::int64_t> seen;
  std::set<std::string> seenText;
  auto checkRepeat = [&](std::int64_t lo, std::int64_t hi, SourcePos w) {
    if (lo > hi) return;
    // Stored ranges never overlap, so only the one with the greatest start not above hi can
    // collide. With 1..5 and 10..12 seen, a new 4..9 finds 1..5, and 5 >= 4 reports the repeat.
    // Reversed ranges such as 5..3 match nothing and are not recorded.
    auto after = seen.upper_bound(hi);
    if (after != seen.begin() && std::prev(after)->second >= lo) failAt(w, "Duplicate case label");
    seen.emplace(lo, hi);
  };
  while (tok_.kind != Tok::KwElse && tok_.kind != Tok::KwEnd) {
    std::vector<int> hits;
    do {
      SourcePos w = tok_.where;
      Expr a = coerce(parseConstExpr(), st, w);
      if (accept(Tok::DotDot)) {
        if (isString) failAt(w, "Ordinal type required");
        Expr b = coerce(parseConstExpr(), st, w);
        Expr lo = a, hi = b;
        checkRepeat(lo.i, hi.i, w);
        Comparison below = caseLabelTest(r, lo), within = caseLabelTest(r, hi);
        below.kind = CmpKind::Lt;
        within.kind = CmpKind::Le;
        // A range takes two tests: below the low end skips the second one, otherwise at or below
        // the high end is a hit. The skip lands on the next label's test, not on the next arm.
        int skip = emitJumpWhen(below);
        hits.push_back(emitJumpWhen(within));
        label();
        patch(skip, here());
      } else if (isString) {
        if (!seenText.insert(a.s).second) failAt(w, "Duplicate case label");
        std::uint16_t ra = toReg(a);
        std::uint16_t t = temp(false);
        emit(Op::EqS, t, r, ra);
        hits.push_back(emit(Op::JT, t, 0, 0, -1));
      } else {
        checkRepeat(a.i, a.i, w);
        hits.push_back(emitJumpWhen(caseLabelTest(r, a)));
      }
      resetTemps();
    } while (accept(Tok::Comma));
    expect(Tok::Colon);
    int next = emit(Op::Jmp, 0, 0, 0, -1);
    label();
    patchAll(hits, here());
    parseStatement();
    ends.push_back(emit(Op::Jmp, 0, 0, 0, -1));
    label();
    patch(next, here());
    if (!accept(Tok::Semi)) break;
  }
  if (accept(Tok::KwElse)) {
    parseStatementList(Tok::KwEnd);
  }
  expect(Tok::KwEnd);
  label();
  patchAll(ends, here());
}

// The body is compiled before it is known whether except or finally follows, so jumps out of it
// are emitted in a form that suits both and settled afterwards. pending is a hidden local that
// holds the address at which such a jump resumes after a finally block.
void Compiler::parseTry() {
  advance();
  std::uint16_t pending = hiddenLocal(false);
  int t = emit(Op::Try, 0, 0, pending, -1);
  fs_->tries.push_back(TryInfo{false, pending, {}});
  parseStatementList(Tok::KwExcept, Tok::KwFinally);
  if (accept(Tok::KwExcept)) {
    // exits out of the body had to be compiled before the kind of block was known: they
    // simply go on to their next step
    TryInfo info = std::move(fs_->tries.back());
    fs_->tries.pop_back();
    for (int j : info.toFinally)
      patch(j, j + 1);
    emit(Op::EndTry);
    int jend = emit(Op::Jmp, 0, 0, 0, -1);
    label();
    patch(t, here());
    // While the handler runs, jumps out of it end the handling of its exception first.
    fs_->tries.push_back(TryInfo{false, 0, {}, true});
    if (tok_.kind == Tok::Ident && equalsNoCase(tok_.text, "on"))
      parseExceptionHandlers();
    else
      parseStatementList(Tok::KwEnd);
    fs_->tries.pop_back();
    expect(Tok::KwEnd);
    emit(Op::EndExcept);
    label();
    patch(jend, here());
    return;
  }
  expect(Tok::KwFinally);
  // Marks the Try instruction, emitted before the kind was known, as belonging to a finally block.
  fn().code[static_cast<std::size_t>(t)].b = 1;
  TryInfo info = std::move(fs_->tries.back());
  // Popped before the finally statements are parsed, so an exit inside them is not routed through
  // this same block again.
  fs_->tries.pop_back();
  emit(Op::EndTry);
  int fin = label();
  patch(t, fin);
  // Early exits enter the finally block at the same point as normal completion; EndFinally is
  // given pending, which tells it where an early exit continues.
  patchAll(info.toFinally, fin);
  parseStatementList(Tok::KwEnd);
  expect(Tok::KwEnd);
  emit(Op::EndFinally, 0, 0, pending);
}

void Compiler::parseExceptionHandlers() {
  // on E: Exception do ...: every error is an Exception here, so the first handler runs
  std::vector<int> done;
  bool first = true;
  while (tok_.kind == Tok::Ident && equalsNoCase(tok_.text, "on")) {
    advance();
    SourcePos where = tok_.where;
    std::string_view name = identifier();
    std::string_view className = name;
    bool named = accept(Tok::Colon);
    if (named) className = identifier();
    if (!equalsNoCase(className, "Exception"))
      failAt(where, "Unknown identifier '" + std::string(className) + "'");
    expect(Tok::KwDo);
    // Later handlers are still parsed and compiled, but a jump is placed in front of them to pass
    // over their code.
    int skip = first ? -1 : emit(Op::Jmp, 0, 0, 0, -1);
    if (named) {
      // E names the exception being handled for this one statement
      Symbol& e = symbols_.emplace_back();
      e.kind = SymKind::ExceptionObject;
      e.name = std::string(name);
      e.where = where;
      Symbol* shadowed = nullptr;
      if (inRoutine_) {
        fs_->scope.push_back(&e);
      } else {
        // The key is a view of e.name, so the symbol has to stay in symbols_ while the table uses
        // it. A global of the same name is remembered and put back after the statement.
        auto [it, fresh] = globals_.emplace(std::string_view(e.name), &e);
        if (!fresh) {
          shadowed = it->second;
          it->second = &e;
        }
      }
      parseStatement();
      if (inRoutine_) {
        fs_->scope.erase(std::find(fs_->scope.begin(), fs_->scope.end(), &e));
      } else if (shadowed) {
        globals_[std::string_view(shadowed->name)] = shadowed;
      } else {
        globals_.erase(std::string_view(e.name));
      }
    } else {
      parseStatement();
    }
    if (first) done.push_back(emit(Op::Jmp, 0, 0, 0, -1));
    label();
    patch(skip, here());
    first = false;
    if (!accept(Tok::Semi)) break;
  }
  if (accept(Tok::KwElse)) parseStatementList(Tok::KwEnd);
  label();
  patchAll(done, here());
}

void Compiler::parseRaise() {
  advance();
  SourcePos where = tok_.where;
  if (tok_.kind == Tok::Semi || tok_.kind == Tok::KwEnd || tok_.kind == Tok::KwElse ||
      tok_.kind == Tok::KwUntil || tok_.kind == Tok::KwExcept || tok_.kind == Tok::KwFinally) {
    // A raise without an expression passes on the exception being handled.
    emit(Op::Reraise);
    return;
  }
  if (tok_.kind == Tok::Ident && equalsNoCase(tok_.text, "Exception")) {
    advance();
    expect(Tok::Dot);
    std::string_view m = identifier();
    if (!equalsNoCase(m, "Create")) failAt(where, "'Create' expected");
    expect(Tok::LParen);
    Expr msg = coerce(parseExpr(), T().string, where);
    expect(Tok::RParen);
    emit(Op::Raise, toReg(msg));
    return;
  }
  Expr msg = coerce(parseExpr(), T().string, where);
  emit(Op::Raise, toReg(msg));
}

// Emits a jump that leaves the try blocks above tryDepth, innermost first, and adds the final jump
// to patchList for the caller to resolve. Handlers being left only need EndExcept; bodies need
// EndTry and a possible detour through finally.
void Compiler::emitJumpOut(std::size_t tryDepth, std::vector<int>& patchList) {
  for (std::size_t k = fs_->tries.size(); k-- > tryDepth;) {
    TryInfo& t = fs_->tries[k];
    if (t.handler) {
      emit(Op::EndExcept);
      continue;
    }
    emit(Op::EndTry);
    // through the finally block (if this turns out to be one), which comes back here
    emit(Op::LoadI, t.pending, 0, 0, here() + 2);
    t.toFinally.push_back(emit(Op::Jmp, 0, 0, 0, -1));
  }
  patchList.push_back(emit(Op::Jmp, 0, 0, 0, -1));
}

void Compiler::parseExit() {
  advance();
  // Depth 0 unwinds all the try blocks open in the current function.
  emitJumpOut(0, fs_->exits);
}

void Compiler::parseBreakContinue(bool isBreak) {
  SourcePos where = tok_.where;
  advance();
  if (fs_->loops.empty())
    failAt(where, isBreak ? "BREAK outside of a loop" : "CONTINUE outside of a loop");
  LoopInfo& loop = fs_->loops.back();
  // Only try blocks opened inside the loop are left; those around it, counted in tryDepth when the
  // loop began, stay active.
  emitJumpOut(loop.tryDepth, isBreak ? loop.breaks : loop.continues);
}

void Compiler::parseIdentStatement() {
  SourcePos where = tok_.where;
  Symbol* s = mustLookup(tok_.text, where);
  advance();
  // Inside a function, its own name followed by := sets the result. Without := the name is treated
  // as a call, which is how recursion as a statement works.
  if (s->kind == SymKind::Routine && fs_->routine == s && tok_.kind == Tok::Assign) {
    Place p = placeOf(s, where);
    advance();
    SourcePos w = tok_.where;
    store(p, parseExpr(false, p.reg), w);
    return;
  }
  switch (s->kind) {
  case SymKind::Var: {
    // The target is parsed first, so code for its index expressions runs before code for the
    // value.
    Place p = parsePlace(s, where);
    if (tok_.kind != Tok::Assign) {
      if (tok_.kind == Tok::LParen) failAt(where, "'" + s->name + "' is not a procedure");
      expect(Tok::Assign);
    }
    markAssigned(s, where);
    advance();
    SourcePos w = tok_.where;
    Expr v = parseExpr(false, p.kind == Place::Kind::Reg ? p.reg : 0xFFFF);
    store(p, std::move(v), w);
    return;
  }
  case SymKind::Routine:
  case SymKind::Host: {
    Expr e = parseCall(s, where, true);
    freeExpr(e);
    return;
  }
  case SymKind::Builtin: {
    Expr e = parseBuiltin(s, where, true);
    freeExpr(e);
    return;
  }
  default:
    failAt(where, "Statement expected");
  }
}

} // namespace vandrel::script
