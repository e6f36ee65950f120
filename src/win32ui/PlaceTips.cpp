/*
 * Gives a list box a tooltip whose text depends on the row under the pointer. AttachPlaceTips
 * creates the tooltip, registers the whole list as one tool and subclasses the list. The subclass
 * sees the pointer reach another row and makes the tooltip ask for its text again. That request
 * goes to the list's parent, which must hand it to AnswerPlaceTip. Window properties on the list
 * hold the row last seen and mark the list as having such a tooltip.
 */
#include "win32ui/PlaceTips.h"

#include "bot/Activity.h"
#include "cavebot/WaypointList.h"

#include <commctrl.h>

#include <cstring>
#include <string>

namespace vandrel::win32ui {
namespace {

constexpr const char* RowProperty = "VandrelTipRow";
constexpr const char* TipProperty = "VandrelPlaceTip";

// The list row under the pointer, or -1.
int RowAt(HWND list, POINT inside) {
  const auto hit =
      static_cast<DWORD>(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(inside.x, inside.y)));
  // Outside the client area the high word is non-zero, while the low word still names the nearest
  // row.
  return HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
}

// A tooltip asks for its text once per tool: a new row under the pointer asks again.
LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR tip) {
  if (message == WM_MOUSEMOVE) {
    const int row =
        RowAt(list, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    // The property holds row + 1, so a property not yet set reads as -1: row 0 is stored as 1, no
    // row as 0.
    const auto shown = reinterpret_cast<INT_PTR>(GetPropA(list, RowProperty)) - 1;
    if (row != shown) {
      SetPropA(list, RowProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(row + 1)));
      SendMessageA(reinterpret_cast<HWND>(tip), TTM_UPDATE, 0, 0);
    }
  } else if (message == WM_NCDESTROY) {
    RemovePropA(list, RowProperty);
    RemovePropA(list, TipProperty);
    RemoveWindowSubclass(list, ListProcedure, 0);
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

} // namespace

void AttachPlaceTips(HWND list) {
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             GetParent(list), nullptr, GetModuleHandleA(nullptr), nullptr);
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(list);
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  tool.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  SetPropA(list, TipProperty, tip);
  SetWindowSubclass(list, ListProcedure, 0, reinterpret_cast<DWORD_PTR>(tip));
}

bool AnswerPlaceTip(LPARAM notice) {
  auto& info = *reinterpret_cast<NMTTDISPINFOA*>(notice);
  // The code is checked first, because uFlags exists only in this kind of notice.
  if (info.hdr.code != TTN_GETDISPINFOA || !(info.uFlags & TTF_IDISHWND)) return false;
  HWND list = reinterpret_cast<HWND>(info.hdr.idFrom);
  if (!GetPropA(list, TipProperty)) return false;
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(list, &at);
  const int row = RowAt(list, at);
  info.szText[0] = '\0';
  info.lpszText = info.szText;
  if (row < 0) return true;
  const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == LB_ERR) return true;
  std::string line(static_cast<std::size_t>(length), '\0');
  // LB_GETTEXT also writes a terminating null, which lands on the string's own terminator.
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(line.data()));
  if (const auto place = WaypointList::PositionEntryPlace(line)) {
    const std::string text = PlaceText(*place);
    // strncpy adds no null when the text fills the buffer, so the last byte is set by hand.
    std::strncpy(info.szText, text.c_str(), sizeof info.szText - 1);
    info.szText[sizeof info.szText - 1] = '\0';
  }
  return true;
}

} // namespace vandrel::win32ui
