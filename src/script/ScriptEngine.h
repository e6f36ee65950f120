#pragma once
// The script engine: compiles a script against host routines registered by their declaration
// text, then runs its main block.
#include "script/Bytecode.h"
#include "script/Messages.h"
#include "script/Vm.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::script {

struct Type;
struct HostDecl;

class ScriptEngine {
public:
  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Registers a routine by its declaration, e.g. "function gethp:integer;". Throws
  // std::invalid_argument when the declaration cannot be read or uses a type a host routine
  // cannot take.
  void registerHost(std::string_view declaration, HostCallback callback);
  void clearHosts();

  bool compile(std::string_view text);
  const std::vector<CompilerMessage>& messages() const { return messages_; }
  bool compiled() const { return program_ != nullptr; }
  // Runs the main block of the last successful compile once.
  std::optional<RuntimeError> run();

  // The byte code of the last successful compile, one instruction a line (for diagnosis).
  std::string disassemble() const;

  void setHooks(EngineHooks hooks) { hooks_ = std::move(hooks); }
  void setLimits(const Limits& limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }

private:
  std::vector<HostRoutine> hosts_;
  std::vector<HostDecl> decls_;
  std::deque<Type> hostTypes_;
  std::unique_ptr<Program> program_;
  std::vector<CompilerMessage> messages_;
  EngineHooks hooks_;
  Limits limits_;
  std::unique_ptr<Vm> vm_;
};

} // namespace vandrel::script
