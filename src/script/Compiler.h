#pragma once
// A single-pass compiler: the parser checks types and emits typed instructions as it reads,
// like the classic Pascal compilers. Declarations come before use, so one pass is enough.
#include "script/Bytecode.h"
#include "script/Conditions.h"
#include "script/Lexer.h"
#include "script/Messages.h"
#include "script/Types.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vandrel::script {

// The compiler's limits, each with its reason.
namespace limits {
// Expressions and statements nest by recursion of the parser: bounded so that no text can
// exhaust the machine stack (400 levels fit easily in the smallest thread stack we run on).
inline constexpr int kNesting = 400;
// Register numbers are 16-bit operands, and the outgoing argument cells of a call lie past
// the frame, also addressed by 16 bits: the frame stays well below 65536 cells.
inline constexpr std::size_t kRegisters = 60000;
// Jump targets are 32-bit; far below that, a routine this large is a runaway text.
inline constexpr std::size_t kInstructions = 0x7FFFFFF;
// An index or count carried in a 16-bit operand (array constructors, constant indexes).
inline constexpr std::int64_t kImmediate16 = 65535;
// A static array is built whole when its variable comes to life.
inline constexpr std::uint64_t kStaticElements = 1u << 24;
// Format's arguments are passed in outgoing cells like any call's.
inline constexpr std::size_t kFormatArguments = 200;
} // namespace limits

enum class ParamMode : std::uint8_t { Value, Const, Var };

struct Param {
  std::string name;
  const Type* type = nullptr;
  ParamMode mode = ParamMode::Value;
  SourcePos where;
};

struct Signature {
  std::string name;
  std::vector<Param> params;
  const Type* result = nullptr; // null for procedures
};

// ExceptionObject: the E of "on E: Exception do", whose Message is the error being handled.
enum class SymKind : std::uint8_t { Const, TypeName, Var, Routine, Host, Builtin, ExceptionObject };
enum class VarStorage : std::uint8_t { Reg, Global, RefParam };

struct Symbol {
  SymKind kind = SymKind::Var;
  std::string name;
  SourcePos where;
  const Type* type = nullptr;
  // constants
  std::int64_t ival = 0;
  double fval = 0;
  std::string sval;
  // variables
  VarStorage storage = VarStorage::Reg;
  std::uint16_t reg = 0;
  bool readOnly = false;
  bool loopVar = false;
  bool hintable = false;
  bool isResult = false;
  int uses = 0;
  // routines
  int funcIndex = -1;
  Signature sig;
  bool forwardOnly = false;
  int hostIndex = -1;
  int builtin = -1;        // a form the compiler builds itself (B in CompilerCall.cpp)
  int runtimeBuiltin = -1; // else a BuiltinId called by its name
};

struct NoCaseHash {
  std::size_t operator()(std::string_view s) const {
    // Folding with | 0x20 makes letters case-blind; the odd collision it adds elsewhere is
    // sorted out by the comparison.
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s)
      h = (h ^ (static_cast<unsigned char>(c) | 0x20u)) * 1099511628211ull;
    return static_cast<std::size_t>(h); // 32-bit builds keep the low half
  }
};
struct NoCaseEq {
  bool operator()(std::string_view a, std::string_view b) const { return equalsNoCase(a, b); }
};
using Scope = std::unordered_map<std::string_view, Symbol*, NoCaseHash, NoCaseEq>;

// Where the value of an expression is, before code puts it into a register.
enum class Loc : std::uint8_t {
  Void,     // no value: a procedure call
  Const,    // known while compiling: i, f or s; no code yet
  Reg,      // in register `reg`, owned by a variable (do not free, do not change)
  Temp,     // in temporary register `reg`, owned by the expression; `producer` computed it
  Global,   // in global `reg`, from inside a routine: read with GetG
  Ref,      // in the cell the reference pair `reg` points to (a var parameter)
  Cmp,      // an ordinal comparison not yet computed (`cmp`): a condition jumps on it
  ArrayLit, // [a, b..c] not yet typed: becomes an array or a set by where it goes (`items`)
  Nil,      // nil: an empty dynamic array
};

struct Expr {
  Loc loc = Loc::Void;
  const Type* type = nullptr;
  std::int64_t i = 0;
  double f = 0;
  std::string s;
  std::uint16_t reg = 0;
  int producer = -1;
  // Cmp: an ordinal comparison not yet computed, so a condition can jump on it directly
  Comparison cmp;
  bool lhsTemp = false, rhsTemp = false;
  std::shared_ptr<struct ArrayItems> items; // array constructors
  SourcePos where;
};

struct ArrayItems {
  std::vector<Expr> elems;
  std::vector<bool> ranges; // element k starts a range a..b (sets)
};

struct CompileOutput {
  std::unique_ptr<Program> program;
  std::vector<CompilerMessage> messages;
  bool ok = false;
};

struct HostDecl {
  Signature sig;
  int index = 0;
};

struct CompileError {
  SourcePos where;
  std::string text;
};

