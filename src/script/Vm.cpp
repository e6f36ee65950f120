/*
 * Runs a compiled script on a register machine. run() sets up one slot stack whose lowest frame
 * belongs to the main body and doubles as the global variables, then execute() interprets
 * instructions until Halt or an uncaught fault. Calls overlap frames, so arguments written past
 * the caller's frame become the callee's parameters. Errors travel as C++ exceptions that
 * execute() catches itself and turns into a jump to a script handler or into the final
 * RuntimeError. Loops, calls, raises and bulk work draw on one budget, which bounds the length of
 * a run.
 */
#include "script/Vm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vandrel::script {

namespace {
// Room past the last frame for the outgoing arguments of a call: their cells are addressed by
// 16-bit operands relative to the frame.
constexpr std::uint32_t kOutgoingSlack = 65536 + 16;

// Keeps 32-bit results sign-extended in their 64-bit slot, so that comparisons can use the whole
// slot. For example 2147483647 + 1 gives 2147483648 in 64 bits, and its low 32 bits read back as
// -2147483648.
inline std::int64_t wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Orders by unsigned byte values, with a null pointer counting as the empty string. When the
// common part is equal the shorter string comes first, so "ab" sorts before "abc".
int compareStrings(const Obj* a, const Obj* b) {
  auto* x = static_cast<const StrObj*>(a);
  auto* y = static_cast<const StrObj*>(b);
  std::uint32_t lx = x ? x->length : 0, ly = y ? y->length : 0;
  std::uint32_t n = std::min(lx, ly);
  // With no common bytes memcmp is skipped, because x or y may be null here.
  if (n) {
    int c = std::memcmp(const_cast<StrObj*>(x)->data(), const_cast<StrObj*>(y)->data(), n);
    if (c) return c;
  }
  return lx < ly ? -1 : lx > ly ? 1 : 0;
}

// Upper bound on the bytes a comparison can look at. The string comparisons charge it to the work
// budget before they start, so comparing huge strings in a loop is not free.
std::size_t shorterLength(const Obj* a, const Obj* b) {
  auto* x = static_cast<const StrObj*>(a);
  auto* y = static_cast<const StrObj*>(b);
  return x && y ? std::min(x->length, y->length) : 0;
}

// The same object is equal without a look at its bytes. Null and a zero-length string are equal
// too, and the test for lx == 0 keeps null pointers out of memcmp.
bool equalStrings(const Obj* a, const Obj* b) {
  if (a == b) return true;
  auto* x = static_cast<const StrObj*>(a);
  auto* y = static_cast<const StrObj*>(b);
  std::uint32_t lx = x ? x->length : 0, ly = y ? y->length : 0;
  if (lx != ly) return false;
  return lx == 0 ||
         std::memcmp(const_cast<StrObj*>(x)->data(), const_cast<StrObj*>(y)->data(), lx) == 0;
}
} // namespace

// The table must be sorted by pc; an entry holds from its own pc up to the next one. With entries
// at 0, 4 and 9, pc 6 finds 9 as the first greater entry and steps back to the one at 4. A pc
// before the first entry takes the first position, and an empty table falls back to the
// declaration.
std::uint32_t Function::positionAt(std::uint32_t pc) const {
  auto it = std::upper_bound(positions.begin(), positions.end(), pc,
                             [](std::uint32_t v, const auto& e) { return v < e.first; });
  if (it == positions.begin()) return positions.empty() ? declPosition : positions.front().second;
  return std::prev(it)->second;
}

// The constants are freed whatever their reference counts say, so no register or block that points
// at one may be used after the program is gone. They have to come from malloc or a relative of it.
Program::~Program() {
  for (StrObj* s : strings)
    std::free(s);
}

Vm::Vm(const Program& program, const EngineHooks& hooks, const Limits& limits)
    : prog_(program), hooks_(hooks), limits_(limits) {
  heap_.setLimit(limits.memoryBytes);
}

Vm::~Vm() {
  std::free(stack_);
}

// Leaves by exception and does not return, which is why the checks in execute() can go straight on
// to use the value they tested. A fatal fault passes over the script's own handlers.
void Vm::fault(std::string text, bool fatal) {
  throw ScriptFault{std::move(text), fatal};
}

// Fatal, as a script that could catch this would simply carry on past its limit.
void Vm::outOfWork() {
  fault("Script ran too long (work limit reached)", true);
}

void Vm::indexError(std::int64_t index) {
  fault("Index out of range (" + std::to_string(index) + ")");
}

// Drops the references held by a frame that is going away and nulls the cells, so that stale
// pointers are not released twice. Cell 0 holds the result: Ret passes false because it hands that
// reference to the caller, while unwinding passes true because nobody will receive it.
void Vm::releaseFrame(const Function& fn, Slot* frame, bool withResult) {
  for (std::uint16_t r : fn.managed) {
    heap_.release(frame[r].p);
    frame[r].p = nullptr;
  }
  if (withResult && fn.resultKind == 2) {
    heap_.release(frame[0].p);
    frame[0].p = nullptr;
  }
}

