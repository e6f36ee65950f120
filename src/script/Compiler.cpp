// Tokens, symbols and declarations of the compiler.
#include "script/Compiler.h"

#include <algorithm>

namespace vandrel::script {

// The table is made on first use and then shared by all compilers, so a built-in type has the same
// address everywhere. The pointer comparisons in assignable and coerce count on that.
const TypeTable& builtinTypes() {
  static const TypeTable table;
  return table;
}

// Only the pointer to the host list is kept and compileProgram reads it later, so the list must
// live until then. It may be null, as parseHostDeclaration passes it.
Compiler::Compiler(std::string_view source, const std::vector<HostDecl>* hosts)
    : src_(source), lex_(source), hosts_(hosts), prog_(std::make_unique<Program>()) {}

// ---- tokens -------------------------------------------------------------------------------

void Compiler::advance() {
  // The outgoing token is saved before lex_.next overwrites it; expect and parseArrayType take
  // error positions from it.
  prev_ = PrevToken{tok_.kind, tok_.where, tok_.text};
  try {
    lex_.next(tok_);
  } catch (const LexError& e) {
    // Lexer errors are turned into CompileError, the one type compileProgram catches.
    throw CompileError{e.where, e.message};
  }
}

bool Compiler::accept(Tok t) {
  if (tok_.kind != t) return false;
  advance();
  return true;
}

void Compiler::expect(Tok t) {
  if (tok_.kind == t) {
    advance();
    return;
  }
  std::string want = tokenText(t);
  if (want.front() != '\'') want = "'" + want + "'";
  if (t == Tok::Semi && prev_.kind != Tok::End && tok_.where.line > prev_.where.line) {
    // A missing semicolon is reported just after the previous token, where it belongs.
    SourcePos at = prev_.where;
    // The position moves past the previous token: one of 3 characters at column 5 puts the message
    // at column 8.
    at.col += static_cast<std::uint32_t>(prev_.text.size());
    at.pos += static_cast<std::uint32_t>(prev_.text.size());
    failAt(at, want + " expected");
  }
  fail(want + " expected");
}

void Compiler::fail(const std::string& text) {
  failAt(tok_.where, text);
}
// Never returns. Callers depend on this, for example toReg, whose last cases have no return value
// after it. The throw ends the compilation, so at most one error is reported.
void Compiler::failAt(SourcePos where, const std::string& text) {
  throw CompileError{where, text};
}
void Compiler::expected(const char* what) {
  fail(std::string(what) + " expected");
}

std::string_view Compiler::identifier() {
  if (tok_.kind != Tok::Ident) expected("Identifier");
  // The view is used after advance has replaced tok_, so token text must point into the source and
  // not into a buffer the lexer reuses.
  std::string_view name = tok_.text;
  advance();
  return name;
}

// Hints and warnings are only collected and compilation goes on; compileProgram puts them in
// source order at the end.
void Compiler::hint(SourcePos where, const std::string& text) {
  messages_.push_back({CompilerMessage::Kind::Hint, where.line, where.col, where.pos, text});
}
void Compiler::warning(SourcePos where, const std::string& text) {
  messages_.push_back({CompilerMessage::Kind::Warning, where.line, where.col, where.pos, text});
}

// ---- symbols ------------------------------------------------------------------------------

Symbol* Compiler::declare(std::string_view name, SymKind kind, SourcePos where, bool global) {
  if (!global) {
    // A routine's own names are few: a list searched from the end beats a hash table.
    for (Symbol* l : fs_->scope)
      if (equalsNoCase(l->name, name))
        failAt(where, "Duplicate identifier '" + std::string(name) + "'");
  }
  // The symbol is stored before it is entered in globals_, because the map's key is a view of
  // s.name. Symbols must therefore keep their address and name while the map is in use.
  Symbol& s = symbols_.emplace_back();
  s.kind = kind;
  s.name = std::string(name);
  s.where = where;
  if (!global) {
    fs_->scope.push_back(&s);
    return &s;
  }
  auto [it, fresh] = globals_.emplace(std::string_view(s.name), &s);
  if (!fresh) {
    // Routines may shadow built-ins of the same name; nothing else may be declared twice.
    if (it->second->kind == SymKind::Builtin && global) {
      // The test looks only at the old symbol, so a global constant, type, variable or host
      // routine replaces a built-in too. The key still views the built-in's name, so that symbol
      // has to stay in symbols_.
      it->second = &s;
      return &s;
    }
    failAt(where, "Duplicate identifier '" + std::string(name) + "'");
  }
  return &s;
}

Symbol* Compiler::lookup(std::string_view name) {
  // A routine's own names come first and so hide globals of the same name. The result is null for
  // an unknown name; mustLookup turns that into an error.
  if (inRoutine_) {
    for (std::size_t k = fs_->scope.size(); k-- > 0;) {
      Symbol* l = fs_->scope[k];
      if (l->name.size() == name.size() && equalsNoCase(l->name, name)) return l;
    }
  }
  auto it = globals_.find(name);
  return it == globals_.end() ? nullptr : it->second;
}

Symbol* Compiler::mustLookup(std::string_view name, SourcePos where) {
  Symbol* s = lookup(name);
  if (!s) failAt(where, "Unknown identifier '" + std::string(name) + "'");
  return s;
}

// ---- program ------------------------------------------------------------------------------

CompileOutput Compiler::compileProgram() {
  CompileOutput out;
  // The main block must be function 0 and exist before any declaration is parsed, since global
  // variables are given cells in its frame.
  prog_->functions.emplace_back();
  prog_->functions[0].name = "main";
  beginFunction(mainState_, &prog_->functions[0], 0, nullptr);
  try {
    // Built-ins go in first, so that declare lets host routines and the script's own globals
    // replace them.
    registerBuiltins();
    if (hosts_) {
      for (const HostDecl& h : *hosts_) {
        Symbol* s = declare(h.sig.name, SymKind::Host, SourcePos{}, true);
        s->sig = h.sig;
        // The array types kept by parseHostDeclaration have no TypeInfo, so each such parameter
        // gets a new type whose info belongs to this program.
        for (Param& p : s->sig.params)
          if (p.type->kind == TypeKind::DynArray) p.type = arrayTypeOf(p.type->elem);
        s->type = s->sig.result;
        s->hostIndex = h.index;
      }
    }
    // This runs before the first token is read, so a NUL is reported ahead of any other error in
    // the text.
    refuseNulBytes();
    advance();
    if (accept(Tok::KwProgram)) {
      identifier();
      expect(Tok::Semi);
    }
    if (accept(Tok::KwUses)) {
      // Units are not available; a uses clause naming them is accepted and ignored.
      do
        identifier();
      while (accept(Tok::Comma));
      expect(Tok::Semi);
    }
    parseDeclarations(true);
    if (tok_.kind != Tok::KwBegin) fail("'BEGIN' expected");
    // Only now can no further routine body follow, so a routine that is still only forward
    // declared is an error.
    for (Symbol& s : symbols_)
      if ((s.kind == SymKind::Routine) && s.forwardOnly)
        failAt(s.where, "Unsatisfied forward or external declaration: '" + s.name + "'");
    fs_ = &mainState_;
    inRoutine_ = false;
    // Globals of value kind get their blocks before the starting values are stored and before any
    // statement of the main block can use them.
    for (auto& [reg, type] : globalValues_)
      emit(Op::NewV, reg, 0, 0, blockType(type));
    for (auto& [reg, init] : globalInits_) {
      Expr e = init;
      Place p;
      p.kind = Place::Kind::Reg;
      p.reg = reg;
      // parseVarSection has already coerced the value to the variable's type, so the type of the
      // expression serves for the place as well.
      p.type = e.type;
      store(p, e, SourcePos{});
    }
    parseBlock();
    expect(Tok::Dot);
    // Every exit from the main block jumps to the Halt emitted next.
    patchAll(fs_->exits, here());
    emit(Op::Halt);
    endFunction();
    for (Symbol& s : symbols_)
      if (s.kind == SymKind::Var && s.hintable && s.uses == 0 && s.storage == VarStorage::Reg &&
          s.funcIndex == 0)
        hint(s.where, "Variable '" + s.name + "' never used");
    prog_->globalCount = globalRegs_;
    out.ok = true;
    // Unused-variable hints arise only after a body has been parsed, so the list is not in source
    // order by itself. The stable sort keeps messages at one position in the order they arose.
    // After an error no sort is done and the error stays last.
    std::stable_sort(
        messages_.begin(), messages_.end(),
        [](const CompilerMessage& a, const CompilerMessage& b) { return a.position < b.position; });
  } catch (const CompileError& e) {
    messages_.push_back(
        {CompilerMessage::Kind::Error, e.where.line, e.where.col, e.where.pos, e.text});
    out.ok = false;
  }
  out.messages = std::move(messages_);
  // The program is handed over only on success; after an error out.program is left unset.
  if (out.ok) out.program = std::move(prog_);
  return out;
}

void Compiler::refuseNulBytes() {
  // A NUL byte is no text: it shows as nothing in the editor, so it is pointed out anywhere,
  // also inside strings and comments.
  std::size_t at = src_.find('\0');
  if (at == std::string_view::npos) return;
  SourcePos where;
  where.pos = static_cast<std::uint32_t>(at);
  // The column counts from the start of the line: with a line break at index 4 and the NUL at
  // index 7, lineStart is 5 and the column 3.
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < at; ++k)
    if (src_[k] == '\n') {
      ++where.line;
      lineStart = k + 1;
    }
  where.col = static_cast<std::uint32_t>(at - lineStart + 1);
  failAt(where, "Invalid character '#0'");
}

