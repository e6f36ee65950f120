/*
 * Takes host declarations, compiles script text against them and runs the result. A registered
 * routine is stored twice, as a parsed signature for the compiler and as a callable entry that the
 * program reaches through a pointer to hosts_. Routines must be registered before the compile that
 * uses them. The Vm is made on the first run and kept until the next compile or clearHosts.
 */
#include "script/ScriptEngine.h"

#include "script/Compiler.h"
#include "script/Disassembler.h"

#include <chrono>
#include <random>
#include <stdexcept>

namespace vandrel::script {

namespace {
HostParam hostParamOf(const Type* t, const std::string& what) {
  // Boolean is built as an ordinal type too, so it is tested before the general ordinal case.
  if (t->isBoolean()) return HostParam::Bool;
  if (t->isOrdinal()) return HostParam::Int;
  if (t->isReal()) return HostParam::Real;
  if (t->isString()) return HostParam::String;
  // Elements must fit in one byte, signed or unsigned: ShortInt (-128..127) and Byte (0..255)
  // pass, Word (0..65535) throws.
  if (t->kind == TypeKind::DynArray && t->elem->isOrdinal() && t->elem->lo >= -128 &&
      t->elem->hi <= 255)
    return HostParam::Bytes;
  throw std::invalid_argument("Host routine " + what + ": unsupported type '" + typeName(t) + "'");
}
} // namespace

ScriptEngine::ScriptEngine() {
  // Defaults for a standalone engine; the host normally gives its own clock and randomness.
  auto rng = std::make_shared<std::mt19937>(12345u);
  // Shares its generator with randomize, which reseeds it; until then the fixed seed repeats one
  // sequence. A zero or negative n gives 0, avoiding a modulo by zero.
  hooks_.random = [rng](int n) {
    return n <= 0 ? 0 : static_cast<int>((*rng)() % static_cast<unsigned>(n));
  };
  hooks_.randomize = [rng]() {
    rng->seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  };
  hooks_.tickCount = []() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  };
}

// Defined here because the header only forward-declares Type and HostDecl, which its containers
// hold by value.
ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::registerHost(std::string_view declaration, HostCallback callback) {
  Signature sig;
  try {
    sig = Compiler::parseHostDeclaration(declaration, hostTypes_);
  } catch (const CompileError& e) {
    throw std::invalid_argument("Host routine declaration '" + std::string(declaration) +
                                "': " + e.text);
  }
  HostRoutine h;
  h.name = sig.name;
  for (const Param& p : sig.params) {
    if (p.mode == ParamMode::Var)
      throw std::invalid_argument("Host routine " + sig.name +
                                  ": var parameters are not supported");
    h.params.push_back(hostParamOf(p.type, sig.name));
  }
  if (sig.result) {
    h.hasResult = true;
    h.result = hostParamOf(sig.result, sig.name);
    if (h.result == HostParam::Bytes)
      throw std::invalid_argument("Host routine " + sig.name + ": arrays cannot be returned");
    h.resultWidth = static_cast<std::uint8_t>(sig.result->width);
  }
  h.callback = std::move(callback);
  // Checked before either list grows, so a duplicate name leaves both unchanged and their indexes
  // stay aligned.
  for (const HostDecl& d : decls_)
    if (equalsNoCase(d.sig.name, sig.name))
      throw std::invalid_argument("Host routine " + sig.name + " is registered twice");
  decls_.push_back(HostDecl{std::move(sig), static_cast<int>(hosts_.size())});
  hosts_.push_back(std::move(h));
}

void ScriptEngine::clearHosts() {
  program_.reset();
  vm_.reset();
  hosts_.clear();
  decls_.clear();
}

bool ScriptEngine::compile(std::string_view text) {
  // Dropping the old program first means a failed compile leaves nothing to run, only its
  // messages.
  vm_.reset();
  program_.reset();
  Compiler compiler(text, &decls_);
  CompileOutput out = compiler.compileProgram();
  messages_ = std::move(out.messages);
  if (!out.ok) return false;
  program_ = std::move(out.program);
  program_->hosts = &hosts_;
  return true;
}

std::string ScriptEngine::disassemble() const {
  return program_ ? script::disassemble(*program_) : std::string();
}

std::optional<RuntimeError> ScriptEngine::run() {
  if (!program_) return RuntimeError{"No script compiled", 0, 0, 0};
  if (!vm_) vm_ = std::make_unique<Vm>(*program_, hooks_, limits_);
  return vm_->run();
}

} // namespace vandrel::script