class Compiler {
public:
  Compiler(std::string_view source, const std::vector<HostDecl>* hosts);
  CompileOutput compileProgram();
  // Reads one routine header (the form a host routine is registered with).
  static Signature parseHostDeclaration(std::string_view text, std::deque<Type>& typeStore);

private:
  struct LoopInfo {
    std::vector<int> breaks;
    std::vector<int> continues;
    std::size_t tryDepth = 0;
  };
  struct TryInfo {
    bool finally = false;
    std::uint16_t pending = 0;
    std::vector<int> toFinally; // jumps to patch to the start of the finally block
    bool handler = false;       // an except block being run rather than a try body
  };
  struct FuncState {
    int index = 0;
    Function* fn = nullptr;
    Symbol* routine = nullptr;
    std::vector<bool> managed;
    std::vector<std::uint16_t> freePlain, freeManaged, freePairs;
    std::vector<std::uint16_t> busy;
    std::vector<LoopInfo> loops;
    std::vector<TryInfo> tries;
    std::vector<int> exits;
    int lastLabel = -1;
    std::vector<Symbol*> locals;
    std::vector<Symbol*> scope;
    std::uint16_t paramSlots = 0;
    std::vector<int> outgoingFixups; // instructions whose `a` is an outgoing slot number
  };
  // What an assignment target or `var` argument is.
  struct Place {
    enum class Kind : std::uint8_t { Reg, Global, Ref, Elem, Field, Char } kind = Kind::Reg;
    const Type* type = nullptr;
    std::uint16_t reg = 0;   // Reg: the register; Global: index; Ref/Char: ref pair
    std::uint16_t index = 0; // Elem/Char: index register; Field: field number
    bool indexImm = false;   // Elem: index is the constant `imm`
    std::int32_t imm = 0;
    bool baseIsRef = false; // Elem/Field: `reg` is a ref pair rather than a register
    Symbol* sym = nullptr;
  };

  // tokens
  void advance();
  bool accept(Tok t);
  void expect(Tok t);
  [[noreturn]] void fail(const std::string& text);
  [[noreturn]] void failAt(SourcePos where, const std::string& text);
  [[noreturn]] void expected(const char* what);
  std::string_view identifier();
  void hint(SourcePos where, const std::string& text);
  void warning(SourcePos where, const std::string& text);

  void refuseNulBytes();
  // declarations
  void parseDeclarations(bool global);
  void parseConstSection(bool global);
  void parseTypeSection();
  void parseVarSection(bool global);
  void parseRoutine(bool isFunction);
  Signature parseSignatureRest(std::string_view name, bool isFunction);
  // "a, b, c": the names with their places.
  using NameList = std::vector<std::pair<std::string_view, SourcePos>>;
  NameList parseNameList();
  const Type* parseType();
  const Type* parseArrayType();
  const Type* parseRecordType();
  const Type* finishBlockType(Type* t);
  Expr parseConstExpr();
  Symbol* declare(std::string_view name, SymKind kind, SourcePos where, bool global);
  Symbol* lookup(std::string_view name);
  Symbol* mustLookup(std::string_view name, SourcePos where);
  void beginFunction(FuncState& fs, Function* fn, int index, Symbol* routine);
  void endFunction();
  void declareVariable(Symbol* s, bool global);

  // registers
  std::uint16_t newReg(bool managed);
  std::uint16_t temp(bool managed);
  std::uint16_t tempPair();
  void freeReg(std::uint16_t r);
  void freeExpr(const Expr& e);
  void resetTemps();
  std::uint16_t hiddenLocal(bool managed);

  // code
  int emit(Op op, std::uint16_t a = 0, std::uint16_t b = 0, std::uint16_t c = 0,
           std::int32_t d = 0);
  int emit(const Ins& in) { return emit(in.op, in.a, in.b, in.c, in.d); }
  // A jump taken when the comparison holds (patched later when target is -1).
  int emitJumpWhen(const Comparison& c, std::int32_t target = -1) {
    return emit(jumpWhen(c, target));
  }
  int here() const { return static_cast<int>(fn().code.size()); }
  Function& fn() const { return prog_->functions[static_cast<std::size_t>(fs_->index)]; }
  int label();
  void patch(int at, int target);
  void patchAll(const std::vector<int>& list, int target);
  void markStatement(SourcePos where);
  std::int32_t numberConst(Slot v);
  std::int32_t stringConst(const std::string& s);
  std::int32_t blockType(const Type* t);
  void emitBackJump(int target);

  // statements
  void parseBlock();
  void parseStatement();
  void parseStatementList(Tok end1, Tok end2 = Tok::End);
  void parseIf();
  void parseWhile();
  void parseRepeat();
  void parseFor();
  void parseCase();
  Comparison caseLabelTest(std::uint16_t selector, Expr label);
  void parseTry();
  void parseExceptionHandlers();
  void parseRaise();
  void parseExit();
  void parseBreakContinue(bool isBreak);
  void parseIdentStatement();
  void emitJumpOut(std::size_t tryDepth, std::vector<int>& patchList);

