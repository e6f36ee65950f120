/*
 * Helps lists and memos follow their newest line, and draws and measures the rows of owner-drawn
 * lists. Ask ShowsLastLine before adding a line and scroll afterwards: the new line extends the
 * range, so a later question could wrongly find the user scrolled up.
 */
#include "win32ui/FollowBottom.h"

#include "win32ui/Style.h"

namespace vandrel::win32ui {

bool ShowsLastLine(HWND control) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(control, SB_VERT, &info) || info.nPage == 0) return true;
  // nMax is the last position, counted from 0: with nMax 99 and a page of 20, position 80 gives
  // 100 and shows the end, 79 gives 99 and does not.
  return info.nPos + static_cast<int>(info.nPage) > info.nMax;
}

void ScrollToLastLine(HWND control) {
  SendMessageA(control, WM_VSCROLL, SB_BOTTOM, 0);
}

void DrawListRow(const DRAWITEMSTRUCT& item, const char* warningMark) {
  if (item.itemID == static_cast<UINT>(-1)) return; // an empty list's focus rectangle only
  const auto length = SendMessageA(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  std::string text(length == LB_ERR ? 0 : static_cast<std::size_t>(length), '\0');
  if (!text.empty())
    SendMessageA(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool warning = warningMark && text.find(warningMark) != std::string::npos;
  const window::FrameStyle& style = window::Frame();
  COLORREF background = GetSysColor(COLOR_WINDOW);
  COLORREF foreground = GetSysColor(COLOR_WINDOWTEXT);
  // Selection wins over the warning, so a selected warning row looks like any other selected row.
  if (selected) {
    background = GetSysColor(COLOR_HIGHLIGHT);
    foreground = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (warning) {
    background = ToColorRef(style.warningBackground);
    foreground = ToColorRef(style.warningText);
  }
  SetBkColor(item.hDC, background);
  SetTextColor(item.hDC, foreground);
  RECT place = item.rcItem;
  // Draws no text; ETO_OPAQUE fills the whole row with the background colour.
  ExtTextOutA(item.hDC, 0, 0, ETO_OPAQUE, &place, "", 0, nullptr);
  place.left += 2;
  DrawTextA(item.hDC, text.c_str(), static_cast<int>(text.size()), &place,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

int ListRowHeight(HWND list) {
  HDC dc = GetDC(list);
  // A fresh DC does not have the list's font, so it is selected before measuring.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return metrics.tmHeight + 1;
}

} // namespace vandrel::win32ui