void Compiler::beginFunction(FuncState& f, Function* fn, int index, Symbol* routine) {
  // Cleared rather than rebuilt, so the containers keep their memory from routine to routine.
  f.index = index;
  f.routine = routine;
  f.managed.clear();
  f.freePlain.clear();
  f.freeManaged.clear();
  f.freePairs.clear();
  f.busy.clear();
  f.loops.clear();
  f.tries.clear();
  f.exits.clear();
  f.lastLabel = -1;
  f.locals.clear();
  f.scope.clear();
  f.paramSlots = 0;
  f.outgoingFixups.clear();
  // newReg works on fs_, so the new state must be current before cell 0 is made. For the main
  // block routine is null and cell 0 is plain.
  fs_ = &f;
  fn->code.reserve(32);
  newReg(routine && routine->sig.result && routine->sig.result->managed()); // slot 0: result
}

void Compiler::endFunction() {
  FuncState& f = *fs_;
  Function& fn = prog_->functions[static_cast<std::size_t>(f.index)];
  // Temps add cells while the body is compiled, so the frame size is final only here.
  fn.frameSize = static_cast<std::uint32_t>(f.managed.size());
  // Until now these operands held offsets from the end of the frame, where the callee's cells
  // begin. In a frame of 12 cells, offset 0 becomes cell 12, the callee's result, and offset 1
  // becomes cell 13, its first parameter. The size must be added exactly once.
  for (int pc : f.outgoingFixups) {
    Ins& in = fn.code[static_cast<std::size_t>(pc)];
    if (in.a + fn.frameSize > limits::kImmediate16) fail("Routine is too large");
    in.a = static_cast<std::uint16_t>(in.a + fn.frameSize);
  }
  // A jump to a return is a return.
  for (Ins& in : fn.code)
    if (in.op == Op::Jmp && in.d >= 0 && static_cast<std::size_t>(in.d) < fn.code.size() &&
        fn.code[static_cast<std::size_t>(in.d)].op == Op::Ret)
      in = Ins{Op::Ret};
  fn.managed.clear();
  // Counting starts at 1 because cell 0 holds the result, which has to outlive the frame.
  for (std::size_t r = 1; r < f.managed.size(); ++r)
    if (f.managed[r]) fn.managed.push_back(static_cast<std::uint16_t>(r));
  fn.paramSlots = f.paramSlots;
  const Type* result = f.routine ? f.routine->sig.result : nullptr;
  fn.resultKind = !result ? 0 : result->managed() ? 2 : 1;
  fn.defined = true;
}

