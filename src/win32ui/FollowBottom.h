#pragma once
// Lists and memos that keep their newest line in view, unless the user has scrolled up, and
// list lines drawn in the warning colours.
#include <windows.h>

#include <string>

namespace vandrel::win32ui {

// Whether the list box or edit shows its last line (true when it has no lines to scroll).
bool ShowsLastLine(HWND control);
void ScrollToLastLine(HWND control);

// Draws one row of an owner-drawn list box; rows containing the mark in the warning colours.
void DrawListRow(const DRAWITEMSTRUCT& item, const char* warningMark);
// The row height of an owner-drawn list box in its font.
int ListRowHeight(HWND list);

} // namespace vandrel::win32ui
