/*
 * Numbers the controls by their place in the window description, so adding or reordering controls
 * shifts the ids after them. Both lookups share one walk and therefore agree: with three frame
 * controls, those get 1000 to 1002 and the first page starts at 1003.
 */
#include "win32ui/ControlIds.h"

namespace vandrel::win32ui {
namespace {

constexpr int FirstId = 1000;

// Frame controls first, then each page's in the page control's order.
template <class Visit> const window::Control* Walk(Visit&& visit) {
  int id = FirstId;
  for (const window::Control& control : window::FrameControls())
    if (visit(control, id++)) return &control;
  for (const window::Page& page : window::Pages())
    for (const window::Control& control : page.controls)
      if (visit(control, id++)) return &control;
  return nullptr;
}

} // namespace

int ControlId(std::string_view name) {
  int found = 0;
  Walk([&](const window::Control& control, int id) {
    if (name != control.name) return false;
    found = id;
    return true;
  });
  return found;
}

const window::Control* ControlById(int wanted) {
  return Walk([wanted](const window::Control&, int id) { return id == wanted; });
}

} // namespace vandrel::win32ui