// Sections may come in any order and be repeated. The first token that starts none of them ends
// the loop, and the caller then checks for BEGIN.
void Compiler::parseDeclarations(bool global) {
  for (;;) {
    switch (tok_.kind) {
    case Tok::KwConst:
      advance();
      parseConstSection(global);
      break;
    case Tok::KwType:
      advance();
      parseTypeSection();
      break;
    case Tok::KwVar:
      advance();
      parseVarSection(global);
      break;
    case Tok::KwProcedure:
    case Tok::KwFunction:
      // Routines are compiled in the single routineState_, which a nested one would overwrite
      // halfway through the outer body.
      if (!global) fail("Nested routines are not supported");
      parseRoutine(tok_.kind == Tok::KwFunction);
      break;
    default:
      return;
    }
  }
}

void Compiler::parseConstSection(bool global) {
  do {
    SourcePos where = tok_.where;
    std::string_view name = identifier();
    const Type* declared = nullptr;
    if (accept(Tok::Colon)) declared = parseType();
    // checked before the value, whose (1, 2, 3) form would only confuse the parser
    if (declared && !declared->isOrdinal() && !declared->isReal() && !declared->isString())
      failAt(where, "Typed constants of type '" + typeName(declared) + "' are not supported");
    expect(Tok::Eq);
    Expr v = parseConstExpr();
    if (declared) v = coerce(v, declared, where);
    // The name is declared after its value has been parsed, so a constant cannot refer to itself:
    // in a routine, "n = n + 1" reads a global n.
    Symbol* s = declare(name, SymKind::Const, where, global);
    // All value fields are copied, and the type tells which of them counts.
    s->type = v.type;
    s->ival = v.i;
    s->fval = v.f;
    s->sval = v.s;
    expect(Tok::Semi);
  } while (tok_.kind == Tok::Ident);
}

