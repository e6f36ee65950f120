#pragma once
// The features' question and message boxes as real modal boxes; the timers keep ticking
// while one is open because the box runs its own event loop.
#include "bot/UserDialogs.h"

class QWidget;

namespace vandrel {

class QtDialogs : public UserDialogs {
public:
  void setParent(QWidget* parent) { parent_ = parent; }
  std::string questionBox(const std::string& caption, const std::string& prompt,
                          const std::string& answer) override;
  void messageBox(const std::string& text) override;

private:
  QWidget* parent_ = nullptr;
};

} // namespace vandrel
