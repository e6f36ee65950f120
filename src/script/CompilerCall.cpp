// Calls of script routines, host routines and built-ins.
#include "script/Compiler.h"
#include "script/CompilerSupport.h"

#include <iterator>
#include <string>

namespace vandrel::script {

using namespace compiler;

namespace {

// The built-in routines the compiler builds itself, inline or by choosing among the machine's
// (overloads, var arguments, optional ones, compile-time answers); each is parsed and checked
// by its case in parseBuiltin. The rest are called through their entry in Builtins.h.
// clang-format off
#define VANDREL_COMPILER_FORMS(X)                                                                  \
  X(IntToStr) X(Format) X(Length) X(SetLength) X(High) X(Low) X(Copy) X(Delete) X(Insert)        \
  X(Chr) X(Ord) X(Inc) X(Dec) X(Abs) X(Random) X(Min) X(Max) X(Odd) X(Include) X(Exclude)        \
  X(Succ) X(Pred)
// clang-format on

enum class B : int {
// B and kFormNames are expanded from one list, so a form's value is also its index in the name
// table: IntToStr is 0, Format is 1. A form added to the list lands in both, and then needs a case
// in parseBuiltin.
#define VANDREL_FORM_ENUM(name) name,
  VANDREL_COMPILER_FORMS(VANDREL_FORM_ENUM)
#undef VANDREL_FORM_ENUM
};

// Stays in the order of B, because registerBuiltins stores the index found here and parseBuiltin
// casts it back to B.
constexpr const char* kFormNames[] = {
#define VANDREL_FORM_NAME(name) #name,
    VANDREL_COMPILER_FORMS(VANDREL_FORM_NAME)
#undef VANDREL_FORM_NAME
};

// Stands in a kinds list where an Op would be: the argument is already computed into its outgoing
// slot, so emitArgs must not copy it again. It must differ from the values of Arg, ArgS and ArgV.
constexpr std::uint8_t kArgInPlace = 0xFF;

// Picks the instruction that copies an argument to its slot. Plain slots use Arg whatever the
// mode. A Value slot passed by value uses ArgV, but the same type passed as const uses ArgS, as do
// the remaining non-plain kinds.
Op argOp(const Type* t, ParamMode mode) {
  SlotKind k = t->slotKind();
  if (k == SlotKind::Plain) return Op::Arg;
  if (k == SlotKind::Value && mode == ParamMode::Value) return Op::ArgV;
  return Op::ArgS;
}
} // namespace

// Fills the global scope with the predefined names. Both sorts of built-in become
// SymKind::Builtin: a form sets `builtin`, a table entry sets `runtimeBuiltin`, and the field left
// at -1 is how parseBuiltin tells them apart.
void Compiler::registerBuiltins() {
  for (std::size_t k = 0; k < std::size(kFormNames); ++k) {
    Symbol* s = declare(kFormNames[k], SymKind::Builtin, SourcePos{}, true);
    s->builtin = static_cast<int>(k);
  }
  for (std::size_t k = 0; k < std::size(kBuiltinInfo); ++k) {
    if (!*kBuiltinInfo[k].name) continue; // chosen by one of the forms above
    Symbol* s = declare(kBuiltinInfo[k].name, SymKind::Builtin, SourcePos{}, true);
    // The table index is cast to BuiltinId later, so kBuiltinInfo has to keep the order of that
    // enum.
    s->runtimeBuiltin = static_cast<int>(k);
  }
  for (const TypeTable::Named& n : T().predefined) {
    Symbol* s = declare(n.name, SymKind::TypeName, SourcePos{}, true);
    s->type = n.type;
  }
  auto boolConst = [&](const char* name, std::int64_t v) {
    Symbol* s = declare(name, SymKind::Const, SourcePos{}, true);
    s->type = T().boolean;
    s->ival = v;
  };
  boolConst("True", 1);
  boolConst("False", 0);
  Symbol* maxInt = declare("MaxInt", SymKind::Const, SourcePos{}, true);
  maxInt->type = T().integer;
  maxInt->ival = INT32_MAX;
}

// Runs after the arguments have been evaluated, so calls nested inside them are over before these
// slots are filled. Slots count from 1: kinds of Arg, kArgInPlace, ArgS emit copies into slots 1
// and 3 only. Both lists must have the same length.
void Compiler::emitArgs(const std::vector<std::uint16_t>& regs,
                        const std::vector<std::uint8_t>& kinds) {
  for (std::size_t k = 0; k < regs.size(); ++k)
    if (kinds[k] != kArgInPlace)
      emit(static_cast<Op>(kinds[k]), static_cast<std::uint16_t>(k + 1), regs[k]);
}

// Reads the argument list and returns one register per outgoing slot, with kinds in step. Slots
// are not parameters: a var parameter takes two, so for (var a; b) slots 1 and 2 carry a and slot
// 3 carries b. The returned registers are not freed here, so a later argument cannot take them
// before emitArgs has read them.
std::vector<std::uint16_t> Compiler::parseArgs(const Signature& sig, SourcePos where,
                                               std::vector<std::uint8_t>& kinds,
                                               std::vector<Ins>& afterCall) {
  std::vector<std::uint16_t> regs;
  std::vector<int> producers; // per slot: the instruction that computed a plain argument
  std::size_t n = 0;
  auto tooMany = [&]() { failAt(where, "Invalid number of parameters"); };
  if (accept(Tok::LParen)) {
    if (tok_.kind != Tok::RParen) {
      do {
        // Tested before the parameter is fetched, since a surplus argument would index past the
        // end of params.
        if (n >= sig.params.size()) tooMany();
        const Param& p = sig.params[n++];
        SourcePos w = tok_.where;
        if (p.mode == ParamMode::Var) {
          // Besides variables, a routine's own name is let through, but only while that routine is
          // being compiled. An unknown name gives null and the same error as a constant or a type.
          Symbol* s = tok_.kind == Tok::Ident ? lookup(tok_.text) : nullptr;
          if (!s ||
              (s->kind != SymKind::Var && !(s->kind == SymKind::Routine && fs_->routine == s)))
            failAt(w, "Variable required");
          advance();
          Place pl = parsePlace(s, w);
          // The routine called may write through the reference, so passing a variable here counts
          // as assigning it.
          if (s->kind == SymKind::Var) markAssigned(s, w);
          // An open array parameter takes a static or dynamic array as long as the element types
          // agree. Any other var argument must have the parameter's very type, because no
          // conversion could be undone on the way back.
          bool openArray = p.type->kind == TypeKind::DynArray && p.type->open &&
                           pl.type->isArray() && sameType(pl.type->elem, p.type->elem);
          if (!sameType(pl.type, p.type) && !openArray)
            failAt(w, "Types of actual and formal var parameters must be identical");
          std::uint16_t pair;
          if (pl.kind == Place::Kind::Char) {
            // a character of a string has no cell of its own: it goes in and comes back
            Expr c = load(pl);
            // A temporary of the caller's own is needed because the routine called writes into
            // this cell through the reference.
            std::uint16_t cell = toTemp(c);
            pair = tempPair();
            emit(Op::MkRef, pair, cell);
            // Queued, not emitted: the write-back must follow the call instruction, which does not
            // exist yet. parseCall emits the queue once it does.
            afterCall.push_back(Ins{Op::SetCharR, pl.reg, pl.index, cell, 0});
          } else if (openArray && pl.type->kind == TypeKind::StaticArray) {
            // a static array is seen through a copy indexed from 0, copied back after the call
            Expr whole = load(pl);
            std::uint16_t arr = toReg(whole);
            std::uint16_t view = temp(true);
            emit(Op::CopyArr, view, arr, 0, blockType(p.type));
            pair = tempPair();
            emit(Op::MkRef, pair, view);
            afterCall.push_back(Ins{Op::CopyBack, arr, view, 0, 0});
          } else {
            pair = refOf(pl);
          }
          // A reference is two neighbouring registers and fills two slots, the second passed as an
          // object by ArgS. The two -1 entries keep producers in step with regs and rule the pair
          // out for computing in place.
          regs.push_back(pair);
          kinds.push_back(static_cast<std::uint8_t>(Op::Arg));
          regs.push_back(static_cast<std::uint16_t>(pair + 1));
          kinds.push_back(static_cast<std::uint8_t>(Op::ArgS));
          producers.push_back(-1);
          producers.push_back(-1);
          continue;
        }
        Expr raw = parseExpr();
        // Noted before raw is moved from. Nil is left out because an empty array has no elements
        // that the routine could share with the caller.
        bool shared = raw.type->kind == TypeKind::DynArray && raw.loc != Loc::Nil;
        Expr e = coerce(std::move(raw), p.type, w);
        if (p.mode == ParamMode::Value && p.type->open && shared) {
          // a value open array is the routine's own copy, as a static one already is
          std::uint16_t src = toReg(e);
          freeExpr(e);
          std::uint16_t r = temp(true);
          int pc = emit(Op::CopyArr, r, src, 0, blockType(p.type));
          e = tempExpr(r, p.type, pc);
        }
        std::uint16_t r = toReg(e);
        regs.push_back(r);
        kinds.push_back(static_cast<std::uint8_t>(argOp(p.type, p.mode)));
        // The value may be computed in place only if the very last instruction made it and no
        // label stands here. With a label, a jump could arrive carrying the value from another
        // branch, and redirecting one instruction would miss that path. Managed types are left to
        // the ordinary copy.
        bool fresh = e.loc == Loc::Temp && e.producer >= 0 && e.producer == here() - 1 &&
                     fs_->lastLabel != here() && !p.type->managed();
        producers.push_back(fresh ? e.producer : -1);
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
  }
  // Catches too few arguments, including a call written without parentheses. n counts parameters,
  // so the two slots of a var argument do not upset it.
  if (n != sig.params.size()) failAt(where, "Invalid number of parameters");
  // A plain argument computed by one instruction is computed straight into its outgoing
  // slot, unless a later argument makes a call that would overwrite that slot.
  auto& code = fn().code;
  // Looks at the code after the producer for signs of another call, which would use the same
  // outgoing slots. In f(a + 1, g(b)) the call of g follows the addition, so a + 1 stays in its
  // temporary and is copied later. In f(g(b), a + 1) nothing follows the addition, so it writes
  // slot 2 directly.
  for (std::size_t k = 0; k < producers.size(); ++k) {
    int pc = producers[k];
    if (pc < 0) continue;
    bool clobbered = false;
    for (std::size_t q = static_cast<std::size_t>(pc) + 1; q < code.size(); ++q) {
      Op o = code[q].op;
      if (o == Op::Call || o == Op::CallHost || o == Op::Builtin || o == Op::Arg || o == Op::ArgS ||
          o == Op::ArgV)
        clobbered = true;
    }
    if (clobbered) continue;
    // The destination is now a slot number, not a register, so the instruction is recorded in
    // outgoingFixups. regs[k] still names the old temporary, which no longer receives the value;
    // the kind set below is what keeps emitArgs from reading it.
    code[static_cast<std::size_t>(pc)].a = static_cast<std::uint16_t>(k + 1);
    fs_->outgoingFixups.push_back(pc);
    kinds[k] = kArgInPlace;
  }
  return regs;
}

// Calls a script or host routine; the two differ just in the instruction and the index it carries.
// The result register is taken while the argument registers are still held, so it cannot fall on a
// cell the copy-backs need.
Expr Compiler::parseCall(Symbol* s, SourcePos where, bool asStatement) {
  std::vector<std::uint8_t> kinds;
  std::vector<Ins> afterCall;
  std::vector<std::uint16_t> regs = parseArgs(s->sig, where, kinds, afterCall);
  emitArgs(regs, kinds);
  const Type* rt = s->sig.result;
  std::uint16_t dst = rt ? temp(rt->managed()) : 0;
  int pc = s->kind == SymKind::Routine ? emit(Op::Call, dst, 0, 0, s->funcIndex)
                                       : emit(Op::CallHost, dst, 0, 0, s->hostIndex);
  // These go before anything uses the result, so the caller's variables are up to date by then.
  // The producer stays the call itself; when a copy-back follows it, it is no longer the last
  // instruction and an enclosing parseArgs will not redirect it.
  for (const Ins& in : afterCall)
    emit(in);
  if (!rt) return Expr{};
  Expr e = tempExpr(dst, rt, pc);
  // A function called as a statement still returns its value into a register, which is given back
  // here.
  if (asStatement) {
    freeExpr(e);
    return Expr{};
  }
  return e;
}

// Expects arguments already converted to the built-in's types. Works on copies because toReg
// changes the expression it is given, for instance when a constant gets a register. The copies
// hold their registers until the call is emitted, so neither another argument nor the result can
// take them.
Expr Compiler::callBuiltin(BuiltinId id, const std::vector<Expr>& args, const Type* result) {
  std::vector<std::uint16_t> regs;
  std::vector<Expr> held;
  for (const Expr& a : args) {
    Expr copy = a;
    regs.push_back(toReg(copy));
    held.push_back(std::move(copy));
  }
  Expr e = emitBuiltin(id, regs, 0, result);
  for (const Expr& h : held)
    freeExpr(h);
  return e;
}

// Emits the argument copies and then the call, with the slot count in b, `extra` in c and the
// built-in's id in d. A null result type means a procedure: no register is taken and a Void
// expression comes back.
Expr Compiler::emitBuiltin(BuiltinId id, const std::vector<std::uint16_t>& regs,
                           std::uint16_t extra, const Type* result) {
  // Objects are passed with a reference of their own, which the machine releases after the
  // call: both sides read which arguments are objects from the same entry.
  const BuiltinInfo& info = builtinInfo(id);
  std::vector<std::uint8_t> kinds;
  // Bit k of the mask stands for argument k, so a mask of 5 passes arguments 0 and 2 as objects.
  // The shift limits this to 32 arguments; Format takes more and emits its own call.
  for (std::size_t k = 0; k < regs.size(); ++k)
    kinds.push_back(static_cast<std::uint8_t>(info.objectArgs() & (1u << k) ? Op::ArgS : Op::Arg));
  emitArgs(regs, kinds);
  std::uint16_t dst = result ? temp(result->managed()) : 0;
  int pc = emit(Op::Builtin, dst, static_cast<std::uint16_t>(regs.size()), extra,
                static_cast<std::int32_t>(id));
  if (!result) return Expr{};
  return tempExpr(dst, result, pc);
}

// The machine gets no static types, so a string constant with one letter per value goes along in
// c. With a string s, Format('%s=%d', [s, 5]) passes three slots and the tags "si"; the format
// text itself has no tag. The text is not compared with the tags here.
Expr Compiler::parseFormat(SourcePos where) {
  expect(Tok::LParen);
  Expr fmt = coerce(parseExpr(), T().string, tok_.where);
  std::uint16_t fr = toReg(fmt);
  expect(Tok::Comma);
  expect(Tok::LBrack);
  std::vector<std::uint16_t> regs{fr};
  std::vector<std::uint8_t> kinds{static_cast<std::uint8_t>(Op::ArgS)};
  std::string tags;
  if (tok_.kind != Tok::RBrack) {
    do {
      SourcePos w = tok_.where;
      Expr e = parseExpr();
      // A pending comparison has no register yet; this turns it into a boolean value that can be
      // passed.
      if (e.loc == Loc::Cmp) e = materialize(std::move(e));
      const Type* t = e.type;
      char tag;
      // Chars and booleans are ordinals too, so they are tested before isOrdinal, which would
      // otherwise tag them as integers.
      if (t->isString())
        tag = 's';
      else if (t->isChar())
        tag = 'c';
      else if (t->isBoolean())
        tag = 'b';
      else if (t->isReal())
        tag = 'f';
      else if (t->isOrdinal())
        tag = 'i';
      else
        failAt(w, "Format arguments must be numbers, strings, chars or booleans");
      tags.push_back(tag);
      regs.push_back(toReg(e));
      kinds.push_back(static_cast<std::uint8_t>(t->managed() ? Op::ArgS : Op::Arg));
    } while (accept(Tok::Comma));
  }
  expect(Tok::RBrack);
  expect(Tok::RParen);
  // The format string is counted as well, so a limit of 200 leaves room for 199 values.
  if (regs.size() > limits::kFormatArguments) failAt(where, "Too many Format arguments");
  emitArgs(regs, kinds);
  // An empty list still gets a non-empty constant; '-' is none of the tag letters.
  std::int32_t tagIndex = stringConst(tags.empty() ? std::string("-") : tags);
  // The constant's index travels in the 16-bit operand c, and the cast below would silently cut a
  // larger one.
  if (tagIndex > limits::kImmediate16) failAt(where, "Too many constants");
  std::uint16_t dst = temp(true);
  int pc = emit(Op::Builtin, dst, static_cast<std::uint16_t>(regs.size()),
                static_cast<std::uint16_t>(tagIndex), static_cast<std::int32_t>(BuiltinId::Format));
  return tempExpr(dst, T().string, pc);
}

// A built-in of the machine's list called by its name: the arguments are converted to the
// parameter types the list gives.
Expr Compiler::parsePlainBuiltin(BuiltinId id, SourcePos where, bool asStatement) {
  const BuiltinInfo& info = builtinInfo(id);
  // Each letter of info.params is one parameter, so "si" asks for a string and an Integer. For
  // info.result, a letter outside the six gives null, which emitBuiltin reads as no result.
  auto typeOf = [](char letter) -> const Type* {
    switch (letter) {
    case 's':
      return T().string;
    case 'c':
      return T().character;
    case 'i':
      return T().integer;
    case 'u':
      return T().cardinal;
    case 'l':
      return T().int64;
    case 'f':
      return T().real;
    default:
      return nullptr;
    }
  };
  std::vector<Expr> args;
  std::size_t wanted = std::char_traits<char>::length(info.params);
  if (accept(Tok::LParen)) {
    if (tok_.kind != Tok::RParen) {
      do {
        SourcePos w = tok_.where;
        // Checked before the argument is read, so that the letter looked up next exists. Too few
        // arguments are caught after the closing parenthesis.
        if (args.size() >= wanted) failAt(where, "Invalid number of parameters");
        args.push_back(coerce(parseExpr(), typeOf(info.params[args.size()]), w));
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
  }
  if (args.size() != wanted) failAt(where, "Invalid number of parameters");
  Expr e = callBuiltin(id, args, typeOf(info.result));
  if (asStatement) {
    freeExpr(e);
    return Expr{};
  }
  return e;
}

// Table entries go to parsePlainBuiltin; the forms are handled here. Forms taking plain values use
// `args`, while those that need a variable or may name a type read their own parentheses, since
// parseExpr would yield a value and not a place.
Expr Compiler::parseBuiltin(Symbol* s, SourcePos where, bool asStatement) {
  if (s->runtimeBuiltin >= 0)
    return parsePlainBuiltin(static_cast<BuiltinId>(s->runtimeBuiltin), where, asStatement);
  B id = static_cast<B>(s->builtin);
  // Reads a list of values and checks the count at the end. Missing parentheses give an empty
  // list, which is how a bare Random is accepted when minN is 0.
  auto args = [&](std::size_t minN, std::size_t maxN) {
    std::vector<Expr> out;
    if (accept(Tok::LParen)) {
      if (tok_.kind != Tok::RParen) {
        do {
          Expr e = parseExpr();
          if (e.loc == Loc::Cmp) e = materialize(std::move(e));
          e.where = prev_.where;
          out.push_back(std::move(e));
        } while (accept(Tok::Comma));
      }
      expect(Tok::RParen);
    }
    if (out.size() < minN || out.size() > maxN) failAt(where, "Invalid number of parameters");
    return out;
  };
  // For arguments the built-in changes. Stricter than parseArgs: a routine's own name is not
  // accepted, only a variable.
  auto varPlace = [&](Place& out) {
    SourcePos w = tok_.where;
    Symbol* v = tok_.kind == Tok::Ident ? lookup(tok_.text) : nullptr;
    if (!v || v->kind != SymKind::Var) failAt(w, "Variable required");
    advance();
    out = parsePlace(v, w);
    markAssigned(v, w);
  };
  // Used as a statement, the form gives its register back and yields Void; code already emitted
  // for the arguments stays, so their side effects still happen.
  auto withResult = [&](Expr e) {
    if (asStatement) {
      freeExpr(e);
      return Expr{};
    }
    return e;
  };
  const Type* str = T().string;
  switch (id) {
  case B::IntToStr: {
    auto a = args(1, 1);
    if (!a[0].type->isInteger())
      failAt(where, "Incompatible types: 'Integer' and '" + typeName(a[0].type) + "'");
    // A constant is converted while compiling: IntToStr(42) becomes the string constant '42' with
    // no code.
    if (a[0].loc == Loc::Const) return withResult(constStr(std::to_string(a[0].i)));
    return withResult(unary(Op::IntToStr, std::move(a[0]), str));
  }
  case B::Format:
    return withResult(parseFormat(where));
  case B::Length: {
    auto a = args(1, 1);
    const Type* t = a[0].type;
    if (a[0].loc == Loc::Const && t->isString())
      return withResult(constInt(static_cast<std::int64_t>(a[0].s.size())));
    // A one-character literal may be typed as a char, which the string test below would refuse.
    if (a[0].loc == Loc::Const && t->isChar()) return withResult(constInt(1));
    // The bounds are part of the type, so the length is a constant: array[3..7] gives 7 - 3 + 1 =
    // 5.
    if (t->kind == TypeKind::StaticArray) {
      freeExpr(a[0]);
      return withResult(constInt(t->arrHi - t->arrLo + 1));
    }
    if (!t->isString() && t->kind != TypeKind::DynArray) failAt(where, "Incompatible types");
    return withResult(unary(t->isString() ? Op::StrLen : Op::ArrLen, std::move(a[0]), T().integer));
  }
  case B::High:
  case B::Low: {
    expect(Tok::LParen);
    const Type* t = nullptr;
    Expr e;
    // A type name is consumed here and leaves e as Void, which is how the code below tells
    // High(SomeType) from High(value).
    if (tok_.kind == Tok::Ident) {
      Symbol* ts = lookup(tok_.text);
      if (ts && ts->kind == SymKind::TypeName) {
        t = ts->type;
        advance();
      }
    }
    if (!t) {
      e = parseExpr();
      t = e.type;
    }
    expect(Tok::RParen);
    bool high = id == B::High;
    if (t->kind == TypeKind::StaticArray) {
      freeExpr(e);
      return withResult(constInt(high ? t->arrHi : t->arrLo));
    }
    // The answer keeps the argument's own type, so High of a char is again a char and not an
    // Integer.
    if (t->isOrdinal()) {
      freeExpr(e);
      return withResult(constInt(high ? t->hi : t->lo, t));
    }
    if (t->kind == TypeKind::DynArray || t->isString()) {
      // Low needs no code: strings are indexed from 1 and dynamic arrays from 0.
      if (!high) {
        freeExpr(e);
        return withResult(constInt(t->isString() ? 1 : 0));
      }
      // A type name has no value whose length could be read, so High of a string or dynamic array
      // type is refused, although Low of it is answered above.
      if (e.loc == Loc::Void) failAt(where, "Variable required");
      std::uint16_t r = toReg(e);
      freeExpr(e);
      std::uint16_t d = temp(false);
      emit(t->isString() ? Op::StrLen : Op::ArrLen, d, r);
      // The highest index of a 0-based array is its length less one: 5 elements give 4, an empty
      // array gives -1. A string's length already is its highest index.
      if (!t->isString()) emit(Op::AddK, d, d, 0, -1);
      return withResult(tempExpr(d, T().integer, -1));
    }
    failAt(where, "Ordinal type required");
  }
  case B::SetLength: {
    expect(Tok::LParen);
    Place p;
    varPlace(p);
    expect(Tok::Comma);
    SourcePos w = tok_.where;
    // kept at 64 bits, so a count too large for an Integer is too large, not cut short
    Expr n = coerce(parseExpr(), T().int64, w);
    expect(Tok::RParen);
    const Type* t = p.type;
    if (!t->isString() && t->kind != TypeKind::DynArray) failAt(where, "Incompatible types");
    if (t->open) failAt(where, "Open arrays cannot be resized");
    std::uint16_t pair = refOf(p);
    std::uint16_t nr = toReg(n);
    // The reference pair fills two slots and the count the third. For arrays the c operand also
    // names the block type, which strings do not need.
    return emitBuiltin(t->isString() ? BuiltinId::SetLengthS : BuiltinId::SetLengthA,
                       {pair, static_cast<std::uint16_t>(pair + 1), nr},
                       t->isString() ? 0 : static_cast<std::uint16_t>(blockType(t)), nullptr);
  }
  case B::Copy: {
    auto a = args(2, 3);
    a[0] = coerce(std::move(a[0]), str, where);
    a[1] = coerce(std::move(a[1]), T().integer, where);
    // Without a count, the largest Integer stands for the rest of the string.
    if (a.size() == 2) a.push_back(constInt(INT32_MAX));
    a[2] = coerce(std::move(a[2]), T().integer, where);
    return withResult(callBuiltin(BuiltinId::Copy, a, str));
  }
  // The source order differs, Delete(s, i, n) against Insert(sub, s, i), but both end in the same
  // four slots: the reference pair, the index, then the count or the piece.
  case B::Delete:
  case B::Insert: {
    expect(Tok::LParen);
    Expr sub;
    if (id == B::Insert) {
      SourcePos w = tok_.where;
      sub = coerce(parseExpr(), str, w);
      expect(Tok::Comma);
    }
    Place p;
    varPlace(p);
    if (!p.type->isString())
      failAt(where, "Incompatible types: 'String' and '" + typeName(p.type) + "'");
    expect(Tok::Comma);
    SourcePos w = tok_.where;
    Expr i = coerce(parseExpr(), T().integer, w);
    Expr n;
    if (id == B::Delete) {
      expect(Tok::Comma);
      SourcePos w2 = tok_.where;
      n = coerce(parseExpr(), T().integer, w2);
    }
    expect(Tok::RParen);
    std::uint16_t pair = refOf(p);
    std::uint16_t pieceOrCount = id == B::Delete ? toReg(n) : toReg(sub);
    return emitBuiltin(id == B::Delete ? BuiltinId::Delete : BuiltinId::Insert,
                       {pair, static_cast<std::uint16_t>(pair + 1), toReg(i), pieceOrCount}, 0,
                       nullptr);
  }
  case B::Chr: {
    auto a = args(1, 1);
    if (!a[0].type->isInteger())
      failAt(where, "Incompatible types: 'Integer' and '" + typeName(a[0].type) + "'");
    // Folds to the low 8 bits, like the instruction used for other values: Chr(321) is 321 and 255
    // = 65, the letter A.
    if (a[0].loc == Loc::Const) return withResult(constInt(a[0].i & 0xFF, T().character));
    return withResult(unary(Op::TruncU8, std::move(a[0]), T().character));
  }
  case B::Ord: {
    auto a = args(1, 1);
    if (!a[0].type->isOrdinal()) failAt(where, "Ordinal type required");
    Expr e = std::move(a[0]);
    // Only the type changes: an ordinal already is its number in the register, so no code is
    // needed and a constant stays a constant.
    e.type = e.type->fits32() ? T().integer : T().int64;
    return withResult(e);
  }
  case B::Odd: {
    auto a = args(1, 1);
    if (!a[0].type->isInteger()) failAt(where, "Ordinal type required");
    // The lowest bit is already a boolean 0 or 1, so the result is just retyped. It holds for
    // negative numbers too: -3 and 1 is 1.
    Expr e = arith(Tok::KwAnd, std::move(a[0]), constInt(1), where);
    e.type = T().boolean;
    return withResult(e);
  }
  case B::Include:
  case B::Exclude: {
    expect(Tok::LParen);
    Place p;
    varPlace(p);
    if (p.type->kind != TypeKind::Set) failAt(where, "Set type expected");
    expect(Tok::Comma);
    SourcePos w = tok_.where;
    Expr x = coerce(parseExpr(), p.type->elem, w);
    expect(Tok::RParen);
    std::uint16_t xr = toReg(x);
    std::uint16_t bit = temp(false);
    // Builds a set holding just x, then joins or removes it. With the set 1010 in binary and x =
    // 3, the bit is 1000; Exclude leaves 0010 and Include leaves the set as it was.
    emit(Op::LoadI, bit, 0, 0, 0);
    emit(Op::SetBit, bit, xr);
    // Read after x has been evaluated, so a change that x's own calls make to the set is not
    // overwritten with an older value.
    Expr cur = load(p);
    std::uint16_t cr = toReg(cur);
    std::uint16_t d = temp(false);
    int pc = emit(id == B::Include ? Op::Or : Op::AndNot, d, cr, bit);
    store(p, tempExpr(d, p.type, pc), where);
    return Expr{};
  }
  case B::Succ:
  case B::Pred: {
    auto a = args(1, 1);
    const Type* t = a[0].type;
    if (!t->isOrdinal()) failAt(where, "Ordinal type required");
    Tok op = id == B::Succ ? Tok::Plus : Tok::Minus;
    // Integers follow the rules of ordinary addition. Other ordinals keep their type, so Succ('a')
    // is 97 + 1 = 98, the char b.
    if (t->isInteger()) return withResult(arith(op, std::move(a[0]), constInt(1), where));
    if (a[0].loc == Loc::Const) return withResult(constInt(a[0].i + (id == B::Succ ? 1 : -1), t));
    std::uint16_t r = toReg(a[0]);
    freeExpr(a[0]);
    std::uint16_t d = temp(false);
    int pc = emit(Op::AddK, d, r, 0, id == B::Succ ? 1 : -1);
    return withResult(tempExpr(d, t, pc));
  }
  case B::Inc:
  case B::Dec: {
    expect(Tok::LParen);
    Place p;
    varPlace(p);
    Expr step = constInt(1);
    if (accept(Tok::Comma)) {
      SourcePos w = tok_.where;
      step = parseExpr();
      if (!step.type->isInteger()) failAt(w, "Ordinal type required");
    }
    expect(Tok::RParen);
    const Type* t = p.type;
    if (!t->isOrdinal()) failAt(where, "Ordinal type required");
    Tok op = id == B::Inc ? Tok::Plus : Tok::Minus;
    // The common case, an Integer in a register and a constant step, is a single instruction:
    // Dec(i, 3) adds -3. The lowest 32-bit value is excluded because Dec negates the step, and
    // 2147483648 does not fit the operand.
    if (p.kind == Place::Kind::Reg && t->width == OrdWidth::Int32 && t->isInteger() &&
        step.loc == Loc::Const && step.i > INT32_MIN && step.i <= INT32_MAX) {
      emit(Op::AddK, p.reg, p.reg, 0,
           static_cast<std::int32_t>(op == Tok::Plus ? step.i : -step.i));
      return Expr{};
    }
    Expr cur = load(p);
    // Seen as an integer for the sum, so that chars and booleans can be stepped by arith as well.
    cur.type = t->fits32() ? T().integer : T().int64;
    Expr sum = arith(op, std::move(cur), std::move(step), where);
    // The sum is computed wider than these types, so it is cut back before storing: in an unsigned
    // 8-bit variable 255 + 1 = 256 becomes 0.
    if (t->width != OrdWidth::Int64 && t->width != OrdWidth::Int32) {
      std::uint16_t r = toReg(sum);
      freeExpr(sum);
      std::uint16_t d = temp(false);
      int pc = emit(t->width == OrdWidth::Bool ? Op::TruncU8 : truncOpFor(t), d, r);
      sum = tempExpr(d, t, pc);
    }
    // The sum carries the type arith chose; store has to see the variable's own.
    sum.type = t;
    store(p, std::move(sum), where);
    return Expr{};
  }
  case B::Abs: {
    auto a = args(1, 1);
    const Type* t = a[0].type;
    if (t->isReal()) return withResult(callBuiltin(BuiltinId::AbsF, a, T().real));
    if (!t->isInteger()) failAt(where, "Incompatible types");
    if (a[0].loc == Loc::Const) return withResult(constInt(a[0].i < 0 ? -a[0].i : a[0].i));
    a[0] = coerce(std::move(a[0]), T().int64, where);
    Expr r = callBuiltin(BuiltinId::AbsI, a, t->fits32() ? T().integer : T().int64);
    // Relies on the call being the last instruction callBuiltin emits; anything emitted after it
    // would receive the flag instead.
    if (t->fits32()) fn().code.back().c = 1; // Abs of the lowest Integer wraps
    return withResult(r);
  }
  case B::Random: {
    auto a = args(0, 1);
    if (a.empty()) return withResult(callBuiltin(BuiltinId::RandomReal, a, T().real));
    a[0] = coerce(std::move(a[0]), T().integer, where);
    return withResult(callBuiltin(BuiltinId::Random, a, T().integer));
  }
  case B::Min:
  case B::Max: {
    auto a = args(2, 2);
    // One real argument makes the whole comparison real: Min(1, 2.5) compares 1.0 with 2.5 and
    // yields the real 1.0.
    bool real = a[0].type->isReal() || a[1].type->isReal();
    if (real) {
      a[0] = coerce(std::move(a[0]), T().real, where);
      a[1] = coerce(std::move(a[1]), T().real, where);
      return withResult(callBuiltin(id == B::Min ? BuiltinId::MinF : BuiltinId::MaxF, a, T().real));
    }
    if (!a[0].type->isInteger() || !a[1].type->isInteger()) failAt(where, "Incompatible types");
    // The comparison runs at 64 bits either way. The result is one of the two arguments, so when
    // both fit 32 bits it fits an Integer without being cut.
    const Type* rt = a[0].type->fits32() && a[1].type->fits32() ? T().integer : T().int64;
    if (a[0].loc == Loc::Const && a[1].loc == Loc::Const)
      return withResult(
          constInt(id == B::Min ? std::min(a[0].i, a[1].i) : std::max(a[0].i, a[1].i), rt));
    a[0] = coerce(std::move(a[0]), T().int64, where);
    a[1] = coerce(std::move(a[1]), T().int64, where);
    return withResult(callBuiltin(id == B::Min ? BuiltinId::MinI : BuiltinId::MaxI, a, rt));
  }
  }
  // The cases above return or fail, so this is reached only by an id that has no case.
  failAt(where, "Unknown built-in");
}

} // namespace vandrel::script
