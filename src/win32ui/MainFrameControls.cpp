// The main window's controls: made from the window description, bound to their Bot values,
// and the messages they send.
#include "win32ui/ControlIds.h"
#include "win32ui/FlatButton.h"
#include "win32ui/FollowBottom.h"
#include "win32ui/LineGutter.h"
#include "win32ui/MainFrame.h"
#include "win32ui/PlaceTips.h"
#include "win32ui/Style.h"
#include "win32ui/WinText.h"

#include <commctrl.h>

namespace vandrel::win32ui {
namespace {

using window::Control;
using window::Kind;

// A drop-down's place is its closed height; the open list adds this much.
constexpr int DropDownListHeight = 160;

HMENU IdMenu(int id) {
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

} // namespace

void MainFrame::createControls(std::span<const Control> controls, HWND parent) {
  std::vector<HWND> groups;
  for (const Control& control : controls) {
    const int id = ControlId(control.name);
    HWND handle = createControl(control, parent, id);
    controls_[id] = handle;
    if (control.kind == Kind::GroupBox) groups.push_back(handle);
    bind(control, handle);
  }
  // A group box lies under the controls inside it, so it never paints over them.
  for (HWND group : groups)
    SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND MainFrame::createControl(const Control& control, HWND parent, int id) {
  const char* windowClass = "STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD extended = 0;
  int height = control.place.height;
  HFONT font = Fonts::get().window;
  switch (control.kind) {
  case Kind::Label:
    if (Has(control, window::HeaderFont)) {
      style |= SS_OWNERDRAW;
      font = Fonts::get().header;
    } else if (Has(control, window::Selectable)) {
      // Selectable text: a read-only edit without a border.
      windowClass = "EDIT";
      style |= ES_MULTILINE | ES_READONLY;
    } else if (Has(control, window::WordWrap) || Has(control, window::AlignTop)) {
      style |= SS_LEFT | SS_NOPREFIX;
    } else {
      style |= SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX;
    }
    break;
  case Kind::Button:
    windowClass = "BUTTON";
    style |= WS_TABSTOP | (Has(control, window::Flat) ? BS_OWNERDRAW : BS_PUSHBUTTON);
    break;
  case Kind::CheckBox:
    windowClass = "BUTTON";
    style |= WS_TABSTOP | BS_AUTOCHECKBOX;
    break;
  case Kind::Edit:
    windowClass = "EDIT";
    style |= WS_TABSTOP | ES_AUTOHSCROLL;
    extended = WS_EX_CLIENTEDGE;
    break;
  case Kind::List:
    windowClass = "LISTBOX";
    style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (control.warningMark) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    extended = WS_EX_CLIENTEDGE;
    break;
  case Kind::ComboBox:
    windowClass = "COMBOBOX";
    style |= WS_TABSTOP | WS_VSCROLL |
             (Has(control, window::EditableText) ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    height += DropDownListHeight;
    break;
  case Kind::Memo:
    windowClass = "EDIT";
    style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
             ES_WANTRETURN | ES_NOHIDESEL;
    if (Has(control, window::ReadOnly)) style |= ES_READONLY;
    if (Has(control, window::FixedPitch)) font = Fonts::get().editor;
    extended = WS_EX_CLIENTEDGE;
    break;
  case Kind::TrackBar:
    windowClass = TRACKBAR_CLASSA;
    style |= WS_TABSTOP | TBS_HORZ | TBS_BOTTOM |
             (Has(control, window::Ticks) ? TBS_AUTOTICKS : TBS_NOTICKS);
    break;
  case Kind::GroupBox:
    windowClass = "BUTTON";
    style |= BS_GROUPBOX;
    break;
  case Kind::Panel:
    windowClass = PageClass;
    style |= WS_CLIPCHILDREN;
    break;
  }
  HWND handle = CreateWindowExA(extended, windowClass, control.text, style, control.place.x,
                                control.place.y, control.place.width, height, parent, IdMenu(id),
                                GetModuleHandleA(nullptr), this);
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (Has(control, window::Flat)) EnableHoverTracking(handle);
  if (control.kind == Kind::List && control.warningMark)
    SendMessageA(handle, LB_SETITEMHEIGHT, 0, ListRowHeight(handle));
  if (Has(control, window::PlaceTips)) AttachPlaceTips(handle);
  if (Has(control, window::LineNumbers)) AttachLineGutter(handle, font);
  if (Has(control, window::CapturesKeys))
    SetWindowSubclass(handle, KeyCaptureProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
  if (control.kind == Kind::ComboBox)
    for (const char* item : control.items)
      SendMessageA(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  if (control.kind == Kind::TrackBar) {
    SendMessageA(handle, TBM_SETRANGE, FALSE, MAKELPARAM(control.minimum, control.maximum));
    SendMessageA(handle, TBM_SETPAGESIZE, 0, 1);
  }
  return handle;
}

void MainFrame::bind(const Control& control, HWND handle) {
  Controls& values = bot_.controls;
  if (control.check) {
    Switch& value = values.*control.check;
    SendMessageA(handle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    value.changed = [handle](const bool& on) {
      SendMessageA(handle, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    };
  }
  if (control.value) {
    TextField& value = values.*control.value;
    SetWindowTextA(handle, WithCrLf(value).c_str());
    value.changed = [handle](const std::string& text) {
      // An edit writes its own changes back; set it only when the text really differs.
      const std::string shown = WithCrLf(text);
      if (TextOf(handle) != shown) SetWindowTextA(handle, shown.c_str());
      InvalidateRect(handle, nullptr, FALSE); // owner-drawn captions
    };
  }
  if (control.number && control.kind == Kind::TrackBar) {
    Number& value = values.*control.number;
    auto show = [handle](int number) { SendMessageA(handle, TBM_SETPOS, TRUE, number); };
    show(value);
    value.changed = show;
  } else if (control.number) {
    Number& value = values.*control.number;
    const bool editable = Has(control, window::EditableText);
    auto show = [handle, editable](int number) {
      // A typed text that already names the item stays as typed.
      const std::string shown = TextOf(handle);
      if (editable && SendMessageA(handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(shown.c_str())) == number)
        return;
      SendMessageA(handle, CB_SETCURSEL, static_cast<WPARAM>(number), 0);
    };
    SendMessageA(handle, CB_SETCURSEL, static_cast<WPARAM>(value.get()), 0);
    // No item chosen: the box shows its design text.
    if (editable && value < 0) SetWindowTextA(handle, control.text);
    value.changed = show;
  }
  if (control.lines) bindList(bot_.*control.lines, handle, Has(control, window::FollowsNewLines));
  if (control.botText) {
    TextField& text = bot_.*control.botText;
    memo1_ = handle;
    SendMessageA(handle, EM_SETLIMITTEXT, 0, 0);
    auto show = [this, handle](const std::string& script) {
      const std::string shown = WithCrLf(script);
      if (TextOf(handle) == shown) return;
      loadingScript_ = true;
      SetWindowTextA(handle, shown.c_str());
      loadingScript_ = false;
    };
    show(text);
    text.changed = show;
  }
  if (control.windowText == window::WindowText::DebugLog) log_.attach(handle, control.text);
  if (control.windowText == window::WindowText::News) {
    news_memo_ = handle;
    SendMessageA(handle, EM_SETLIMITTEXT, 0, 0);
  }
}

void MainFrame::bindList(LineList& list, HWND handle, bool followsNewLines) {
  auto showSelection = [handle](int row) {
    SendMessageA(handle, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  };
  auto showLines = [handle, &list, showSelection, followsNewLines] {
    // Refilling scrolls to the top: the newest line comes back into view, or the old place.
    const bool following = followsNewLines && ShowsLastLine(handle);
    const auto top = SendMessageA(handle, LB_GETTOPINDEX, 0, 0);
    SendMessageA(handle, WM_SETREDRAW, FALSE, 0);
    SendMessageA(handle, LB_RESETCONTENT, 0, 0);
    for (const auto& line : list.lines())
      SendMessageA(handle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    showSelection(list.selected());
    if (following)
      ScrollToLastLine(handle);
    else if (followsNewLines)
      SendMessageA(handle, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageA(handle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(handle, nullptr, TRUE);
  };
  showLines();
  list.changed = showLines;
  list.selectionChanged = showSelection;
}

LRESULT CALLBACK MainFrame::KeyCaptureProcedure(HWND edit, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainFrame*>(data);
  const Control* control = ControlById(GetDlgCtrlID(edit));
  switch (message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYUP: {
    // The field shows the code of the key pressed in it, not the character it types.
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto handler = down ? control->onKeyDown : control->onKeyUp;
    const auto key = static_cast<std::uint8_t>(wParam & 0xFF);
    if (handler) self->errors_.guard([self, handler, key] { handler(self->features_, key); });
    return 0;
  }
  case WM_CHAR:
  case WM_SYSCHAR:
    return 0;
  case WM_NCDESTROY:
    RemoveWindowSubclass(edit, KeyCaptureProcedure, 0);
    break;
  default:
    break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

bool MainFrame::controlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const window::FrameStyle& style = window::Frame();
  switch (message) {
  case WM_COMMAND:
    if (lParam != 0) {
      command(LOWORD(wParam), HIWORD(wParam));
      result = 0;
      return true;
    }
    return false;
  case WM_NOTIFY:
    if (AnswerPlaceTip(lParam)) {
      result = 0;
      return true;
    }
    return false;
  case WM_HSCROLL:
    if (lParam != 0) {
      trackBarMoved(reinterpret_cast<HWND>(lParam));
      result = 0;
      return true;
    }
    return false;
  case WM_DRAWITEM: {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const Control* control = ControlById(static_cast<int>(item.CtlID));
    if (!control) return false;
    if (item.CtlType == ODT_LISTBOX) {
      DrawListRow(item, control->warningMark);
    } else if (item.CtlType == ODT_BUTTON) {
      const COLORREF background =
          ToColorRef(Has(*control, window::CloseColour) ? style.close : style.frame);
      DrawFlatButton(item, background, ToColorRef(style.hover), ToColorRef(style.pressed));
    } else {
      // The header label: its text on its own background, a little in from the left.
      FillRect(item.hDC, &item.rcItem, Brushes::get().header);
      RECT text = item.rcItem;
      text.left += 8;
      SetBkMode(item.hDC, TRANSPARENT);
      SetTextColor(item.hDC, ToColorRef(style.headerText));
      HGDIOBJ old = SelectObject(item.hDC, Fonts::get().header);
      DrawTextA(item.hDC, control->text, -1, &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(item.hDC, old);
    }
    result = TRUE;
    return true;
  }
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLORBTN: {
    // Labels, check boxes, group boxes and read-only memos on the white pages.
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, ToColorRef(style.panel));
    SetTextColor(dc, RGB(0, 0, 0));
    result = reinterpret_cast<LRESULT>(Brushes::get().panel);
    return true;
  }
  default:
    return false;
  }
}

void MainFrame::command(int id, int code) {
  const Control* control = ControlById(id);
  if (!control) return;
  HWND handle = controls_.at(id);
  switch (control->kind) {
  case Kind::Button:
    if (code == BN_CLICKED) errors_.guard([&] { act(*control); });
    break;
  case Kind::CheckBox:
    if (code == BN_CLICKED)
      errors_.guard([&] {
        bot_.controls.*control->check = SendMessageA(handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (control->onClick) control->onClick(features_);
      });
    break;
  case Kind::Edit:
    if (code == EN_CHANGE && control->value)
      errors_.guard([&] { bot_.controls.*control->value = TextOf(handle); });
    break;
  case Kind::Memo:
    if (code == EN_CHANGE && control->botText && !loadingScript_)
      errors_.guard([&] { bot_.*control->botText = WithLineFeeds(TextOf(handle)); });
    break;
  case Kind::List:
    if (code == LBN_SELCHANGE && control->lines)
      errors_.guard([&] {
        const auto row = SendMessageA(handle, LB_GETCURSEL, 0, 0);
        (bot_.*control->lines).select(row == LB_ERR ? -1 : static_cast<int>(row));
      });
    break;
  case Kind::ComboBox:
    if (code == CBN_SELCHANGE && control->number)
      errors_.guard([&] {
        bot_.controls.*control->number = static_cast<int>(SendMessageA(handle, CB_GETCURSEL, 0, 0));
      });
    // Typed into: the item is the one whose text the box shows (letter case aside), none while
    // it shows any other text.
    if (code == CBN_EDITCHANGE && control->number)
      errors_.guard([&] {
        const std::string shown = TextOf(handle);
        bot_.controls.*control->number =
            static_cast<int>(SendMessageA(handle, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(shown.c_str())));
      });
    break;
  default:
    break;
  }
}

void MainFrame::trackBarMoved(HWND handle) {
  const Control* control = ControlById(GetDlgCtrlID(handle));
  if (!control || !control->number) return;
  errors_.guard([&] {
    Number& number = bot_.controls.*control->number;
    const auto position = static_cast<int>(SendMessageA(handle, TBM_GETPOS, 0, 0));
    if (position == number.get()) return; // the thumb's end-of-drag notice, or no move
    number = position;
    if (control->onChange) control->onChange(features_);
  });
}

} // namespace vandrel::win32ui
