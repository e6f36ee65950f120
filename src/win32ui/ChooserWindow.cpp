/*
 * Runs the window in which the user picks a client from a list box. create() must come first, as
 * it makes the window and the controls that the other methods send messages to; it leaves the list
 * empty until FillList() is called. The window procedure finds its object through the window's
 * user data and turns a selection into listClientsClick() and the refresh button into FillList().
 * Both run inside the error boxes' guard, so that no exception travels out through the system's
 * message dispatch.
 */
#include "win32ui/ChooserWindow.h"

#include "bot/Bot.h"
#include "win32ui/Boxes.h"
#include "win32ui/ControlIds.h"
#include "win32ui/Style.h"
#include "win32ui/WinText.h"
#include "window/WindowTexts.h"

namespace vandrel::win32ui {
namespace {

// Size of the client area, not of the whole window; the lowest control ends at 296 of the 300.
constexpr int Width = 360;
constexpr int Height = 300;

HWND Child(HWND parent, const char* windowClass, const char* text, DWORD style, int id, int x,
           int y, int width, int height) {
  HWND control = CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                 height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  // A new control starts with the system font, so the window's font has to be sent to it.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts::get().window), FALSE);
  return control;
}

} // namespace

void ChooserWindow::create(HWND owner) {
  RegisterWindowClass(ChooserWindowClass, Procedure, GetSysColorBrush(COLOR_BTNFACE));

  RECT frame{0, 0, Width, Height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  // Grows the rectangle by the border and caption. Its left and top become negative, which is why
  // the size is taken as right minus left and bottom minus top.
  AdjustWindowRect(&frame, style, FALSE);
  window_ =
      CreateWindowExA(WS_EX_TOOLWINDOW, ChooserWindowClass, texts::ChooserCaption, style,
                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, owner, nullptr, GetModuleHandleA(nullptr), this);
  // LBS_NOTIFY is what makes the list report selection changes; LBS_NOINTEGRALHEIGHT keeps the
  // height at exactly 170 instead of rounding it to whole rows.
  list_ = Child(window_, "LISTBOX", "",
                WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP,
                ListClientsId, 8, 8, Width - 16, 170);
  Child(window_, "BUTTON", texts::ChooserRefresh, BS_PUSHBUTTON | WS_TABSTOP, RefreshId, 8, 184,
        Width - 16, 26);
  Child(window_, "STATIC",
        "Can't find your client?\r\nMake sure are you using good version or\r\nanti-virus "
        "software don't block Vandrel",
        SS_LEFT, ChooserLabelId, 8, 216, Width - 16, 42);
  accessProblem_ = Child(window_, "STATIC", "", SS_LEFT, AccessProblemId, 8, 260, Width - 16, 36);
  ShowWindow(accessProblem_, SW_HIDE);
}

void ChooserWindow::show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

void ChooserWindow::FillList() {
  // Clearing the list also drops the selection, but sends no LBN_SELCHANGE, so a refresh never
  // chooses a client by itself.
  SendMessageA(list_, LB_RESETCONTENT, 0, 0);
  for (const auto& line : bot_.link.ClientListLines())
    SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));

  // Without access to other processes' memory every read gives 0; say so where the user
  // picks the client, rather than showing an empty status.
  const std::string problem = bot_.platform.privilege.memoryAccessProblem();
  const std::string text = texts::MemoryProblem + problem;
  SetWindowTextA(accessProblem_, text.c_str());
  ShowWindow(accessProblem_, problem.empty() ? SW_HIDE : SW_SHOW);
}

void ChooserWindow::listClientsClick() {
  const auto row = SendMessageA(list_, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return;
  const auto length = SendMessageA(list_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  // LB_GETTEXT also writes a terminating zero: a line of 12 characters needs 13 bytes, and the
  // resize below cuts the string back to 12.
  std::string line(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(line.data()));
  line.resize(static_cast<std::size_t>(length));
  // The window stays open when the line is not accepted, so the user can pick another or refresh.
  if (bot_.link.ChooseClientLine(line)) ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK ChooserWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the pointer given to CreateWindowExA. Messages that come before it find a
  // null self, so only the cases that use self may rely on it.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ChooserWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
  case WM_COMMAND:
    if (LOWORD(wParam) == ListClientsId && HIWORD(wParam) == LBN_SELCHANGE) {
      self->errors_.guard([self] { self->listClientsClick(); });
      return 0;
    }
    if (LOWORD(wParam) == RefreshId && HIWORD(wParam) == BN_CLICKED) {
      self->errors_.guard([self] { self->FillList(); });
      return 0;
    }
    break;
  case WM_CTLCOLORSTATIC:
    if (reinterpret_cast<HWND>(lParam) == self->accessProblem_) {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0xB0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // The returned brush fills the control behind the text and must match the background colour
      // set above. It belongs to the system and is not deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    break;
  case WM_CLOSE:
    // The default handling would destroy the window and leave window_ and list_ stale.
    ShowWindow(window, SW_HIDE); // the chooser lives for the whole run
    return 0;
  default:
    break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace vandrel::win32ui
