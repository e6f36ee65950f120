#pragma once
namespace vandrel {
class Bot;

// Game-master alarm, idle guard and food. The gold change and the "Play Alarm" repetition
// run on the script runner's ticks (ScriptRunner::ScripterTimer).
class Alarms {
public:
  explicit Alarms(Bot& bot) : bot_(bot) {}
  void GMalarmTimer();
  void CheckBox10Click(); // after controls.CheckBox10 changed by the user
  void Timer1Timer();     // idle guard
  void Timer2Timer();     // food

private:
  bool isGameMasterNear(int i);
  void reportGameMaster(int i);
  Bot& bot_;
};

} // namespace vandrel
