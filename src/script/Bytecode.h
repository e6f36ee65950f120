#pragma once
// The byte code: one flat array of fixed-size typed instructions per routine. Registers are
// cells of the routine's frame; globals are the cells of the main block's frame. Arguments of a
// call are written to the "outgoing" cells just past the caller's frame, which become the
// callee's result and parameters.
#include "script/Builtins.h"
#include "script/Heap.h"
#include "script/Opcodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::script {

enum class Op : std::uint16_t {
#define VANDREL_OP_ENUM(name, operands, effect) name,
  VANDREL_OPCODES(VANDREL_OP_ENUM)
#undef VANDREL_OP_ENUM
};

struct OpInfo {
  const char* name;
  const char* operands; // one letter for a, b, c and d: see Opcodes.h
  const char* effect;
};
const OpInfo& opInfo(Op op);

struct Ins {
  Op op;
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t c = 0;
  std::int32_t d = 0;
};

struct Function {
  std::string name;
  std::vector<Ins> code;
  std::uint32_t frameSize = 1;
  std::vector<std::uint16_t> managed; // released when the frame ends (result excluded)
  std::uint32_t paramSlots = 0;       // cells 1..paramSlots arrive filled by the caller
  std::uint8_t resultKind = 0;        // 0 none, 1 plain, 2 object
  std::vector<std::pair<std::uint32_t, std::uint32_t>> positions; // pc -> character position
  bool defined = false;
  std::uint32_t declPosition = 0;
  std::uint32_t positionAt(std::uint32_t pc) const;
};

// A value handed to or returned by a host routine.
struct HostValue {
  enum class Kind : std::uint8_t { None, Int, Real, Bool, String, Bytes };
  Kind kind = Kind::None;
  std::int64_t i = 0;
  double r = 0;
  std::string s;
  std::vector<std::uint8_t> bytes;

  static HostValue none() { return {}; }
  static HostValue integer(std::int64_t v) {
    HostValue h;
    h.kind = Kind::Int;
    h.i = v;
    return h;
  }
  static HostValue boolean(bool v) {
    HostValue h;
    h.kind = Kind::Bool;
    h.i = v ? 1 : 0;
    return h;
  }
  static HostValue real(double v) {
    HostValue h;
    h.kind = Kind::Real;
    h.r = v;
    return h;
  }
  static HostValue string(std::string v) {
    HostValue h;
    h.kind = Kind::String;
    h.s = std::move(v);
    return h;
  }
};

using HostCallback = std::function<HostValue(const std::vector<HostValue>& args)>;

// How one parameter of a host routine arrives.
enum class HostParam : std::uint8_t { Int, Real, Bool, String, Bytes };

struct HostRoutine {
  std::string name;
  std::vector<HostParam> params;
  bool hasResult = false;
  HostParam result = HostParam::Int;
  std::uint8_t resultWidth = 0; // how an integer result is kept in range (an OrdWidth)
  HostCallback callback;
};

struct Program {
  std::vector<Function> functions; // 0 is the main block
  std::vector<Slot> numbers;
  std::vector<StrObj*> strings; // immortal, freed with the program
  std::vector<std::unique_ptr<TypeInfo>> typeInfos;
  std::vector<std::unique_ptr<SlotKind[]>> kindArrays;
  std::vector<std::unique_ptr<const TypeInfo*[]>> typeArrays;
  std::vector<const TypeInfo*> blockTypes; // indexed by NewV/NewArr/CopyArr operands
  std::vector<HostRoutine>* hosts = nullptr;
  std::uint32_t globalCount = 0;

  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();
};

} // namespace vandrel::script
