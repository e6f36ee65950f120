#pragma once
// The virtual machine: runs the main block of a compiled program.
#include "script/Bytecode.h"
#include "script/Messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::script {

// Where the machine gets randomness and time, so tests can make them deterministic.
struct EngineHooks {
  std::function<int(int)> random; // 0 .. n-1
  std::function<void()> randomize;
  std::function<std::uint32_t()> tickCount; // milliseconds
};

// What one run may use; reaching a limit ends the run with an error no handler catches.
struct Limits {
  // Script calls do not nest on the machine stack, so this only bounds runaway recursion.
  std::uint32_t maxCallDepth = 20000;
  // Cells of all frames together (8 MB): room for deep recursion of small routines.
  std::uint32_t stackSlots = 1u << 20;
  // Strings and arrays together; the bot and its client need the rest of the memory.
  std::size_t memoryBytes = std::size_t(256) << 20;
  // The work one run may do, in units of about one simple instruction (a few nanoseconds):
  // instructions count one each, built-ins, raising and allocation in proportion to what they
  // do. The default ends any run within a few seconds.
  std::int64_t workLimit = 1'000'000'000;
};

// A run-time error raised inside the machine or by a host routine.
struct ScriptFault {
  std::string text;
  bool fatal = false; // limits end the run: try/except does not catch them
};

class Vm {
public:
  Vm(const Program& program, const EngineHooks& hooks, const Limits& limits);
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;
  ~Vm();

  std::optional<RuntimeError> run();

private:
  struct CallInfo {
    const Function* fn;
    std::uint32_t returnPc;
    std::uint32_t base;
    std::uint16_t dst;
  };
  struct Handler {
    std::uint32_t depth;
    std::uint32_t pc;
    std::uint32_t base;
    std::uint32_t handlingDepth;
    std::uint16_t pending;
    bool finally;
  };

  bool execute(); // true when the main block ended normally
  void builtin(const Ins& in, Slot* args, Slot& dst);
  // Cost of raising and catching one exception, against the budget.
  static constexpr std::int64_t kWorkPerRaise = 1500;
  // Cost of calling a host routine (its arguments and result are converted and copied).
  static constexpr std::int64_t kWorkPerHostCall = 50;
  void callHost(const HostRoutine& h, Slot* args, Slot& dst);
  void releaseFrame(const Function& fn, Slot* frame, bool withResult);
  [[noreturn]] void fault(std::string text, bool fatal = false);
  [[noreturn]] void indexError(std::int64_t index);
  [[noreturn]] void outOfWork();
  StrObj* makeString(std::string_view s) { return heap_.newString(s); }

  const Program& prog_;
  EngineHooks hooks_;
  Limits limits_;
  Heap heap_;
  Slot* stack_ = nullptr;
  std::vector<CallInfo> calls_;
  std::vector<Handler> handlers_;
  std::vector<ScriptFault> pendingFaults_;
  // The exceptions being handled, innermost last: a handler that ends gives the one around it
  // back to `raise;` and ExceptionMessage.
  std::vector<ScriptFault> handling_;
  std::int64_t budget_ = 0;
  // state saved when leaving execute()
  const Function* fn_ = nullptr;
  std::uint32_t base_ = 0;
  std::uint32_t pc_ = 0;
  std::optional<RuntimeError> error_;
};

} // namespace vandrel::script
