#pragma once
// Makes the window's Qt widgets from the toolkit-neutral description: each widget gets its form
// name as object name, its place, its Bot value, and runs its handler inside the error guard.
#include "window/WindowDescription.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <functional>
#include <span>

class QWidget;

namespace vandrel {

class Bot;
class ErrorBoxes;
struct Features;

struct PageContext {
  Bot& bot;
  Features* features = nullptr; // null where no control built has a feature handler
  ErrorBoxes* errors = nullptr; // null: handlers run unguarded
  // Runs a control's window action.
  std::function<void(const window::Control&)> act;
  // Makes a control the generic kinds do not cover (the code editor); null: the generic one.
  std::function<QWidget*(const window::Control&, QWidget* parent)> make;
};

QColor ToQt(window::Colour colour);
QFont ToQt(const window::Font& font);

// Makes one control on parent; origin is the parent's top left in the control's coordinates.
QWidget* MakeControl(PageContext& context, const window::Control& control, QWidget* parent,
                     QPoint origin = {});
// Makes the controls on one widget; a group box's controls go inside the box.
void BuildControls(PageContext& context, std::span<const window::Control> controls, QWidget* on);
// A page widget of the page area's size, named after the page, with its controls.
QWidget* BuildPage(PageContext& context, const window::Page& page, QWidget* parent);

} // namespace vandrel
