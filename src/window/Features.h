/*
 * Builds the window's feature handlers together, handing each the same Bot, so that one object can
 * be passed to the click, key and timer callbacks.
 */
#pragma once
// Every feature handler object of the window, over one Bot.
#include "cavebot/Attacker.h"
#include "cavebot/Looter.h"
#include "cavebot/VictimTracker.h"
#include "cavebot/Walker.h"
#include "cavebot/WaypointList.h"
#include "features/Alarms.h"
#include "features/Hotkeys.h"
#include "features/Protector.h"
#include "features/Restacker.h"
#include "features/StatusInformer.h"
#include "profiles/ProfileSlots.h"

namespace vandrel {

struct Features {
  explicit Features(Bot& bot)
      : waypoints(bot), walker(bot), attacker(bot), looter(bot), tracker(bot, looter), hotkeys(bot),
        protector(bot), restacker(bot), alarms(bot), informer(bot), profiles(bot) {}

  // Members are constructed in this order, not in that of the initialiser list: looter must stay
  // above tracker, which receives it.
  WaypointList waypoints;
  Walker walker;
  Attacker attacker;
  Looter looter;
  VictimTracker tracker;
  Hotkeys hotkeys;
  Protector protector;
  Restacker restacker;
  Alarms alarms;
  StatusInformer informer;
  ProfileSlots profiles;
};

} // namespace vandrel
