#pragma once
namespace vandrel {
class Bot;

class Walker {
public:
  explicit Walker(Bot& bot) : bot_(bot) {}
  void walkerTimer();

private:
  Bot& bot_;
};

} // namespace vandrel
