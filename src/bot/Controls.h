#pragma once
// The values of the main window's switches, edit fields and feature-written captions, under
// the controls' names. The window shows them and writes user changes back.
#include "bot/Setting.h"

#include <string>

namespace vandrel {

using Switch = Setting<bool>;
using TextField = Setting<std::string>;
using Number = Setting<int>;

struct Controls {
  // Info page
  Switch CheckBox1{false};  // "Light hack"
  Switch CheckBox6{false};  // "Eat food"
  Switch CheckBox7{false};  // "Auto change gold"
  Switch CheckBox8{true};   // "Alarm if GM Detected"
  Switch CheckBox9{false};  // "Play Alarm (uncheck to stop playing)"
  Switch CheckBox10{false}; // "Logout on GM"
  Switch CheckBox20{false}; // "Stop bot on GM"
  Switch CheckBox11{true};  // "Anti Afk"
  Number ComboBox1{-1};     // profile slot, -1 while "Select" shows
  TextField Label2{"Select Client!"};
  TextField BCButton1{"SELECT CLIENT"};
  TextField BCButton10{"STOP ALL"};
  // The activity panel: one state line per feature, the hunt's counters, and its alarm switch.
  TextField StateClient{""};
  TextField StateWalker{""};
  TextField StateAttacker{""};
  TextField StateVictim{""};
  TextField StateLooter{""};
  TextField StateScripter{""};
  TextField StateProtector{""};
  TextField HuntCounters{""};
  Switch AlarmOnWarnings{false}; // "Alarm on warnings"

  // Cavebot page
  Switch CheckBox2{false}; // "Enable walker"
  Switch CheckBox3{false}; // "Enable Attacker"
  Number sqmrange{5};      // 2..8
  TextField Label16{"SQM range: 5"};
  Switch CheckBox4{false};  // "Enable Looter"
  Switch CheckBox18{false}; // "Never follow victim"

  // Scripter page
  Switch CheckBox5{false};  // "Enabled"
  TextField Edit6{"1000"};  // "Execution delay (ms)"
  Switch CheckBox21{false}; // "Randomize Execution"

  // Other page
  TextField hotkey1{"A"};
  TextField idof{"2006"};
  Number ComboBox2{0}; // 0 "Use on yourself", 1 "Use on target"
  TextField Edit1{"Life Fluid"};

  // Protector page
  Switch CheckBox12{true};  // "Alarm"
  Switch CheckBox13{true};  // "Logout"
  Switch CheckBox14{false}; // "Set Label (need to script)"
  TextField Edit2{"backtohouse"};
  Switch CheckBox16{false}; // "Enabled"
  Switch CheckBox15{false}; // "Refill arrow slot:"
  TextField Edit3{"2543"};
  Switch CheckBox17{false}; // "Refill ring slot:"
  TextField Edit4{"2124"};
  Switch CheckBox19{false}; // "Refill left hand"
  TextField Edit5{"1294"};
};

} // namespace vandrel
