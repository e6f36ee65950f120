#pragma once
#include "client/ClientLink.h"

#include <string>

namespace vandrel {
class Bot;

class StatusInformer {
public:
  explicit StatusInformer(Bot& bot) : bot_(bot) {}
  void informatorTimer();

private:
  // The activity records: a newly chosen client, and one that has gone, a dead character or
  // one logged out.
  void NoticeChosenClient();
  void WatchCharacter(const std::string& name);
  Bot& bot_;
  WindowHandle watchedWindow_ = NoClient;
};

} // namespace vandrel
