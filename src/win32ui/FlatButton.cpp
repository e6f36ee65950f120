/*
 * Paints owner-drawn buttons and keeps their hover state as a window property. The subclass sets
 * and removes the property and asks for a repaint; DrawFlatButton reads it when the owner passes
 * on the draw request. A button without EnableHoverTracking still draws, but never in the hover
 * colour.
 */
#include "win32ui/FlatButton.h"

#include "win32ui/Style.h"

#include <commctrl.h>

#include <string>

namespace vandrel::win32ui {
namespace {

constexpr const char* HoverProperty = "VandrelHover";

// Averages each channel, rounding down: 32 and 255 give 143.
COLORREF Blend(COLORREF colour, COLORREF towards) {
  return RGB((GetRValue(colour) + GetRValue(towards)) / 2,
             (GetGValue(colour) + GetGValue(towards)) / 2,
             (GetBValue(colour) + GetBValue(towards)) / 2);
}

LRESULT CALLBACK HoverProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  // The property also keeps this to once per visit: a leave request is used up by the
  // WM_MOUSELEAVE it brings, so it is made again at the next entry.
  if (message == WM_MOUSEMOVE && !GetPropA(button, HoverProperty)) {
    SetPropA(button, HoverProperty, reinterpret_cast<HANDLE>(1));
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
    TrackMouseEvent(&track);
    InvalidateRect(button, nullptr, FALSE);
  } else if (message == WM_MOUSELEAVE) {
    RemovePropA(button, HoverProperty);
    InvalidateRect(button, nullptr, FALSE);
  } else if (message == WM_NCDESTROY) {
    // A window's properties must be removed before the window is gone.
    RemovePropA(button, HoverProperty);
    RemoveWindowSubclass(button, HoverProcedure, 0);
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

} // namespace

void EnableHoverTracking(HWND button) {
  SetWindowSubclass(button, HoverProcedure, 0, 0);
}

void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF background, COLORREF hover,
                    COLORREF pressed) {
  COLORREF fill = background;
  // Pressed is tested first because the mouse is usually over a pressed button too.
  if (item.itemState & ODS_SELECTED)
    fill = pressed;
  else if (GetPropA(item.hwndItem, HoverProperty))
    fill = hover;
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  // A thin light border, as the flat buttons of the frame have.
  HBRUSH border = CreateSolidBrush(Blend(fill, ToColorRef(window::Frame().buttonText)));
  FrameRect(item.hDC, &item.rcItem, border);
  DeleteObject(border);

  char caption[256] = {};
  // Longer captions are cut to 255 characters.
  GetWindowTextA(item.hwndItem, caption, sizeof caption);
  RECT text = item.rcItem;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, ToColorRef(window::Frame().buttonText));
  HGDIOBJ old = SelectObject(item.hDC, Fonts::get().window);
  DrawTextA(item.hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old);
}

} // namespace vandrel::win32ui
