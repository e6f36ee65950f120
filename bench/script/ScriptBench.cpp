// The script engine against Lua 5.4 on the same programs, both in-process. Prints, after the
// usual table, the engine's time divided by Lua's for each program (goal: at most 1.0).
#include "script/ScriptEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using vandrel::script::ScriptEngine;

// One job written in both languages. The name joins the two results: "engine/" and "lua/" are put
// before it at registration and again at the lookup.
struct Program {
  const char* name;
  const char* pascal;
  const char* lua;
};

// Each pair must do equal work. In integer_loop both sides reach 375000 * 28 = 10500000; in
// string_building each inner string has 192 digits and 100 commas, 292 characters, so the total is
// 584000. Lua arrays start at 1, hence the stored i - 1, which gives the same values 0 to 49999.
const Program kPrograms[] = {
    {"integer_loop",
     "var i, x: integer;\nbegin\n  x := 0;\n  for i := 1 to 3000000 do x := x + (i and 7);\n"
     "  if x < 0 then x := 0;\nend.",
     "local x = 0\nfor i = 1, 3000000 do x = x + (i & 7) end\nif x < 0 then x = 0 end"},
    {"recursive_fib",
     "function fib(n: integer): integer;\nbegin\n  if n < 2 then Result := n\n"
     "  else Result := fib(n - 1) + fib(n - 2);\nend;\nvar r: integer;\n"
     "begin\n  r := fib(25);\n  if r < 0 then r := 0;\nend.",
     "local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end\n"
     "local r = fib(25)\nif r < 0 then r = 0 end"},
    {"string_building",
     "var i, j, total: integer; s: string;\nbegin\n  total := 0;\n"
     "  for i := 1 to 2000 do begin\n    s := '';\n"
     "    for j := 1 to 100 do s := s + IntToStr(j) + ',';\n"
     "    total := total + Length(s);\n  end;\nend.",
     "local total = 0\nfor i = 1, 2000 do\n  local s = ''\n"
     "  for j = 1, 100 do s = s .. tostring(j) .. ',' end\n  total = total + #s\nend"},
    {"array_fill_sum",
     "var a: array of integer; i, k, s: integer;\nbegin\n  s := 0;\n"
     "  for k := 1 to 20 do begin\n    SetLength(a, 0);\n    SetLength(a, 50000);\n"
     "    for i := 0 to 49999 do a[i] := i;\n    for i := 0 to 49999 do s := s + a[i];\n"
     "  end;\nend.",
     "local s = 0\nfor k = 1, 20 do\n  local a = {}\n  for i = 1, 50000 do a[i] = i - 1 end\n"
     "  for i = 1, 50000 do s = s + a[i] end\nend"},
};

// A generated script of about 5,000 lines and its Lua equivalent. Built with plain appends
// (no operator+ chains) so the text does not depend on temporaries.
std::pair<std::string, std::string> generatedScripts() {
  std::string p = "var total: integer;\n";
  std::string l = "local total = 0\n";
  // Appends the parts in order. The views are used only during the call, so passing the local `n`
  // is fine.
  auto put = [](std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts)
      out.append(part);
  };
  const int routines = 250; // 20 lines each
  for (int r = 0; r < routines; ++r) {
    const std::string n = std::to_string(r);
    put(p, {"function step", n, "(a, b: integer): integer;\n"});
    put(p, {"var i, x: integer; s: string;\nbegin\n"});
    put(p, {"  x := a * ", n, " + b;\n"});
    put(p, {"  s := 'value ' + IntToStr(x);\n"});
    put(p, {"  for i := 1 to 3 do\n    x := x + i * 2;\n"});
    put(p, {"  if x > 100 then\n    x := x - 7\n  else\n    x := x + 7;\n"});
    put(p, {"  while x > 1000 do\n    x := x div 2;\n"});
    put(p, {"  if Length(s) > 3 then\n    x := x + 1;\n"});
    put(p, {"  Result := x + b;\n  total := total + 1;\nend;\n\n"});
    // These are global functions: 250 local ones would exceed Lua's limit of 200 local variables
    // in a function.
    put(l, {"function step", n, "(a, b)\n"});
    put(l, {"  local i, x, s\n"});
    put(l, {"  x = a * ", n, " + b\n"});
    put(l, {"  s = 'value ' .. tostring(x)\n"});
    put(l, {"  for i = 1, 3 do\n    x = x + i * 2\n  end\n"});
    put(l, {"  if x > 100 then\n    x = x - 7\n  else\n    x = x + 7\n  end\n"});
    // Floor division and Pascal's div differ only for negative results, and x is above 1000 here.
    put(l, {"  while x > 1000 do\n    x = x // 2\n  end\n"});
    put(l, {"  if #s > 3 then\n    x = x + 1\n  end\n"});
    put(l, {"  total = total + 1\n  return x + b\nend\n\n"});
  }
  p.append("begin\n  total := 0;\n");
  // The main block calls every tenth routine, step0 to step240, 25 calls in all. The benchmarks
  // compile this text but do not run it.
  for (int r = 0; r < routines; r += 10) {
    const std::string n = std::to_string(r);
    put(p, {"  total := total + step", n, "(1, 2);\n"});
    put(l, {"total = total + step", n, "(1, 2)\n"});
  }
  p.append("end.\n");
  return {p, l};
}

