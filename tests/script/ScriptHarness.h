#pragma once
// Compiles and runs scripts with a `print` host routine that collects lines.
#include "script/ScriptEngine.h"

#include <string>
#include <vector>

namespace vandrel::script::testing {

struct RunResult {
  bool compiled = false;
  std::vector<std::string> messages; // engine texts
  std::vector<std::string> output;   // lines printed
  std::optional<RuntimeError> error;
};

inline RunResult compileAndRun(const std::string& text, Limits limits = {}) {
  ScriptEngine engine;
  RunResult r;
  engine.setLimits(limits);
  int calls = 0;
  engine.setHooks(EngineHooks{[&calls](int n) { return n <= 0 ? 0 : (calls++ * 7) % n; }, [] {},
                              [] { return 1000u; }});
  engine.registerHost("procedure print(s: string);", [&r](const std::vector<HostValue>& a) {
    r.output.push_back(a[0].s);
    return HostValue::none();
  });
  r.compiled = engine.compile(text);
  for (const auto& m : engine.messages())
    r.messages.push_back(m.toString());
  if (r.compiled) r.error = engine.run();
  return r;
}

// Runs a script expected to compile and run cleanly; returns its printed lines.
inline std::vector<std::string> output(const std::string& text) {
  RunResult r = compileAndRun(text);
  std::vector<std::string> lines = r.output;
  if (!r.compiled) {
    lines.insert(lines.begin(), "COMPILE FAILED");
    for (auto& m : r.messages)
      lines.push_back(m);
  }
  if (r.error) lines.push_back("RUNTIME: " + r.error->text);
  return lines;
}

} // namespace vandrel::script::testing