  // expressions
  Expr parseExpr(bool allowCmp = false, std::uint16_t appendTarget = 0xFFFF);
  Expr parseSimple(std::uint16_t appendTarget = 0xFFFF);
  Expr parseTerm();
  Expr parseFactor();
  Expr parseDesignatorValue(Symbol* s, SourcePos where);
  Expr parseSetLiteral();
  Expr parseIn(Expr left);
  Expr compare(Tok op, Expr l, Expr r, bool allowCmp, SourcePos where);
  static CmpKind cmpKindOf(Tok op);
  Expr valueComparison(CmpDomain domain, Tok op, Expr l, Expr r);
  Expr arith(Tok op, Expr l, Expr r, SourcePos where);
  Expr foldReal(Tok op, double a, double b, SourcePos where);
  Expr foldInteger(Tok op, std::int64_t a, std::int64_t b, bool wide, SourcePos where);
  Expr unaryMinus(Expr e, SourcePos where);
  Expr notExpr(Expr e, SourcePos where);
  Expr shortCircuit(Tok op, Expr l, SourcePos where);
  Expr selectors(Expr base, SourcePos where);
  Expr constInt(std::int64_t v, const Type* t = nullptr);
  Expr constReal(double v);
  Expr constStr(std::string v);
  Expr tempExpr(std::uint16_t r, const Type* t, int producer);
  // dst := l <op> r and dst := <op> e, in a fresh temporary of the result type
  Expr binary(Op op, Expr l, Expr r, const Type* result);
  Expr unary(Op op, Expr e, const Type* result);
  std::uint16_t toReg(Expr& e);  // any register holding the value
  std::uint16_t toTemp(Expr& e); // a temp owned by the caller
  Expr materialize(Expr e);      // Cmp/Const/Global/Ref to a register
  Expr coerce(Expr e, const Type* to, SourcePos where);
  bool assignable(const Type* from, const Type* to) const;
  Op truncOpFor(const Type* t) const;
  bool needsTrunc(const Type* from, const Type* to) const;
  Expr buildArray(Expr lit, const Type* arrayType, SourcePos where);
  Expr buildSet(Expr lit, const Type* setType, SourcePos where);
  const Type* setTypeOfLiterals(const Expr& a, const Expr& b);
  const Type* arrayTypeOf(const Type* elem);
  int jumpIfFalse(Expr e, SourcePos where);
  int jumpIfTrue(Expr e, SourcePos where);
  void requireBoolean(const Expr& e, SourcePos where);

  // places
  Place parsePlace(Symbol* s, SourcePos where);
  Place placeOf(Symbol* s, SourcePos where);
  void placeToRef(Place& p, std::uint16_t pair);
  std::uint16_t refOf(Place& p);
  void store(Place& p, Expr value, SourcePos where);
  Expr load(Place& p);
  void markAssigned(Symbol* s, SourcePos where);

  // calls
  Expr parseCall(Symbol* s, SourcePos where, bool asStatement);
  Expr callRoutine(const Signature& sig, Op callOp, std::int32_t target, SourcePos where);
  Expr parseBuiltin(Symbol* s, SourcePos where, bool asStatement);
  Expr parsePlainBuiltin(BuiltinId id, SourcePos where, bool asStatement);
  // `afterCall`: what copies var arguments passed through a temporary back to their place.
  std::vector<std::uint16_t> parseArgs(const Signature& sig, SourcePos where,
                                       std::vector<std::uint8_t>& kinds,
                                       std::vector<Ins>& afterCall);
  void emitArgs(const std::vector<std::uint16_t>& regs, const std::vector<std::uint8_t>& kinds);
  Expr callBuiltin(BuiltinId id, const std::vector<Expr>& args, const Type* result);
  // Passes the registers as the built-in's entry says and calls it; `extra` is its c operand.
  Expr emitBuiltin(BuiltinId id, const std::vector<std::uint16_t>& regs, std::uint16_t extra,
                   const Type* result);
  Expr parseFormat(SourcePos where);
  void registerBuiltins();

  std::string_view src_;
  Lexer lex_;
  Token tok_;
  struct PrevToken {
    Tok kind = Tok::End;
    SourcePos where;
    std::string_view text;
  } prev_;
  const std::vector<HostDecl>* hosts_;
  std::unique_ptr<Program> prog_;
  std::vector<CompilerMessage> messages_;
  std::deque<Symbol> symbols_;
  std::deque<Type> types_;
  Scope globals_;
  FuncState mainState_;
  FuncState routineState_;
  FuncState* fs_ = nullptr;
  bool inRoutine_ = false;
  std::vector<std::pair<std::uint16_t, const Type*>> globalValues_; // built at program start
  std::vector<std::pair<std::uint16_t, Expr>> globalInits_;
  std::uint16_t globalRegs_ = 0;
  int depth_ = 0; // nesting of expressions and statements, bounded to protect the stack
};

const TypeTable& builtinTypes();

} // namespace vandrel::script
