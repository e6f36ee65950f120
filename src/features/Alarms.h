#pragma once
namespace vandrel {
class Bot;

// Game-master alarm, idle guard and food; the gold change and "Play Alarm" on runner ticks.
class Alarms {
public:
  explicit Alarms(Bot& bot) : bot_(bot) {}
  void GMalarmTimer();
  void CheckBox10Click(); // after controls.CheckBox10 changed by the user
  void Timer1Timer();     // idle guard
  void Timer2Timer();     // food
  // Steps 3 and 4 of each Scripter tick: "Auto change gold", then "Play Alarm".
  void ScripterTick();

private:
  bool isGameMasterNear(int i);
  Bot& bot_;
};

} // namespace vandrel
