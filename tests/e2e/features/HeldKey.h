#pragma once
// Holds a key down on the X server through XTest, as a user's finger would, until destroyed.
#include <string>

namespace vandrel::test {

// Gives the X keyboard focus to a window (there is no window manager under Xvfb to do it).
void GiveInputFocus(unsigned long window);

class HeldKey {
public:
  // keysymName as X spells it: "F1", "F2", "Return"...
  explicit HeldKey(const std::string& keysymName);
  ~HeldKey();
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

private:
  void* display_;
  unsigned code_ = 0;
};

} // namespace vandrel::test