Expr Compiler::parseConstExpr() {
  SourcePos where = tok_.where;
  int before = here();
  Expr e = parseExpr();
  // Both tests are needed: the result must be a constant, and nothing may have been emitted on the
  // way to it, since that code would stay behind in the current routine.
  if (e.loc != Loc::Const || here() != before) failAt(where, "Constant expression expected");
  return e;
}

void Compiler::parseTypeSection() {
  do {
    SourcePos where = tok_.where;
    std::string_view name = identifier();
    expect(Tok::Eq);
    // The type is parsed before its name is declared, so a type cannot mention itself.
    const Type* t = parseType();
    Symbol* s = declare(name, SymKind::TypeName, where, !inRoutine_);
    s->type = t;
    // Only a type without a name takes this one, so an alias of a named type keeps showing the
    // first name in messages.
    if (t->name.empty()) const_cast<Type*>(t)->name = std::string(name);
    expect(Tok::Semi);
  } while (tok_.kind == Tok::Ident);
}

void Compiler::declareVariable(Symbol* s, bool global) {
  const Type* t = s->type;
  if (global) {
    // newReg works on fs_, so the main block's state is put in place for the call: global
    // variables are cells of its frame.
    FuncState* saved = fs_;
    fs_ = &mainState_;
    s->reg = newReg(t->managed());
    fs_ = saved;
    s->storage = VarStorage::Reg;
    s->funcIndex = 0;
    globalRegs_ = static_cast<std::uint16_t>(s->reg + 1);
    // The block itself is created by the NewV that compileProgram emits at the start of the main
    // block.
    if (t->slotKind() == SlotKind::Value) globalValues_.emplace_back(s->reg, t);
  } else {
    s->reg = newReg(t->managed());
    s->storage = VarStorage::Reg;
    s->funcIndex = fs_->index;
    // parseRoutine goes through this list twice, to create the blocks of value variables and to
    // hint at unused ones.
    fs_->locals.push_back(s);
  }
  // parseRoutine declares parameters and Result without coming through here, so they are not
  // marked for the "never used" hint.
  s->hintable = true;
}

Compiler::NameList Compiler::parseNameList() {
  NameList names;
  do {
    SourcePos where = tok_.where;
    names.emplace_back(identifier(), where);
  } while (accept(Tok::Comma));
  return names;
}

