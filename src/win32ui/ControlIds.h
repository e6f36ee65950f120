#pragma once
// Every control of the window description gets one Win32 control id, the same in every run:
// the window finds its controls' handlers by it, and a test driver its controls.
#include "window/WindowDescription.h"

#include <string_view>

namespace vandrel::win32ui {

// 0 for a name the description does not have.
int ControlId(std::string_view name);
// Null for an id that is no control's.
const window::Control* ControlById(int id);

inline bool Has(const window::Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

// The window classes, for finding the windows from outside.
inline constexpr const char* MainWindowClass = "TForm1";
inline constexpr const char* ChooserWindowClass = "TForm2";
inline constexpr const char* PageClass = "VandrelPage"; // Panel1 and the pages

// The chooser's controls.
inline constexpr int ListClientsId = 10;
inline constexpr int RefreshId = 11;
inline constexpr int ChooserLabelId = 12;
inline constexpr int AccessProblemId = 13;

} // namespace vandrel::win32ui
