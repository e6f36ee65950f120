#pragma once
// The route list's tooltip: the place a position line stands for ("32006, 32004, 7").
#include <windows.h>

namespace vandrel::win32ui {

void AttachPlaceTips(HWND list);
// Fills the tooltip's text when the notice asks for it; true when it did.
bool AnswerPlaceTip(LPARAM notice);

} // namespace vandrel::win32ui
