#pragma once
// The Scripter page: "Enabled", the execution delay, "Randomize Execution", the code editor
// memo1 and "Script Library", built from the window's description; it also carries the Scripter
// timer's tick.
#include "window/WindowDescription.h"

#include <QWidget>

class QsciScintilla;

namespace vandrel {
class Bot;

class ScripterPage : public QWidget {
  Q_OBJECT
public:
  ScripterPage(Bot& bot, QWidget* parent = nullptr);
  ~ScripterPage() override;
  // The page this widget is.
  static const window::Page& Description();
  // The Scripter timer's handler.
  void ScripterTimer();

  QsciScintilla* editor() const;
  // The Pascal highlighter is attached but off, so the script shows without colours.
  bool highlighterEnabled() const;
  void setHighlighterEnabled(bool on);

signals:
  // "Script Library" was clicked. With nothing connected the page opens the built-in address.
  void Button23Clicked();

private:
  struct Impl;
  Impl* impl_;
};

} // namespace vandrel