void Compiler::parseVarSection(bool global) {
  do {
    const NameList names = parseNameList();
    expect(Tok::Colon);
    const Type* t = parseType();
    Expr init;
    bool hasInit = false;
    if (accept(Tok::Eq)) {
      if (names.size() != 1) fail("Only one variable can be initialized");
      if (!t->isOrdinal() && !t->isReal() && !t->isString())
        failAt(names[0].second,
               "Variables of type '" + typeName(t) + "' cannot be given a starting value");
      SourcePos where = tok_.where;
      // The value must be a constant, as it is kept in globalInits_ and stored only when the main
      // block starts.
      init = coerce(parseConstExpr(), t, where);
      hasInit = true;
    }
    for (const auto& [name, where] : names) {
      Symbol* s = declare(name, SymKind::Var, where, global && !inRoutine_);
      s->type = t;
      declareVariable(s, global && !inRoutine_);
      if (hasInit) {
        if (global && !inRoutine_)
          globalInits_.emplace_back(s->reg, init);
        else
          fail("Local variables cannot be initialized");
      }
    }
    expect(Tok::Semi);
  } while (tok_.kind == Tok::Ident);
}

// ---- types --------------------------------------------------------------------------------

const Type* Compiler::finishBlockType(Type* t) {
  // Builds the run-time description of a record or array. The program owns it and its tables, so
  // it outlives the compiler. Field and element types must be finished first, because their info
  // pointers are copied here.
  auto info = std::make_unique<TypeInfo>();
  if (t->kind == TypeKind::Record) {
    info->isRecord = true;
    info->fieldCount = static_cast<std::uint32_t>(t->fields.size());
    auto kinds = std::make_unique<SlotKind[]>(t->fields.size() + 1);
    auto types = std::make_unique<const TypeInfo*[]>(t->fields.size() + 1);
    for (std::size_t k = 0; k < t->fields.size(); ++k) {
      kinds[k] = t->fields[k].type->slotKind();
      types[k] = t->fields[k].type->info;
    }
    // The plain pointers stay valid after the moves below, since moving a unique_ptr does not move
    // the array it owns.
    info->fieldKinds = kinds.get();
    info->fieldTypes = types.get();
    prog_->kindArrays.push_back(std::move(kinds));
    prog_->typeArrays.push_back(std::move(types));
  } else {
    info->elemKind = t->elem->slotKind();
    info->elemType = t->elem->info;
    if (t->kind == TypeKind::StaticArray) {
      // Both bounds count: array[3..7] has 5 elements and lo 3.
      info->staticCount = static_cast<std::uint32_t>(t->arrHi - t->arrLo + 1);
      info->lo = t->arrLo;
    }
  }
  t->info = info.get();
  prog_->typeInfos.push_back(std::move(info));
  return t;
}

// Makes the type of an "array of T" parameter. The open flag is what lets coerce accept a static
// array for it.
const Type* Compiler::arrayTypeOf(const Type* elem) {
  Type* t = &types_.emplace_back();
  t->kind = TypeKind::DynArray;
  t->elem = elem;
  t->open = true;
  return finishBlockType(t);
}

const Type* Compiler::parseArrayType() {
  // The word "array" has already been consumed, so its position is that of the previous token.
  SourcePos where = prev_.where;
  Type* t = &types_.emplace_back();
  if (accept(Tok::LBrack)) {
    std::vector<std::pair<std::int64_t, std::int64_t>> dims;
    do {
      std::int64_t lo, hi;
      if (tok_.kind == Tok::Ident) {
        Symbol* s = lookup(tok_.text);
        // An ordinal type name stands for its whole range, so an enum of three names gives 0..2.
        // Any other identifier is left for parseConstExpr as the start of a lower bound.
        if (s && s->kind == SymKind::TypeName && s->type->isOrdinal()) {
          advance();
          dims.emplace_back(s->type->lo, s->type->hi);
          // In a do-while loop, continue goes to the condition, so the comma before the next
          // dimension is still consumed.
          continue;
        }
      }
      Expr l = parseConstExpr();
      expect(Tok::DotDot);
      Expr h = parseConstExpr();
      if (!l.type->isOrdinal() || !h.type->isOrdinal()) failAt(where, "Ordinal type required");
      lo = l.i;
      hi = h.i;
      if (hi < lo) failAt(where, "High range limit < low range limit");
      dims.emplace_back(lo, hi);
    } while (accept(Tok::Comma));
    expect(Tok::RBrack);
    expect(Tok::KwOf);
    const Type* elem = parseType();
    // array[a..b, c..d] of T is array[a..b] of array[c..d] of T
    for (std::size_t k = dims.size(); k-- > 0;) {
      // Dimensions are built from the last to the first, because finishBlockType needs the
      // element's info. For array[1..2, 5..7] of T, the array 5..7 of T is made first and then
      // becomes the element of 1..2, which is t itself.
      Type* cur = k == 0 ? t : &types_.emplace_back();
      cur->kind = TypeKind::StaticArray;
      cur->arrLo = dims[k].first;
      cur->arrHi = dims[k].second;
      cur->elem = elem;
      // The difference is one less than the number of elements, so exactly kStaticElements
      // elements are still allowed.
      if (static_cast<std::uint64_t>(cur->arrHi - cur->arrLo) >= limits::kStaticElements)
        failAt(where, "Array is too large");
      finishBlockType(cur);
      elem = cur;
    }
    return t;
  }
  expect(Tok::KwOf);
  t->kind = TypeKind::DynArray;
  t->elem = parseType();
  return finishBlockType(t);
}

