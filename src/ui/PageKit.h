#pragma once
// Small makers for the pages' controls: each gets its form name as object name, is bound to
// its Bot value, and runs its handler inside the error guard.
#include "core/Controls.h"
#include "core/LineList.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace vandrel {

class Bot;
class DebugLog;
class ErrorBoxes;
struct Features;

struct PageContext {
  Bot& bot;
  Features& features;
  ErrorBoxes& errors;
  DebugLog& log;
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, ErrorBoxes& errors,
                        std::function<void()> onClick);
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, Switch& value);
QLineEdit* MakeEdit(QWidget* parent, const char* name, TextField& value);
QListView* MakeList(QWidget* parent, const char* name, LineList& list, ErrorBoxes& errors);

QWidget* BuildInfoPage(PageContext& context, QWidget* parent);
QWidget* BuildCavebotPage(PageContext& context, QWidget* parent);
QWidget* BuildOtherPage(PageContext& context, QWidget* parent);
QWidget* BuildProtectorPage(PageContext& context, QWidget* parent);

} // namespace vandrel
