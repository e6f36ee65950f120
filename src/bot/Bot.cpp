/*
 * Joins the parts of one bot and offers the actions that concern several of them: stop, start and
 * alarm. The constructor leaves no client and no target chosen, then hooks into the activity list,
 * so that a newly listed record goes on to the shown list, the state lines and, for a warning with
 * the switch on, the alarm. StopOrStartAll decides by the button's caption, which StopAll leaves
 * alone.
 */
#include "bot/Bot.h"

#include "bot/FeatureStates.h"

namespace vandrel {

const char* const ExampleScript = "const\n"
                                  "F1=$70;\n"
                                  "LifeFluid=2006;\n"
                                  "\n"
                                  "begin\n"
                                  " //f1\n"
                                  "   if iskey(F1) then\n"
                                  "        usewith(LifeFluid,playerx,playery,playerz);\n"
                                  "//f2\n"
                                  "   if iskey(F1+1) then\n"
                                  "         say('exura');\n"
                                  "end.";

Bot::Bot(Platform& platformServices, UserDialogs& userDialogs, UiHooks& uiHooks, LogSink& log)
    : platform(platformServices), dialogs(userDialogs), ui(uiHooks), link(platformServices),
      game(link, target), channel(link, platformServices, log), actions(link, game, channel),
      input(link), activity(platformServices.clock) {
  link.ClientWindowHandle = NoClient;
  target.TargetActive = false;
  target.TargetIndex = 0;
  target.TargetId = 0;
  link.EnableDebugPrivilege("SeDebugPrivilege", true);
  activity.resetCounters();
  // Holds a bare this pointer, which stays good because a Bot can be neither copied nor assigned.
  activity.listed = [this](const ActivityRecord& record) {
    ListActivity(*this, record);
    ShowActivity(*this);
    if (record.isWarning() && controls.AlarmOnWarnings) SoundAlarm();
  };
  ShowActivity(*this);
}

void Bot::ClearTarget() {
  // Qualified, because the plain name would find this member and not the free function.
  vandrel::ClearTarget(target, link);
}

void Bot::StopAll() {
  timers.Atacker.setEnabled(false);
  timers.walker.setEnabled(false);
  timers.Scripter.setEnabled(false);
  actions.CancelActions();
  ClearTarget();
}

void Bot::StartAll() {
  timers.Atacker.setEnabled(true);
  timers.walker.setEnabled(true);
  timers.Scripter.setEnabled(true);
  controls.BCButton10 = "STOP ALL";
  // Starts the hunt's count and time afresh, even when the timers were already running.
  activity.resetCounters();
}

void Bot::StopOrStartAll() {
  // The caption begins as STOP ALL, so the first press stops.
  if (controls.BCButton10.get() == "STOP ALL") {
    StopAll();
    controls.BCButton10 = "START ALL";
  } else {
    StartAll();
  }
}

void Bot::SoundAlarm() {
  ui.processPendingEvents();
  platform.sound.playAsync("alert.wav");
  // With no client chosen, 666 is not a window of ours to flash.
  if (link.ClientWindowHandle != NoClient) platform.windows.flash(link.ClientWindowHandle);
  ui.bringOwnWindowToFront();
}

} // namespace vandrel