const Type* Compiler::parseRecordType() {
  Type* t = &types_.emplace_back();
  t->kind = TypeKind::Record;
  while (tok_.kind == Tok::Ident) {
    const NameList names = parseNameList();
    expect(Tok::Colon);
    const Type* ft = parseType();
    for (const auto& [name, where] : names) {
      // The earlier fields include those just added from the same name list, so "a, a: T" is
      // caught too.
      for (const Field& f : t->fields)
        if (equalsNoCase(f.name, name))
          failAt(where, "Duplicate identifier '" + std::string(name) + "'");
      t->fields.push_back({std::string(name), ft});
    }
    // The semicolon before END may be left out.
    if (!accept(Tok::Semi)) break;
  }
  expect(Tok::KwEnd);
  if (t->fields.empty()) fail("Record has no fields");
  return finishBlockType(t);
}

const Type* Compiler::parseType() {
  SourcePos where = tok_.where;
  accept(Tok::KwPacked);
  if (accept(Tok::KwString)) {
    if (accept(Tok::LBrack)) { // short strings: the length is not enforced
      parseConstExpr();
      expect(Tok::RBrack);
    }
    return builtinTypes().string;
  }
  if (accept(Tok::KwArray)) return parseArrayType();
  if (accept(Tok::KwRecord)) return parseRecordType();
  if (accept(Tok::KwSet)) {
    expect(Tok::KwOf);
    const Type* elem = parseType();
    if (!elem->isOrdinal()) failAt(where, "Ordinal type required");
    // Each possible element needs its own bit in a 64-bit mask. A plain integer type is refused
    // here because its range starts below 0.
    if (elem->lo < 0 || elem->hi > 63)
      failAt(where, "Sets may only hold elements with ordinal values 0 to 63");
    Type* t = &types_.emplace_back();
    t->kind = TypeKind::Set;
    t->elem = elem;
    return t;
  }
  if (accept(Tok::LParen)) {
    Type* t = &types_.emplace_back();
    t->kind = TypeKind::Ordinal;
    t->family = OrdFamily::Enum;
    t->width = OrdWidth::Int32;
    // The enum is its own base. Subranges copy this pointer, and assignable compares it to tell
    // one enum from another.
    t->enumBase = t;
    std::int64_t n = 0;
    do {
      SourcePos w = tok_.where;
      std::string_view name = identifier();
      // The names become constants of the scope around the type, numbered in order: (Red, Green)
      // declares Red as 0 and Green as 1.
      Symbol* s = declare(name, SymKind::Const, w, !inRoutine_);
      s->type = t;
      s->ival = n++;
      t->enumNames.emplace_back(name);
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    t->lo = 0;
    t->hi = n - 1;
    return t;
  }
  if (tok_.kind == Tok::Ident) {
    Symbol* s = lookup(tok_.text);
    if (s && s->kind == SymKind::TypeName) {
      advance();
      // The type itself is shared and not copied. An identifier that names something else, such as
      // a constant, goes on below as the lower bound of a subrange.
      return s->type;
    }
    if (!s) failAt(where, "Unknown identifier '" + std::string(tok_.text) + "'");
  }
  // subrange a..b
  Expr lo = parseConstExpr();
  if (!lo.type->isOrdinal()) failAt(where, "Type expected");
  expect(Tok::DotDot);
  Expr hi = parseConstExpr();
  if (!hi.type->isOrdinal() || hi.type->family != lo.type->family)
    failAt(where,
           "Incompatible types: '" + typeName(lo.type) + "' and '" + typeName(hi.type) + "'");
  if (hi.i < lo.i) failAt(where, "High range limit < low range limit");
  Type* t = &types_.emplace_back();
  *t = *lo.type;
  // The rest of the copied type stays, but the name goes, so that parseTypeSection can give the
  // subrange its own.
  t->name.clear();
  t->lo = lo.i;
  t->hi = hi.i;
  if (t->family == OrdFamily::Integer) {
    const TypeTable& bt = builtinTypes();
    // fits32 must see the new bounds, so they are set first. 1..10 is kept like a 32-bit integer
    // and 0..5000000000 like an int64, whatever types the two bounds had.
    const Type* base = t->fits32() ? bt.integer : bt.int64;
    t->width = base->width;
  }
  return t;
}

// ---- routines -----------------------------------------------------------------------------

Signature Compiler::parseSignatureRest(std::string_view name, bool isFunction) {
  Signature sig;
  sig.name = std::string(name);
  if (accept(Tok::LParen)) {
    if (tok_.kind != Tok::RParen) {
      do {
        ParamMode mode = ParamMode::Value;
        if (accept(Tok::KwVar))
          mode = ParamMode::Var;
        else if (accept(Tok::KwConst))
          mode = ParamMode::Const;
        else if (tok_.kind == Tok::Ident && equalsNoCase(tok_.text, "out"))
          advance(), mode = ParamMode::Var;
        const NameList names = parseNameList();
        expect(Tok::Colon);
        const Type* t;
        // In a parameter "array of T" means an open array, made by arrayTypeOf. With bounds it is
        // an ordinary static array, and parseArrayType goes on after the word "array".
        if (tok_.kind == Tok::KwArray) {
          advance();
          if (tok_.kind == Tok::KwOf) {
            advance();
            const Type* elem = parseType();
            t = arrayTypeOf(elem);
          } else {
            t = parseArrayType();
          }
        } else {
          t = parseType();
        }
        for (auto& [n, where] : names) {
          for (const Param& p : sig.params)
            if (equalsNoCase(p.name, n))
              failAt(where, "Duplicate identifier '" + std::string(n) + "'");
          sig.params.push_back({std::string(n), t, mode, where});
        }
      } while (accept(Tok::Semi));
    }
    expect(Tok::RParen);
  }
  if (isFunction) {
    expect(Tok::Colon);
    sig.result = parseType();
  }
  return sig;
}

namespace {
// Compares modes, types and the presence of a result. Parameter names may differ between a forward
// declaration and the body.
bool sameSignature(const Signature& a, const Signature& b) {
  if (a.params.size() != b.params.size()) return false;
  if ((a.result == nullptr) != (b.result == nullptr)) return false;
  if (a.result && !sameType(a.result, b.result)) return false;
  for (std::size_t k = 0; k < a.params.size(); ++k)
    if (a.params[k].mode != b.params[k].mode || !sameType(a.params[k].type, b.params[k].type))
      return false;
  return true;
}
} // namespace

void Compiler::parseRoutine(bool isFunction) {
  advance();
  SourcePos where = tok_.where;
  std::string_view name = identifier();
  Signature sig = parseSignatureRest(name, isFunction);
  expect(Tok::Semi);
  bool isForward = false;
  if (accept(Tok::KwForward)) {
    isForward = true;
    expect(Tok::Semi);
  }
  Symbol* s = nullptr;
  auto found = globals_.find(name);
  if (found != globals_.end() && found->second->kind == SymKind::Routine &&
      found->second->forwardOnly) {
    s = found->second;
    if (isForward) failAt(where, "Duplicate identifier '" + std::string(name) + "'");
    if (!sameSignature(s->sig, sig))
      failAt(where, "Declaration of '" + std::string(name) + "' differs from previous declaration");
  } else {
    s = declare(name, SymKind::Routine, where, true);
    s->sig = sig;
    // The function gets its index at its first declaration, so calls can refer to it before the
    // body exists, in recursion or after a forward.
    s->funcIndex = static_cast<int>(prog_->functions.size());
    prog_->functions.emplace_back();
    prog_->functions.back().name = std::string(name);
    prog_->functions.back().declPosition = where.pos;
  }
  s->type = sig.result;
  if (isForward) {
    s->forwardOnly = true;
    return;
  }
  s->forwardOnly = false;
  s->sig = sig; // the body's parameter names count
  // This pointer is good only until prog_->functions grows. It is used for beginFunction alone,
  // and later code finds the function by its index.
  Function* fn = &prog_->functions[static_cast<std::size_t>(s->funcIndex)];
  beginFunction(routineState_, fn, s->funcIndex, s);
  inRoutine_ = true;
  // Parameters take cells in order from 1, where the caller puts them. With (a: Integer; var b:
  // Integer; c: Integer), a is cell 1, b the pair 2 and 3, and c cell 4.
  for (const Param& p : s->sig.params) {
    Symbol* ps = declare(p.name, SymKind::Var, p.where, false);
    ps->type = p.type;
    ps->funcIndex = fs_->index;
    if (p.mode == ParamMode::Var) {
      ps->storage = VarStorage::RefParam;
      ps->reg = newReg(false);
      newReg(true);
    } else {
      ps->storage = VarStorage::Reg;
      ps->reg = newReg(p.type->managed());
      ps->readOnly = p.mode == ParamMode::Const;
    }
  }
  // Must be taken before any local gets a register. In the example above five cells exist by now,
  // so the count is 4.
  fs_->paramSlots = static_cast<std::uint16_t>(fs_->managed.size() - 1);
  if (sig.result) {
    Symbol* r = declare("Result", SymKind::Var, where, false);
    r->type = sig.result;
    // Result is a name for cell 0, which beginFunction has already reserved.
    r->reg = 0;
    r->isResult = true;
    r->funcIndex = fs_->index;
  }
  parseDeclarations(false);
  // Value results and locals need their blocks before the first statement, and the locals are
  // known only after the declarations have been parsed.
  if (sig.result && sig.result->slotKind() == SlotKind::Value)
    emit(Op::NewV, 0, 0, 0, blockType(sig.result));
  for (Symbol* l : fs_->locals)
    if (l->type->slotKind() == SlotKind::Value) emit(Op::NewV, l->reg, 0, 0, blockType(l->type));
  if (tok_.kind != Tok::KwBegin) fail("'BEGIN' expected");
  parseBlock();
  expect(Tok::Semi);
  // An exit jumps to the Ret emitted next, and endFunction then turns such jumps into returns of
  // their own.
  patchAll(fs_->exits, here());
  emit(Op::Ret);
  endFunction();
  // The locals are still there after endFunction; the next beginFunction clears them.
  for (Symbol* l : fs_->locals)
    if (l->hintable && l->uses == 0) hint(l->where, "Variable '" + l->name + "' never used");
  inRoutine_ = false;
  fs_ = &mainState_;
}

// Parses one routine heading with a compiler of its own, which needs a main function and the
// built-ins just as a full program does. A CompileError is not caught here and goes to the caller.
Signature Compiler::parseHostDeclaration(std::string_view text, std::deque<Type>& typeStore) {
  Compiler c(text, nullptr);
  c.prog_->functions.emplace_back();
  c.beginFunction(c.mainState_, &c.prog_->functions[0], 0, nullptr);
  c.registerBuiltins();
  c.advance();
  bool isFunction = c.tok_.kind == Tok::KwFunction;
  if (!isFunction && c.tok_.kind != Tok::KwProcedure) c.expected("'PROCEDURE' or 'FUNCTION'");
  c.advance();
  std::string_view name = c.identifier();
  Signature sig = c.parseSignatureRest(name, isFunction);
  c.accept(Tok::Semi);
  if (c.tok_.kind != Tok::End) c.fail("End of declaration expected");
  // Types made for the declaration must outlive this compiler.
  auto keep = [&](const Type* t) -> const Type* {
    if (!t || t->kind != TypeKind::DynArray) return t;
    Type& copy = typeStore.emplace_back(*t);
    // The info belongs to this compiler's program and is freed with it, and the index counts only
    // there. Both are cleared, and compileProgram makes new array types for the parameters.
    copy.info = nullptr;
    copy.infoIndex = -1;
    return &copy;
  };
  for (Param& p : sig.params)
    p.type = keep(p.type);
  sig.result = keep(sig.result);
  return sig;
}

} // namespace vandrel::script
