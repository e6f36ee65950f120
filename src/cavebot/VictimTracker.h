#pragma once
namespace vandrel {
class Bot;
class Looter;

class VictimTracker {
public:
  VictimTracker(Bot& bot, Looter& looter) : bot_(bot), looter_(looter) {}
  void followerTimer();

private:
  Bot& bot_;
  Looter& looter_;
};

} // namespace vandrel
