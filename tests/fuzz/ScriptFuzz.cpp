// Fuzz target: any bytes as a script, compiled against the host declarations and run under
// small limits. The engine must neither crash nor leak, whatever the text.
#include "script/ScriptEngine.h"
#include "scripter/HostRoutines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vandrel::script;
  static ScriptEngine* engine = [] {
    auto* e = new ScriptEngine;
    for (const char* declaration : vandrel::HostRoutineDeclarations)
      e->registerHost(declaration, [](const std::vector<HostValue>& args) {
        // Answers in the shape every routine expects; the value itself does not matter.
        return args.empty() ? HostValue::integer(7) : HostValue::string("fuzz");
      });
    Limits limits;
    limits.workLimit = 200'000;
    limits.memoryBytes = 16u << 20;
    limits.maxCallDepth = 300;
    limits.stackSlots = 1u << 16;
    e->setLimits(limits);
    e->setHooks(EngineHooks{[](int n) { return n > 1 ? n / 2 : 0; }, [] {}, [] { return 5u; }});
    return e;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (engine->compile(text)) (void)engine->run();
  return 0;
}