// Compiles once, outside the timed loop, so that only execution is measured. Each iteration runs
// the same compiled program again.
void runEngine(benchmark::State& state, const Program& prog) {
  ScriptEngine engine;
  vandrel::script::Limits limits;
  // Raised to the maximum so that the engine's work limit does not stop a long program.
  limits.workLimit = INT64_MAX;
  engine.setLimits(limits);
  if (!engine.compile(prog.pascal)) {
    // The last message is shown if there is one; back() on an empty list would be undefined.
    state.SkipWithError(engine.messages().empty() ? "compile failed"
                                                  : engine.messages().back().toString().c_str());
    return;
  }
  for (auto _ : state) {
    auto err = engine.run();
    if (err) {
      state.SkipWithError(err->text.c_str());
      return;
    }
  }
}

void runLua(benchmark::State& state, const Program& prog) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, prog.lua) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  // Takes the compiled chunk off the stack and keeps it in the registry under an integer key, so
  // it can be run many times.
  int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    // lua_pcall consumes the function it calls, so the chunk is pushed anew for each iteration.
    // With no results asked for, a successful call leaves the stack as it was.
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      // Leaves the loop rather than the function, so the state is still closed; the message was
      // read while it was open.
      break;
    }
  }
  lua_close(L);
}

void compileEngine(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the text is generated on the first call only.
  static const auto scripts = generatedScripts();
  ScriptEngine engine;
  for (auto _ : state) {
    // Reuses one engine, so building the engine is not part of the time.
    if (!engine.compile(scripts.first)) {
      state.SkipWithError(engine.messages().back().toString().c_str());
      return;
    }
  }
}

void compileLua(benchmark::State& state) {
  static const auto scripts = generatedScripts();
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    if (luaL_loadstring(L, scripts.second.c_str()) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    // Drops the compiled chunk; otherwise the stack would grow by one entry per iteration.
    lua_pop(L, 1);
  }
  lua_close(L);
}

// Keeps the time per iteration of every finished benchmark, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> perIteration;
  // Keeps single runs and passes over aggregate rows. If a benchmark is repeated, the last
  // repetition overwrites the earlier ones.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
        perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

} // namespace

int main(int argc, char** argv) {
  for (const Program& p : kPrograms) {
    // The lambda holds a reference to an element of kPrograms, not to a copy. That array lives as
    // long as the program, so the reference is still valid when the benchmarks run later.
    benchmark::RegisterBenchmark((std::string("engine/") + p.name).c_str(),
                                 [&p](benchmark::State& s) { runEngine(s, p); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), [&p](benchmark::State& s) {
      runLua(s, p);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("engine/compile_5000_lines", compileEngine)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lua/compile_5000_lines", compileLua)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nengine time / Lua 5.4 time (goal: at most 1.0)\n");
  // Collected in registration order, so the ratios print in the order of the table.
  std::vector<std::string> names;
  for (const Program& p : kPrograms)
    names.emplace_back(p.name);
  names.emplace_back("compile_5000_lines");
  for (const std::string& n : names) {
    auto e = reporter.perIteration.find("engine/" + n);
    auto l = reporter.perIteration.find("lua/" + n);
    // Either half may be missing, for example when a filter on the command line left it out. The
    // zero test guards the division.
    if (e == reporter.perIteration.end() || l == reporter.perIteration.end() || l->second <= 0) {
      std::printf("  %-20s  n/a\n", n.c_str());
      continue;
    }
    // Both times are in milliseconds, so the unit cancels: 40 against 50 prints 0.80, meaning the
    // engine was faster.
    std::printf("  %-20s  %.2f\n", n.c_str(), e->second / l->second);
  }
  benchmark::Shutdown();
  return 0;
}
