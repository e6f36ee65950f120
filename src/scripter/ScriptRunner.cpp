#include "scripter/ScriptRunner.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "scripter/HostRoutines.h"

namespace vandrel {

namespace {
// A zero or negative delay would make the timer fire without pause and starve the window.
constexpr int MinimumIntervalMs = 1;

class BusyScope {
public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  bool& flag_;
};
} // namespace

ScriptRunner::ScriptRunner(Bot& bot, ScriptCaret& caret) : bot_(bot), caret_(caret) {
  Platform& p = bot.platform;
  engine_.setHooks(script::EngineHooks{
      [&p](int n) { return p.random.uniform(n); }, [&p] { p.random.reseedFromClock(); },
      [&p] { return static_cast<std::uint32_t>(p.clock.nowMs()); }});
}

void ScriptRunner::PSScript1Compile() {
  engine_.clearHosts();
  RegisterHostRoutines(engine_, bot_);
}

void ScriptRunner::reportMessages() {
  const auto& messages = engine_.messages();
  for (std::size_t k = 0; k < messages.size(); ++k) {
    bot_.dialogs.messageBox("Compiler: " + messages[k].toString());
    bot_.controls.CheckBox5 = false;
    if (k == 0) caret_.moveCaretTo(messages[k].position);
  }
}

void ScriptRunner::reportStop(const std::string& why) {
  bot_.activity.report(
      {.feature = Feature::Scripter, .what = Happening::ScriptStopped, .text = why});
}

void ScriptRunner::ScripterTimer() {
  // The alarm lets pending events through, so a tick can come while this one's own tasks
  // still run; it is skipped whole.
  if (inTasks_) return;
  Controls& c = bot_.controls;
  {
    BusyScope tasks(inTasks_);
    TaskTimer& timer = bot_.timers.Scripter;
    int interval = StrToInt(c.Edit6.get());
    timer.setInterval(interval < MinimumIntervalMs ? MinimumIntervalMs : interval);
    if (c.CheckBox21.get()) timer.setInterval(1200 + bot_.platform.random.uniform(4000));
    if (c.CheckBox7.get()) bot_.actions.UseItemByIdAndCount(GoldCoinId, 100);
    if (c.CheckBox9.get()) bot_.SoundAlarm();
  }
  if (!c.CheckBox5.get()) return;
  // A tick that comes while a box of an earlier tick's run or report is open (the boxes keep
  // the timers running) still paces, changes gold and sounds the alarm above, but runs no
  // script: the engine is never entered from inside its own run or report.
  if (busy_) return;
  BusyScope scope(busy_);

  std::string text = bot_.memo1.get();
  PSScript1Compile();
  if (engine_.compile(text)) {
    reportMessages();
    if (auto error = engine_.run()) {
      reportStop(error->boxText());
      caret_.moveCaretTo(error->position);
      bot_.dialogs.messageBox(error->boxText());
    } else {
      bot_.activity.setState(Feature::Scripter, FeatureMode::Acting, "Ran the script");
    }
  } else {
    const auto& messages = engine_.messages();
    reportStop(messages.empty() ? "Compiling failed" : messages.front().toString());
    reportMessages();
    bot_.dialogs.messageBox("Compiling failed");
  }
}

} // namespace vandrel