std::optional<RuntimeError> Vm::run() {
  const Function& main = prog_.functions[0];
  // Calls are checked against stackSlots alone, so the extra cells stay free behind even the
  // topmost frame for the arguments it writes.
  std::size_t cells = std::size_t(limits_.stackSlots) + kOutgoingSlack;
  // The stack is allocated on the first run and kept for later ones. It is not resized, so
  // references may hold plain addresses of its cells.
  if (!stack_) {
    stack_ = static_cast<Slot*>(std::malloc(cells * sizeof(Slot)));
    if (!stack_) return RuntimeError{"Out of memory", 0, 0, 0};
  }
  if (main.frameSize + kOutgoingSlack > cells) return RuntimeError{"Stack overflow", 0, 0, 0};
  // Only the main frame needs clearing here, since Call clears the cells of each callee. Managed
  // registers must start as null because instructions release the old content before they
  // overwrite it.
  std::memset(stack_, 0, main.frameSize * sizeof(Slot));
  calls_.clear();
  handlers_.clear();
  pendingFaults_.clear();
  handling_.clear();
  error_.reset();
  budget_ = limits_.workLimit;
  fn_ = &main;
  base_ = 0;
  pc_ = 0;
  execute();
  // Everything the run built goes at once, also what a failed run left behind.
  heap_.freeAll();
  calls_.clear();
  handlers_.clear();
  pendingFaults_.clear();
  handling_.clear();
  return std::move(error_);
}

// Backward jumps cost the distance covered, so a loop pays for its length on each round, while
// forward jumps are free. ip already points past the jump: a jump at 20 back to 5 has ip at 21 and
// costs 16. ip changes only after the budget test, so a fault here is still reported at the jump.
#define VM_JUMP(target)                                                                            \
  do {                                                                                             \
    const Ins* to_ = code + (target);                                                              \
    if (to_ <= ip) {                                                                               \
      budget -= (ip - to_);                                                                        \
      if (budget < 0) outOfWork();                                                                 \
    }                                                                                              \
    ip = to_;                                                                                      \
  } while (0)

