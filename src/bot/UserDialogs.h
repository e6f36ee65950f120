#pragma once
// The modal boxes the features show. The window shows real boxes (timers keep ticking while
// one is open); tests answer them from a script.
#include <string>

namespace vandrel {

class UserDialogs {
public:
  virtual ~UserDialogs() = default;
  // A text-input box; Cancel returns the pre-filled answer.
  virtual std::string questionBox(const std::string& caption, const std::string& prompt,
                                  const std::string& answer) = 0;
  // A message box with an OK button.
  virtual void messageBox(const std::string& text) = 0;
};

// What the bot needs of the window beyond its controls.
class UiHooks {
public:
  virtual ~UiHooks() = default;
  virtual void processPendingEvents() = 0;
  virtual void bringOwnWindowToFront() = 0;
};

} // namespace vandrel
