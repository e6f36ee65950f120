/*
 * Puts a narrow window with line numbers to the left of an edit control. The edit is subclassed:
 * after each message it is asked for its first visible line and line count, and a change in either
 * invalidates the gutter. The gutter's paint then asks the edit again and draws the numbers. Both
 * procedures share one Gutter, reached through the gutter window's user data.
 */
#include "win32ui/LineGutter.h"

#include "win32ui/WinText.h"

#include <commctrl.h>

#include <cstdio>

namespace vandrel::win32ui {
namespace {

constexpr const char* GutterClass = "VandrelLineGutter";

// Owned by the gutter window, which deletes it on WM_NCDESTROY. The font is only borrowed and must
// outlive the window.
struct Gutter {
  HWND edit;
  HFONT font;
  // No real answer is -1, so the first check always finds a change and repaints.
  int firstLine = -1;
  int lineCount = -1;
  bool checking = false; // the questions below pass through the edit's procedure too
};

LRESULT CALLBACK GutterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* gutter = reinterpret_cast<Gutter*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_PAINT && gutter) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, gutter->font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // The edit's formatting rectangle starts a pixel or so below its top.
    RECT format{};
    SendMessageA(gutter->edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int lines = static_cast<int>(SendMessageA(gutter->edit, EM_GETLINECOUNT, 0, 0));
    const int first = static_cast<int>(SendMessageA(gutter->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Lines count from 0 but are shown from 1: with first 40 and 42 lines, the gutter shows 41 and
    // 42. The step is the text height of the gutter's font, so that font must be the edit's for
    // the rows to line up.
    for (int line = first, y = format.top; line < lines && y < area.bottom;
         ++line, y += metrics.tmHeight) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", line + 1);
      RECT row{0, y, area.right - 4, y + metrics.tmHeight};
      DrawTextA(dc, number, -1, &row, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_NCDESTROY) delete gutter;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  // The edit handles the message first, so the questions below see its effect.
  const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
  auto* gutterWindow = reinterpret_cast<HWND>(data);
  auto* gutter = reinterpret_cast<Gutter*>(GetWindowLongPtrA(gutterWindow, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(edit, EditProcedure, 0);
  } else if (gutter && !gutter->checking) {
    // Any message may scroll or change the lines; repaint only when they did.
    gutter->checking = true;
    const int first = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    gutter->checking = false;
    if (first != gutter->firstLine || lines != gutter->lineCount) {
      gutter->firstLine = first;
      gutter->lineCount = lines;
      InvalidateRect(gutterWindow, nullptr, FALSE);
    }
  }
  return result;
}

} // namespace

// Call once the edit has its parent, place and size. The gutter takes the edit's left strip and
// the edit shrinks by the same width, keeping its right edge. Nothing here moves the gutter later,
// so code that moves or resizes the edit has to place the gutter as well.
void AttachLineGutter(HWND edit, HFONT font) {
  RegisterWindowClass(GutterClass, GutterProcedure, nullptr); // a second time does nothing
  HWND parent = GetParent(edit);
  RECT place;
  GetWindowRect(edit, &place);
  // Turns the screen rectangle into the parent's coordinates, which child windows are placed in;
  // the 2 covers both corners.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  const int height = place.bottom - place.top;
  HWND gutter = CreateWindowExA(0, GutterClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                place.left, place.top, GutterWidth, height, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  // Set only after creation, so the gutter's procedure has to cope with a null pointer until then.
  SetWindowLongPtrA(gutter, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Gutter{edit, font}));
  MoveWindow(edit, place.left + GutterWidth, place.top, place.right - place.left - GutterWidth,
             height, TRUE);
  SetWindowSubclass(edit, EditProcedure, 0, reinterpret_cast<DWORD_PTR>(gutter));
}

} // namespace vandrel::win32ui
