#pragma once
// The frame's flat buttons: owner-drawn in one colour, another under the mouse and another
// while pressed, with the frame's button text colour.
#include <windows.h>

namespace vandrel::win32ui {

void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF background, COLORREF hover,
                    COLORREF pressed);
// Tracks the mouse over flat buttons so the hover colour follows it.
void EnableHoverTracking(HWND button);

} // namespace vandrel::win32ui
