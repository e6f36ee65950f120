/*
 * Carries out the script commands over a platform and streams supplied by the caller, and returns
 * the process exit code. Checking and dumping compile against bare declarations. Running builds a
 * Bot whose log and dialogs write to the output stream, binds the host routines to it, then
 * compiles and executes the text. Host routines are registered before compiling in each case, and
 * compiler messages go through one shared helper.
 */
#include "ScriptCommand.h"

#include "bot/Bot.h"
#include "scripter/HostRoutines.h"

namespace vandrel {

namespace {

// Debug-log lines go to the output, one a line.
class StreamLog : public LogSink {
public:
  explicit StreamLog(std::ostream& out) : out_(out) {}
  void append(const std::string& entry) override {
    std::string line = entry;
    // An entry "a\r\n" comes out as "a\n"; an empty entry still prints a blank line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    out_ << line << '\n' << std::flush;
  }

private:
  std::ostream& out_;
};

class StreamDialogs : public UserDialogs {
public:
  explicit StreamDialogs(std::ostream& out) : out_(out) {}
  // Nobody is there to ask, so the third argument comes straight back as the answer and nothing is
  // printed.
  std::string questionBox(const std::string&, const std::string&, const std::string& a) override {
    return a;
  }
  void messageBox(const std::string& text) override { out_ << text << '\n'; }

private:
  std::ostream& out_;
};

class NoWindow : public UiHooks {
public:
  void processPendingEvents() override {}
  void bringOwnWindowToFront() override {}
};

// The keys named on the command line are down; all others are up.
class GivenKeys : public KeyState {
public:
  explicit GivenKeys(const std::set<std::uint8_t>& keys) : down_(keys) {}
  bool asyncKeyDown(std::uint8_t key) override { return down_.count(key) != 0; }

private:
  std::set<std::uint8_t> down_;
};

// Compiling needs only the declarations of the game routines: nothing runs.
void declareHostRoutines(script::ScriptEngine& engine) {
  for (const char* declaration : HostRoutineDeclarations)
    engine.registerHost(declaration, nullptr);
}

bool compileAndReport(script::ScriptEngine& engine, const std::string& text, std::ostream& out) {
  // Messages are printed on success too, so output alone does not mean failure.
  bool ok = engine.compile(text);
  for (const auto& m : engine.messages())
    out << "Compiler: " << m.toString() << '\n';
  if (!ok) out << "Compiling failed\n";
  return ok;
}

} // namespace

int CheckScript(const std::string& text, std::ostream& out) {
  script::ScriptEngine engine;
  declareHostRoutines(engine);
  return compileAndReport(engine, text, out) ? 0 : 1;
}

int DumpScript(const std::string& text, std::ostream& out) {
  script::ScriptEngine engine;
  declareHostRoutines(engine);
  if (!compileAndReport(engine, text, out)) return 1;
  out << engine.disassemble();
  return 0;
}

int RunScript(const std::string& text, const std::set<std::uint8_t>& keys,
              const std::string& client, Platform& real, std::ostream& out, std::ostream& err) {
  GivenKeys given(keys);
  // The services of `real`, except that key state comes from `given`. Initialisers must follow the
  // member order of Platform.
  Platform platform{real.memory, real.windows, real.input,  given,         real.packets,
                    real.sound,  real.clock,   real.random, real.privilege};
  StreamLog log(out);
  StreamDialogs dialogs(out);
  NoWindow window;
  Bot bot(platform, dialogs, window, log);
  // Checked before compiling, so a bad client gives 64 even for a text that would not compile.
  if (!client.empty() && !bot.link.ChooseClientLine(client)) {
    err << "vandrel-script: --client takes a window handle as the chooser shows it "
           "($ and 8 hex digits)\n";
    return 64;
  }
  script::ScriptEngine engine;
  // The millisecond count is cut to 32 bits and so wraps after about 49.7 days.
  engine.setHooks(script::EngineHooks{
      [&platform](int n) { return platform.random.uniform(n); },
      [&platform] { platform.random.reseedFromClock(); },
      [&platform] { return static_cast<std::uint32_t>(platform.clock.nowMs()); }});
  RegisterHostRoutines(engine, bot);
  if (!compileAndReport(engine, text, out)) return 1;
  if (auto error = engine.run()) {
    out << error->boxText() << '\n';
    return 2;
  }
  return 0;
}

int ListClients(Platform& platform, std::ostream& out) {
  StreamLog log(out);
  StreamDialogs dialogs(out);
  NoWindow window;
  Bot bot(platform, dialogs, window, log);
  for (const std::string& line : bot.link.ClientListLines())
    out << line << '\n';
  return 0;
}

} // namespace vandrel
