#pragma once
// The shared state of one running bot and the parts every feature works through. The window
// owns one Bot; features get it by reference. All of it lives on the user-interface thread.
#include "actions/ActionPackets.h"
#include "actions/ClientInput.h"
#include "actions/LogSink.h"
#include "actions/PacketChannel.h"
#include "bot/Activity.h"
#include "bot/Controls.h"
#include "bot/LineList.h"
#include "bot/TaskTimer.h"
#include "bot/UserDialogs.h"
#include "client/ClientLink.h"
#include "client/GameState.h"
#include "client/TargetState.h"
#include "platform/Platform.h"

#include <string>

namespace vandrel {

// The script editor's text at start.
extern const char* const ExampleScript;

class Bot {
public:
  Bot(Platform& platform, UserDialogs& dialogs, UiHooks& ui, LogSink& log);
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  Platform& platform;
  UserDialogs& dialogs;
  UiHooks& ui;

  ClientLink link;
  TargetState target;
  GameState game;
  PacketChannel channel;
  ActionPackets actions;
  ClientInput input;

  std::string CurrentLabel;
  LineList way;
  LineList monlist;
  LineList lootids;
  LineList hoty;
  LineList whitelist;
  TextField memo1{ExampleScript}; // lines separated by "\n"
  LineList activityList;          // what the bot did, in words, newest last

  Controls controls;
  TaskTimers timers;
  Activity activity;

  void ClearTarget();
  // The stop half of STOP ALL, without the caption change.
  void StopAll();
  // The start half of START ALL, with the caption change.
  void StartAll();
  // STOP ALL / START ALL by the button's caption.
  void StopOrStartAll();
  // Sound file, client window flash, own window to the front.
  void SoundAlarm();
};

} // namespace vandrel
