#pragma once
// The Scripter timer's tick: pace, the two Info-page tasks, then compile and run the script
// in the editor, reporting compiler messages and run-time errors in message boxes.
#include "script/ScriptEngine.h"

namespace vandrel {

class Bot;

// Where the runner puts the editor's caret (the window's script editor, or a test).
class ScriptCaret {
public:
  virtual ~ScriptCaret() = default;
  virtual void moveCaretTo(std::uint32_t characterPosition) = 0;
};

class ScriptRunner {
public:
  ScriptRunner(Bot& bot, ScriptCaret& caret);

  // Throws ConversionError when Edit6 is not a whole number (the tick ends there).
  void ScripterTimer();
  // The engine's compile event: registers the host routines.
  void PSScript1Compile();

  // The engine, for limits and hooks (tests, the command-line front).
  script::ScriptEngine& engine() { return engine_; }
  // True while a script is compiled, run or reported (its boxes may be open).
  bool busy() const { return busy_; }

private:
  void reportMessages();
  void reportStop(const std::string& why);
  Bot& bot_;
  ScriptCaret& caret_;
  script::ScriptEngine engine_;
  bool busy_ = false;
  bool inTasks_ = false; // steps before the script: pace, gold change, alarm
};

} // namespace vandrel