// Returns true on Halt and false when a fault found no handler, in which case error_ is set. The
// machine state lives in locals for speed; fn, code, ip, R and frameSize describe the current
// frame and must change together on call, return and unwinding.
bool Vm::execute() {
  const Function* fn = fn_;
  const Ins* code = fn->code.data();
  const Ins* ip = code + pc_;
  Slot* R = stack_ + base_;
  // Globals are the cells of the main frame at the bottom of the stack, so G equals R while the
  // main body itself is running.
  Slot* G = stack_;
  std::uint32_t frameSize = fn->frameSize;
  const Slot* K = prog_.numbers.data();
  StrObj* const* S = prog_.strings.data();
  Heap& heap = heap_;
  // Kept in a local, as it changes on every backward jump; the heap and the built-ins charge
  // their work to it while the machine runs.
  std::int64_t budget = budget_;
  // The meter points at a local variable, so both ways out of this function must clear it and
  // write the remaining budget back.
  heap.setMeter(&budget);
  for (;;) {
    try {
      for (;;) {
        // ip moves on before the instruction runs. Jump costs, return addresses and the pc of a
        // fault all count on this.
        const Ins& I = *ip++;
        switch (I.op) {
        case Op::Mov:
          R[I.a] = R[I.b];
          break;
        case Op::MovS: {
          Obj* o = R[I.b].p;
          // Retain comes before release here and in the similar cases below. If source and target
          // hold the same object with a single reference, releasing first would free it while it
          // is still needed.
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::MovV: {
          // Arrays and records with value semantics are cloned instead of shared. Cloning first
          // also leaves the old value in place if the clone throws.
          Block* c = heap.cloneValue(static_cast<Block*>(R[I.b].p));
          heap.release(R[I.a].p);
          R[I.a].p = c;
          break;
        }
        case Op::LoadI:
          R[I.a].i = I.d;
          break;
        case Op::LoadK:
          R[I.a] = K[I.d];
          break;
        case Op::LoadS: {
          // A negative index stands for the null string. Otherwise the register shares the
          // program's own constant, so code that changes a string in place has to make sure it is
          // the sole owner.
          Obj* o = I.d < 0 ? nullptr : S[I.d];
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::GetG:
          R[I.a] = G[I.d];
          break;
        case Op::GetGS: {
          Obj* o = G[I.d].p;
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::SetG:
          G[I.d] = R[I.a];
          break;
        case Op::SetGS: {
          Obj* o = R[I.a].p;
          heap.retain(o);
          heap.release(G[I.d].p);
          G[I.d].p = o;
          break;
        }
        case Op::SetGV: {
          Block* c = heap.cloneValue(static_cast<Block*>(R[I.a].p));
          heap.release(G[I.d].p);
          G[I.d].p = c;
          break;
        }
        case Op::NewV: {
          Block* b = heap.newValue(prog_.blockTypes[static_cast<std::size_t>(I.d)]);
          heap.release(R[I.a].p);
          R[I.a].p = b;
          break;
        }
        // ---- integers
        case Op::Add:
          R[I.a].i = wrap32(R[I.b].i + R[I.c].i);
          break;
        case Op::Sub:
          R[I.a].i = wrap32(R[I.b].i - R[I.c].i);
          break;
        case Op::Mul:
          // Multiplying as unsigned avoids signed overflow, which is undefined; the low 32 bits
          // are the same either way. 65536 * 65536 gives 0.
          R[I.a].i = static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) *
                                               static_cast<std::uint32_t>(R[I.c].i));
          break;
        case Op::Div: {
          std::int64_t d = R[I.c].i;
          if (d == 0) fault("Division by zero");
          // The division is done in 64 bits, so -2147483648 / -1 gives 2147483648 without overflow
          // and then wraps back to -2147483648. Quotients round towards zero: -7 / 2 is -3.
          R[I.a].i = wrap32(R[I.b].i / d);
          break;
        }
        case Op::Mod: {
          std::int64_t d = R[I.c].i;
          if (d == 0) fault("Division by zero");
          R[I.a].i = R[I.b].i % d;
          break;
        }
        case Op::Shl:
          // The count is taken modulo 32, as shifting by the full width or more is undefined in
          // C++. A shift by 33 therefore acts like a shift by 1.
          R[I.a].i =
              static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) << (R[I.c].i & 31));
          break;
        case Op::Shr:
          // A logical shift: zeros come in from the left, also for negative values. -1 shifted
          // right by 28 gives 15.
          R[I.a].i =
              static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) >> (R[I.c].i & 31));
          break;
        case Op::Neg:
          R[I.a].i = wrap32(-R[I.b].i);
          break;
        case Op::AddK:
          R[I.a].i = wrap32(R[I.b].i + I.d);
          break;
        case Op::MulK:
          R[I.a].i = static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) *
                                               static_cast<std::uint32_t>(I.d));
          break;
        case Op::AndK:
          R[I.a].i = R[I.b].i & I.d;
          break;
        case Op::OrK:
          R[I.a].i = R[I.b].i | I.d;
          break;
        case Op::XorK:
          R[I.a].i = R[I.b].i ^ I.d;
          break;
        case Op::ShlK:
          R[I.a].i = static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) << (I.d & 31));
          break;
        case Op::ShrK:
          R[I.a].i = static_cast<std::int32_t>(static_cast<std::uint32_t>(R[I.b].i) >> (I.d & 31));
          break;
        case Op::AddL:
          // The 64-bit forms go through unsigned arithmetic so that overflow wraps instead of
          // being undefined.
          R[I.a].i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R[I.b].i) +
                                               static_cast<std::uint64_t>(R[I.c].i));
          break;
        case Op::SubL:
          R[I.a].i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R[I.b].i) -
                                               static_cast<std::uint64_t>(R[I.c].i));
          break;
        case Op::MulL:
          R[I.a].i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R[I.b].i) *
                                               static_cast<std::uint64_t>(R[I.c].i));
          break;
        case Op::DivL: {
          std::int64_t n = R[I.b].i, d = R[I.c].i;
          if (d == 0) fault("Division by zero");
          // INT64_MIN / -1 does not fit in 64 bits and can trap the processor. The answer is the
          // wrapped value, INT64_MIN itself; ModL avoids the same trap by returning 0 for a
          // divisor of -1.
          R[I.a].i = (n == INT64_MIN && d == -1) ? n : n / d;
          break;
        }
        case Op::ModL: {
          std::int64_t n = R[I.b].i, d = R[I.c].i;
          if (d == 0) fault("Division by zero");
          R[I.a].i = (d == -1) ? 0 : n % d;
          break;
        }
        case Op::ShlL:
          R[I.a].i =
              static_cast<std::int64_t>(static_cast<std::uint64_t>(R[I.b].i) << (R[I.c].i & 63));
          break;
        case Op::ShrL:
          R[I.a].i =
              static_cast<std::int64_t>(static_cast<std::uint64_t>(R[I.b].i) >> (R[I.c].i & 63));
          break;
        case Op::NegL:
          R[I.a].i = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(R[I.b].i));
          break;
        case Op::And:
          R[I.a].i = R[I.b].i & R[I.c].i;
          break;
        case Op::Or:
          R[I.a].i = R[I.b].i | R[I.c].i;
          break;
        case Op::Xor:
          R[I.a].i = R[I.b].i ^ R[I.c].i;
          break;
        case Op::Not:
          // Flips all 64 bits, so 5 becomes -6. Booleans need NotB, which keeps the result at 0 or
          // 1.
          R[I.a].i = ~R[I.b].i;
          break;
        case Op::AndNot:
          R[I.a].i = R[I.b].i & ~R[I.c].i;
          break;
        case Op::NotB:
          R[I.a].i = !R[I.b].i;
          break;
        case Op::Trunc32:
          R[I.a].i = wrap32(R[I.b].i);
          break;
        case Op::TruncU32:
          R[I.a].i = static_cast<std::uint32_t>(R[I.b].i);
          break;
        case Op::Trunc16:
          R[I.a].i = static_cast<std::int16_t>(R[I.b].i);
          break;
        case Op::TruncU16:
          R[I.a].i = static_cast<std::uint16_t>(R[I.b].i);
          break;
        case Op::Trunc8:
          R[I.a].i = static_cast<std::int8_t>(R[I.b].i);
          break;
        case Op::TruncU8:
          R[I.a].i = static_cast<std::uint8_t>(R[I.b].i);
          break;
        // ---- reals
        case Op::AddF:
          R[I.a].d = R[I.b].d + R[I.c].d;
          break;
        case Op::SubF:
          R[I.a].d = R[I.b].d - R[I.c].d;
          break;
        case Op::MulF:
          R[I.a].d = R[I.b].d * R[I.c].d;
          break;
        case Op::DivF:
          if (R[I.c].d == 0) fault("Division by zero");
          R[I.a].d = R[I.b].d / R[I.c].d;
          break;
        case Op::NegF:
          R[I.a].d = -R[I.b].d;
          break;
        case Op::IntToF:
          R[I.a].d = static_cast<double>(R[I.b].i);
          break;
        // ---- comparisons
        case Op::Eq:
          R[I.a].i = R[I.b].i == R[I.c].i;
          break;
        case Op::Ne:
          R[I.a].i = R[I.b].i != R[I.c].i;
          break;
        case Op::Lt:
          R[I.a].i = R[I.b].i < R[I.c].i;
          break;
        case Op::Le:
          R[I.a].i = R[I.b].i <= R[I.c].i;
          break;
        case Op::EqF:
          R[I.a].i = R[I.b].d == R[I.c].d;
          break;
        case Op::NeF:
          R[I.a].i = R[I.b].d != R[I.c].d;
          break;
        case Op::LtF:
          R[I.a].i = R[I.b].d < R[I.c].d;
          break;
        case Op::LeF:
          R[I.a].i = R[I.b].d <= R[I.c].d;
          break;
        case Op::EqS:
          heap.addWorkForBytes(shorterLength(R[I.b].p, R[I.c].p));
          R[I.a].i = equalStrings(R[I.b].p, R[I.c].p);
          break;
        case Op::NeS:
          heap.addWorkForBytes(shorterLength(R[I.b].p, R[I.c].p));
          R[I.a].i = !equalStrings(R[I.b].p, R[I.c].p);
          break;
        case Op::LtS:
          heap.addWorkForBytes(shorterLength(R[I.b].p, R[I.c].p));
          R[I.a].i = compareStrings(R[I.b].p, R[I.c].p) < 0;
          break;
        case Op::LeS:
          heap.addWorkForBytes(shorterLength(R[I.b].p, R[I.c].p));
          R[I.a].i = compareStrings(R[I.b].p, R[I.c].p) <= 0;
          break;
        case Op::SubsetOf:
          // True when b has no bit that c lacks: 0011 is a subset of 0111, but 1001 is not. The
          // empty set is a subset of everything.
          R[I.a].i = (R[I.b].i & ~R[I.c].i) == 0;
          break;
        // ---- jumps
        case Op::Jmp:
          VM_JUMP(I.d);
          break;
        case Op::JT:
          if (R[I.a].i) VM_JUMP(I.d);
          break;
        case Op::JF:
          if (!R[I.a].i) VM_JUMP(I.d);
          break;
        case Op::JEq:
          if (R[I.a].i == R[I.b].i) VM_JUMP(I.d);
          break;
        case Op::JNe:
          if (R[I.a].i != R[I.b].i) VM_JUMP(I.d);
          break;
        case Op::JLt:
          if (R[I.a].i < R[I.b].i) VM_JUMP(I.d);
          break;
        case Op::JLe:
          if (R[I.a].i <= R[I.b].i) VM_JUMP(I.d);
          break;
        case Op::JEqK:
          // In the compare-with-constant jumps operand b is a signed 16-bit number rather than a
          // register, so the bits 65535 mean -1.
          if (R[I.a].i == static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::JNeK:
          if (R[I.a].i != static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::JLtK:
          if (R[I.a].i < static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::JLeK:
          if (R[I.a].i <= static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::JGtK:
          if (R[I.a].i > static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::JGeK:
          if (R[I.a].i >= static_cast<std::int16_t>(I.b)) VM_JUMP(I.d);
          break;
        case Op::ForLoop:
          // Tests before stepping, so the counter stops at the limit and cannot overflow even when
          // the limit is the largest integer. With limit 3 a counter at 1 goes to 2, then to 3,
          // and then falls through still holding 3.
          if (R[I.a].i < R[I.b].i) {
            ++R[I.a].i;
            VM_JUMP(I.d);
          }
          break;
        case Op::ForLoopDown:
          if (R[I.a].i > R[I.b].i) {
            --R[I.a].i;
            VM_JUMP(I.d);
          }
          break;
        // ---- strings
        case Op::Concat: {
          auto* x = static_cast<StrObj*>(R[I.b].p);
          auto* y = static_cast<StrObj*>(R[I.c].p);
          Obj* result;
          if (!x || !y) {
            // A null operand is an empty string, so the other one is shared without copying. If
            // both are null the result is null.
            result = x ? x : y;
            heap.retain(result);
          } else {
            StrObj* s = heap.newString(std::size_t(x->length) + y->length);
            std::memcpy(s->data(), x->data(), x->length);
            std::memcpy(s->data() + x->length, y->data(), y->length);
            result = s;
          }
          // The target may also be one of the operands, so it is released only once the joined
          // text is complete.
          heap.release(R[I.a].p);
          R[I.a].p = result;
          break;
        }
        case Op::Append: {
          auto* y = static_cast<StrObj*>(R[I.b].p);
          if (!y || y->length == 0) break;
          auto* x = static_cast<StrObj*>(R[I.a].p);
          if (!x) {
            heap.retain(y);
            R[I.a].p = y;
            break;
          }
          std::size_t lx = x->length, ly = y->length;
          heap.addWorkForBytes(ly);
          // A sole owner may grow its string in place, which keeps building a text piece by piece
          // cheap. Otherwise the text is copied to a new string with room for twice its length, so
          // the next appends find space.
          if (x->refs == 1) {
            // When a string is appended to itself, reserve may move it and leave y stale, so the
            // second half is copied from the new block. For "ab" the bytes 0 and 1 go to 2 and 3,
            // which do not overlap.
            bool self = x == y;
            StrObj* g = heap.reserve(x, lx + ly);
            std::memcpy(g->data() + lx, self ? g->data() : y->data(), ly);
            g->length = static_cast<std::uint32_t>(lx + ly);
            g->data()[lx + ly] = 0;
            R[I.a].p = g;
          } else {
            StrObj* s = heap.newString(lx + ly, (lx + ly) * 2);
            std::memcpy(s->data(), x->data(), lx);
            std::memcpy(s->data() + lx, y->data(), ly);
            heap.release(x);
            R[I.a].p = s;
          }
          break;
        }
        case Op::ChrStr: {
          StrObj* s = heap.newString(1);
          s->data()[0] = static_cast<char>(R[I.b].i);
          heap.release(R[I.a].p);
          R[I.a].p = s;
          break;
        }
        case Op::GetChar: {
          auto* s = static_cast<StrObj*>(R[I.b].p);
          std::int64_t k = R[I.c].i;
          // Strings count from 1, so valid positions run from 1 to the length. An empty or null
          // string has none.
          if (!s || k < 1 || k > s->length) indexError(k);
          // Going through unsigned char keeps codes above 127 positive, in the range 0 to 255.
          R[I.a].i = static_cast<unsigned char>(s->data()[k - 1]);
          break;
        }
        case Op::StrLen: {
          auto* s = static_cast<StrObj*>(R[I.b].p);
          R[I.a].i = s ? s->length : 0;
          break;
        }
        case Op::IntToStr: {
          char buf[24];
          std::int64_t v = R[I.b].i;
          char* end = buf + sizeof buf;
          char* p = end;
          // The magnitude is unsigned because INT64_MIN has no positive counterpart. Digits are
          // written from the end of the buffer backwards: -42 puts down 2, then 4, then the sign.
          // The longest result has 20 characters.
          std::uint64_t m =
              v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          do {
            *--p = static_cast<char>('0' + m % 10);
            m /= 10;
          } while (m);
          if (v < 0) *--p = '-';
          StrObj* s = heap.newString(std::string_view(p, static_cast<std::size_t>(end - p)));
          heap.release(R[I.a].p);
          R[I.a].p = s;
          break;
        }
        // ---- arrays and records
        case Op::ArrLen: {
          auto* b = static_cast<Block*>(R[I.b].p);
          R[I.a].i = b ? b->count : 0;
          break;
        }
        case Op::GetE: {
          auto* b = static_cast<Block*>(R[I.b].p);
          std::int64_t k = R[I.c].i;
          // One unsigned comparison checks both bounds, as an index below lo wraps to a huge
          // number. With lo 5 and count 3, index 7 gives 2 and passes, while index 4 gives -1 and
          // fails.
          if (!b || static_cast<std::uint64_t>(k - b->lo) >= b->count) indexError(k);
          R[I.a] = b->cells[k - b->lo];
          break;
        }
        case Op::GetES: {
          auto* b = static_cast<Block*>(R[I.b].p);
          std::int64_t k = R[I.c].i;
          if (!b || static_cast<std::uint64_t>(k - b->lo) >= b->count) indexError(k);
          Obj* o = b->cells[k - b->lo].p;
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::GetF:
          // Unlike array elements, fields are reached without a test: b must hold a record block
          // and c must be one of its fields.
          R[I.a] = static_cast<Block*>(R[I.b].p)->cells[I.c];
          break;
        case Op::GetFS: {
          Obj* o = static_cast<Block*>(R[I.b].p)->cells[I.c].p;
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::SetE:
        case Op::SetES:
        case Op::SetEV:
        case Op::SetEK:
        case Op::SetEKS:
        case Op::SetEKV: {
          auto* b = static_cast<Block*>(R[I.a].p);
          // The K forms carry the index in the instruction itself, the others take it from a
          // register. Both are checked against the bounds of the array.
          bool imm = I.op == Op::SetEK || I.op == Op::SetEKS || I.op == Op::SetEKV;
          std::int64_t k = imm ? I.b : R[I.b].i;
          if (!b || static_cast<std::uint64_t>(k - b->lo) >= b->count) indexError(k);
          Slot& dst = b->cells[k - b->lo];
          if (I.op == Op::SetE || I.op == Op::SetEK) {
            dst = R[I.c];
          } else if (I.op == Op::SetES || I.op == Op::SetEKS) {
            Obj* o = R[I.c].p;
            heap.retain(o);
            // The new pointer is stored before the old object is released, so the element never
            // points at something already freed.
            Obj* old = dst.p;
            dst.p = o;
            heap.release(old);
          } else {
            Block* c = heap.cloneValue(static_cast<Block*>(R[I.c].p));
            // the clone may have moved nothing, but the element slot is re-read for safety
            Slot& d2 = b->cells[k - b->lo];
            Obj* old = d2.p;
            d2.p = c;
            heap.release(old);
          }
          break;
        }
        case Op::SetF:
          static_cast<Block*>(R[I.a].p)->cells[I.b] = R[I.c];
          break;
        case Op::SetFS: {
          Slot& dst = static_cast<Block*>(R[I.a].p)->cells[I.b];
          Obj* o = R[I.c].p;
          heap.retain(o);
          Obj* old = dst.p;
          dst.p = o;
          heap.release(old);
          break;
        }
        case Op::SetFV: {
          Block* c = heap.cloneValue(static_cast<Block*>(R[I.c].p));
          Slot& dst = static_cast<Block*>(R[I.a].p)->cells[I.b];
          Obj* old = dst.p;
          dst.p = c;
          heap.release(old);
          break;
        }
        case Op::NewArr: {
          Block* b = heap.newDynArray(prog_.blockTypes[static_cast<std::size_t>(I.d)], I.b);
          heap.release(R[I.a].p);
          R[I.a].p = b;
          break;
        }
        case Op::CopyArr: {
          auto* src = static_cast<Block*>(R[I.b].p);
          const TypeInfo* t = prog_.blockTypes[static_cast<std::size_t>(I.d)];
          Block* b = heap.newDynArray(t, 0);
          Obj* keep = R[I.a].p;
          R[I.a].p = b; // owned by the register from here, so a failure below leaks nothing
          heap.release(keep);
          if (src) heap.copyElements(b, src);
          break;
        }
        case Op::CopyBack: {
          auto* dst = static_cast<Block*>(R[I.a].p);
          auto* src = static_cast<Block*>(R[I.b].p);
          // Copying a block onto itself would change nothing. Otherwise only the elements both
          // sides have are copied, and the lengths stay as they are.
          if (!dst || !src || dst == src) break;
          std::uint32_t n = std::min(dst->count, src->count);
          heap.addWorkForBytes(std::size_t(n) * sizeof(Slot));
          SlotKind kind = dst->type->elemKind;
          for (std::uint32_t k = 0; k < n; ++k) {
            Slot v = src->cells[k];
            if (kind == SlotKind::Shared)
              heap.retain(v.p);
            else if (kind == SlotKind::Value)
              v.p = heap.cloneValue(static_cast<Block*>(v.p));
            // The new value is already retained or cloned at this point, so a clone that throws
            // leaves this element with its old value.
            Obj* old = dst->cells[k].p;
            dst->cells[k] = v;
            if (kind != SlotKind::Plain) heap.release(old);
          }
          break;
        }
        // ---- references
        case Op::MkRef: {
          // A reference takes two registers: the address of the target cell, and next to it the
          // block that must stay alive as long as the address is used. Stack cells and globals
          // need no such owner, so the second register is null.
          R[I.a].ref = &R[I.b];
          heap.release(R[I.a + 1].p);
          R[I.a + 1].p = nullptr;
          break;
        }
        case Op::MkRefG: {
          R[I.a].ref = &G[I.d];
          heap.release(R[I.a + 1].p);
          R[I.a + 1].p = nullptr;
          break;
        }
        case Op::ElemRef: {
          auto* b = static_cast<Block*>(R[I.b].ref->p);
          std::int64_t k = R[I.c].i;
          if (!b || static_cast<std::uint64_t>(k - b->lo) >= b->count) indexError(k);
          // Retained before the previous owner goes. When a nested element is reached step by step
          // in the same register pair, releasing the outer block could otherwise free the inner
          // one.
          heap.retain(b);
          Slot* at = &b->cells[k - b->lo];
          heap.release(R[I.a + 1].p);
          R[I.a + 1].p = b;
          R[I.a].ref = at;
          break;
        }
        case Op::FieldRef: {
          auto* b = static_cast<Block*>(R[I.b].ref->p);
          heap.retain(b);
          Slot* at = &b->cells[I.c];
          heap.release(R[I.a + 1].p);
          R[I.a + 1].p = b;
          R[I.a].ref = at;
          break;
        }
        case Op::CopyRef: {
          Obj* o = R[I.b + 1].p;
          heap.retain(o);
          R[I.a].ref = R[I.b].ref;
          heap.release(R[I.a + 1].p);
          R[I.a + 1].p = o;
          break;
        }
        case Op::LoadR:
          R[I.a] = *R[I.b].ref;
          break;
        case Op::LoadRS: {
          Obj* o = R[I.b].ref->p;
          heap.retain(o);
          heap.release(R[I.a].p);
          R[I.a].p = o;
          break;
        }
        case Op::StoreR:
          *R[I.a].ref = R[I.b];
          break;
        case Op::StoreRS: {
          Obj* o = R[I.b].p;
          heap.retain(o);
          Slot* at = R[I.a].ref;
          Obj* old = at->p;
          at->p = o;
          heap.release(old);
          break;
        }
        case Op::StoreRV: {
          Block* c = heap.cloneValue(static_cast<Block*>(R[I.b].p));
          Slot* at = R[I.a].ref;
          Obj* old = at->p;
          at->p = c;
          heap.release(old);
          break;
        }
        case Op::SetCharR: {
          Slot* at = R[I.a].ref;
          auto* s = static_cast<StrObj*>(at->p);
          std::int64_t k = R[I.b].i;
          // The check comes first so that a bad index does not cause a needless copy of the
          // string.
          if (!s || k < 1 || k > s->length) indexError(k);
          // The text may be shared with other variables or with a constant of the program, so the
          // character is written only to a string this slot owns alone.
          s = heap.unique(*at);
          s->data()[k - 1] = static_cast<char>(R[I.c].i);
          break;
        }
        // ---- sets
        case Op::SetBit: {
          std::int64_t v = R[I.b].i;
          // A set is one 64-bit mask, which limits its elements to 0 to 63.
          if (v < 0 || v > 63) fault("Set element out of range (" + std::to_string(v) + ")");
          R[I.a].i |= std::int64_t(1) << v;
          break;
        }
        case Op::SetRange: {
          std::int64_t lo = R[I.b].i, hi = R[I.c].i;
          // A reversed range adds nothing and is tested before the limits, so 100..70 is an empty
          // range and not an error.
          if (lo > hi) break;
          if (lo < 0 || hi > 63) fault("Set element out of range");
          for (std::int64_t v = lo; v <= hi; ++v)
            R[I.a].i |= std::int64_t(1) << v;
          break;
        }
        case Op::InSet: {
          std::int64_t v = R[I.b].i;
          // Asking for a value outside 0 to 63 is no error, it is simply not in the set.
          R[I.a].i = (v >= 0 && v < 64) ? (R[I.c].i >> v) & 1 : 0;
          break;
        }
        // ---- calls
        case Op::Arg:
          // Outgoing cells are overwritten without releasing what they held: they lie past the
          // current frame, and finished calls leave no owned references there.
          R[frameSize + I.a] = R[I.b];
          break;
        case Op::ArgS: {
          Obj* o = R[I.b].p;
          heap.retain(o);
          R[frameSize + I.a].p = o;
          break;
        }
        case Op::ArgV:
          R[frameSize + I.a].p = heap.cloneValue(static_cast<Block*>(R[I.b].p));
          break;
        case Op::Call: {
          const Function* callee = &prog_.functions[static_cast<std::size_t>(I.d)];
          // The callee's frame starts right after the caller's. With a base of 100 and a frame
          // size of 12 it starts at 112, with the result in 112 and the parameters from 113 on.
          std::uint32_t newBase = static_cast<std::uint32_t>(R - stack_) + frameSize;
          if (calls_.size() >= limits_.maxCallDepth ||
              std::size_t(newBase) + callee->frameSize > limits_.stackSlots) {
            // the arguments already written belong to no frame; the end of the run frees them
            fault("Stack overflow", true);
          }
          // Recursion can run long without a backward jump, so the call itself has to cost
          // something.
          if (--budget < 0) outOfWork();
          calls_.push_back(CallInfo{fn, static_cast<std::uint32_t>(ip - code),
                                    static_cast<std::uint32_t>(R - stack_), I.a});
          R = stack_ + newBase;
          R[0].i = 0;
          // Cells 1 to paramSlots already hold the arguments and must be kept. With 10 cells and 3
          // parameters, cells 4 to 9 are cleared, so that their first overwrite does not release
          // leftovers from earlier calls.
          if (callee->frameSize > callee->paramSlots + 1)
            std::memset(R + callee->paramSlots + 1, 0,
                        (callee->frameSize - callee->paramSlots - 1) * sizeof(Slot));
          fn = callee;
          code = fn->code.data();
          ip = code;
          frameSize = fn->frameSize;
          break;
        }
        case Op::Ret: {
          // Needs a caller on the call stack; the main body has none and ends through Halt
          // instead.
          releaseFrame(*fn, R, false);
          CallInfo ci = calls_.back();
          calls_.pop_back();
          Slot* caller = stack_ + ci.base;
          if (fn->resultKind == 1) {
            caller[ci.dst] = R[0];
          } else if (fn->resultKind == 2) {
            Obj* old = caller[ci.dst].p;
            // The result's reference moves to the caller, so its count stays the same and the
            // callee's cell is nulled.
            caller[ci.dst].p = R[0].p;
            R[0].p = nullptr;
            heap.release(old);
          }
          fn = ci.fn;
          code = fn->code.data();
          ip = code + ci.returnPc;
          R = caller;
          frameSize = fn->frameSize;
          break;
        }
        case Op::CallHost:
          heap.addWork(kWorkPerHostCall);
          // Host functions and built-ins find their arguments where a script function would have
          // its parameters, one cell past the result cell.
          callHost((*prog_.hosts)[static_cast<std::size_t>(I.d)], R + frameSize + 1, R[I.a]);
          break;
        case Op::Builtin:
          builtin(I, R + frameSize + 1, R[I.a]);
          break;
        case Op::Halt:
          fn_ = fn;
          budget_ = budget;
          heap.setMeter(nullptr);
          return true;
        // ---- exceptions
        case Op::Try:
          // Records how deep calls and active handlers are at this point, so that a fault can go
          // back to exactly this state.
          handlers_.push_back(Handler{static_cast<std::uint32_t>(calls_.size()),
                                      static_cast<std::uint32_t>(I.d),
                                      static_cast<std::uint32_t>(R - stack_),
                                      static_cast<std::uint32_t>(handling_.size()), I.c, I.b != 0});
          // Zero means that no fault is pending, so a finally block reached in the normal way
          // falls through at EndFinally.
          R[I.c].i = 0;
          break;
        case Op::EndTry:
          if (!handlers_.empty()) handlers_.pop_back();
          break;
        case Op::EndFinally: {
          std::int64_t v = R[I.c].i;
          if (v < 0) {
            // Negative values name a stored fault: -1 is entry 0, -2 is entry 1. It is thrown
            // again after its entry and any later ones are dropped. A positive value is the
            // instruction at which to go on after the finally block.
            auto k = static_cast<std::size_t>(-1 - v);
            ScriptFault f =
                k < pendingFaults_.size() ? pendingFaults_[k] : ScriptFault{"Exception", false};
            pendingFaults_.resize(std::min(k, pendingFaults_.size()));
            throw f;
          }
          if (v > 0) VM_JUMP(v);
          break;
        }
        case Op::Raise: {
          auto* s = static_cast<StrObj*>(R[I.a].p);
          fault(s ? std::string(s->view()) : std::string());
        }
        case Op::Reraise:
          if (handling_.empty())
            fault("Re-raising an exception is only allowed in an exception handler");
          // Throws a copy, because the entry in handling_ may be dropped while the next handler is
          // being set up.
          throw ScriptFault(handling_.back());
        case Op::EndExcept:
          if (!handling_.empty()) handling_.pop_back();
          break;
        default:
          fault("Invalid instruction", true);
        }
      }
    } catch (...) {
      // Rethrowing inside a nested try sorts any exception into one form. Running out of memory
      // becomes fatal, while other standard exceptions can be handled by the script. bad_alloc
      // must be caught before std::exception, from which it derives.
      ScriptFault f;
      try {
        throw;
      } catch (ScriptFault& sf) {
        f = std::move(sf);
      } catch (OutOfScriptMemory&) {
        f = ScriptFault{"Out of memory", true};
      } catch (std::bad_alloc&) {
        f = ScriptFault{"Out of memory", true};
      } catch (std::exception& e) {
        f = ScriptFault{e.what(), false};
      } catch (...) {
        f = ScriptFault{"Unknown error", false};
      }
      // ip is already one past the instruction that failed.
      auto pc = static_cast<std::uint32_t>(ip - code - 1);
      heap.addWork(kWorkPerRaise);
      // Raising costs work too, and with the budget used up even a fault that could be handled
      // turns fatal. Otherwise a loop of raising and catching could go on past the limit.
      if (!f.fatal && budget < 0) f = ScriptFault{"Script ran too long (work limit reached)", true};
      if (!f.fatal && !handlers_.empty()) {
        Handler h = handlers_.back();
        // Removed before it runs, so a fault inside the handler goes to the next one further out.
        handlers_.pop_back();
        // Gives up the frames entered since the matching Try, results included, and returns to the
        // caller each time. The frame that holds the handler keeps its registers.
        while (calls_.size() > h.depth) {
          releaseFrame(*fn, R, true);
          CallInfo ci = calls_.back();
          calls_.pop_back();
          fn = ci.fn;
          R = stack_ + ci.base;
        }
        code = fn->code.data();
        ip = code + h.pc;
        R = stack_ + h.base;
        frameSize = fn->frameSize;
        if (h.finally) {
          pendingFaults_.push_back(std::move(f));
          // Stores the count of pending faults as a negative number, after the push: the first
          // gives -1, which EndFinally turns back into index 0.
          R[h.pending].i = -static_cast<std::int64_t>(pendingFaults_.size());
        } else {
          // Handlers that this fault broke out of never reached their EndExcept, so their faults
          // are removed before the new one becomes current.
          handling_.resize(std::min<std::size_t>(h.handlingDepth, handling_.size()));
          handling_.push_back(std::move(f));
        }
        continue;
      }
      // Nothing has been unwound on this path, so fn is still the function that failed. Its
      // registers are left as they are, since run() frees the whole heap afterwards.
      std::uint32_t procedure = static_cast<std::uint32_t>(fn - prog_.functions.data());
      error_ = RuntimeError{f.text, procedure, pc, fn->positionAt(pc)};
      fn_ = fn;
      budget_ = budget;
      heap.setMeter(nullptr);
      return false;
    }
  }
}

} // namespace vandrel::script
