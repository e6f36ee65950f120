#pragma once
// The Scripter page: "Enabled", the execution delay, "Randomize Execution", the code editor
// memo1 and "Script Library"; it also carries the Scripter timer's tick.
#include <QWidget>

namespace vandrel {
class Bot;

class ScripterPage : public QWidget {
  Q_OBJECT
public:
  ScripterPage(Bot& bot, QWidget* parent = nullptr);
  ~ScripterPage() override;
  // The Scripter timer's handler.
  void ScripterTimer();

private:
  struct Impl;
  Impl* impl_;
};

} // namespace vandrel
