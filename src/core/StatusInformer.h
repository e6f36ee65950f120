/*
 * Declares the timer handler that refreshes the character's displayed status.
 */
#pragma once
namespace vandrel {
class Bot;

class StatusInformer {
public:
  explicit StatusInformer(Bot& bot) : bot_(bot) {}
  void informatorTimer();

private:
  Bot& bot_;
};

} // namespace vandrel
