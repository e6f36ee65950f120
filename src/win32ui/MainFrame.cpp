#include "win32ui/MainFrame.h"

#include "ui/TextFile.h"
#include "win32ui/ControlIds.h"
#include "win32ui/FlatButton.h"
#include "win32ui/LineGutter.h"
#include "win32ui/Style.h"
#include "win32ui/WebAddresses.h"
#include "win32ui/WinText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace vandrel::win32ui {
namespace {

using window::Control;
using window::Kind;

constexpr const char* PageClass = "VandrelPage";
constexpr int NewsTimeoutMs = 30000;
constexpr UINT_PTR NewsTimeoutTimer = 50;
// A drop-down's place is its closed height; the open list adds this much.
constexpr int DropDownListHeight = 160;

bool Has(const Control& control, unsigned flag) {
  return (control.flags & flag) != 0;
}

HMENU IdMenu(int id) {
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// The news text shows as UTF-8 where it is, else in the system's single-byte code page.
std::wstring NewsText(const std::string& body) {
  std::string joined;
  for (const auto& line : SplitLines(body)) {
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  const int size = static_cast<int>(joined.size());
  UINT codePage = CP_UTF8;
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, joined.data(), size, nullptr, 0);
  if (length == 0 && size > 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(CP_ACP, 0, joined.data(), size, nullptr, 0);
  }
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, joined.data(), size, text.data(), length);
  return text;
}

} // namespace

MainFrame::MainFrame(Platform& platform)
    : platform_(platform), dialogs_(window_, [this] { return title_; }),
      errors_(window_, [this] { return title_; }), bot_(platform, dialogs_, *this, log_),
      features_(bot_), runner_(bot_, *this), chooser_(bot_, errors_) {
  INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  createFrame();
  chooser_.create(window_);
  chooser_.FillList();
  startTimers();
}

MainFrame::~MainFrame() {
  timers_.reset();
  if (window_) DestroyWindow(window_);
}

void MainFrame::createFrame() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterWindowClass(MainWindowClass, FrameProcedure, Brushes::get().frame);
  RegisterWindowClass(PageClass, PageProcedure, Brushes::get().panel);

  const window::FrameStyle& style = window::Frame();
  // No border and no title bar; the system menu and minimise box let "_" and the task bar
  // minimise and restore it.
  window_ =
      CreateWindowExA(WS_EX_APPWINDOW, MainWindowClass, title_.c_str(),
                      WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
                      CW_USEDEFAULT, style.width, style.height, nullptr, nullptr, instance, this);
  createControls(window::FrameControls(), window_);

  // The pages lie in Panel1, each as large as the page area; only one is shown. A page erases
  // under its controls too: a group box paints only its frame, not what lies inside it.
  HWND panel = controls_.at(ControlId("Panel1"));
  const window::Control& panelControl = *window::FindControl("Panel1");
  for (const window::Page& page : window::Pages()) {
    HWND sheet = CreateWindowExA(
        WS_EX_CONTROLPARENT, PageClass, page.caption, WS_CHILD | WS_CLIPSIBLINGS,
        style.pageArea.x - panelControl.place.x, style.pageArea.y - panelControl.place.y,
        style.pageArea.width, style.pageArea.height, panel, nullptr, instance, this);
    pages_.emplace(page.name, sheet);
    createControls(page.controls, sheet);
  }
  showPage(window::StartPage().name);
}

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
  if (control.lines) bindList(bot_.*control.lines, handle);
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

void MainFrame::bindList(LineList& list, HWND handle) {
  auto showSelection = [handle](int row) {
    SendMessageA(handle, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  };
  auto showLines = [handle, &list, showSelection] {
    SendMessageA(handle, WM_SETREDRAW, FALSE, 0);
    SendMessageA(handle, LB_RESETCONTENT, 0, 0);
    for (const auto& line : list.lines())
      SendMessageA(handle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    showSelection(list.selected());
    SendMessageA(handle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(handle, nullptr, TRUE);
  };
  showLines();
  list.changed = showLines;
  list.selectionChanged = showSelection;
}

void MainFrame::startTimers() {
  timers_ = std::make_unique<TaskTimerDriver>(window_, errors_);
  for (const window::Timer& entry : window::Timers()) {
    std::function<void()> tick;
    if (entry.onTick)
      tick = [this, &entry] { entry.onTick(features_); };
    else
      tick = [this, &entry] { windowTick(entry.windowTick); };
    timers_->add(bot_.timers.*entry.state, std::move(tick), entry.guardsReentry);
  }
}

void MainFrame::windowTick(window::WindowTick tick) {
  switch (tick) {
  case window::WindowTick::None:
    break;
  case window::WindowTick::Script:
    runner_.ScripterTimer();
    break;
  case window::WindowTick::ScanAndRename:
    whitelTimer();
    break;
  case window::WindowTick::News:
    newsletterTimer();
    break;
  }
}

int MainFrame::run() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (errors_.dispatchDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

void MainFrame::processPendingEvents() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam)); // for the main loop to see
      return;
    }
    if (errors_.dispatchDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void MainFrame::bringOwnWindowToFront() {
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
  BringWindowToTop(window_);
}

void MainFrame::moveCaretTo(std::uint32_t characterPosition) {
  // The runner counts characters of the script with "\n" breaks; the edit shows "\r\n".
  const std::string& script = bot_.memo1.get();
  const std::size_t at = std::min<std::size_t>(characterPosition, script.size());
  const auto breaks = std::count(script.begin(), script.begin() + static_cast<long>(at), '\n');
  const auto position = static_cast<WPARAM>(at + static_cast<std::size_t>(breaks));
  SendMessageA(memo1_, EM_SETSEL, position, static_cast<LPARAM>(position));
  SendMessageA(memo1_, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK MainFrame::FrameProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (!self->window_) self->window_ = window; // messages sent during creation
  return self->frameMessage(message, wParam, lParam);
}

LRESULT CALLBACK MainFrame::PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainFrame*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (self && self->controlMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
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

LRESULT MainFrame::frameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (controlMessage(message, wParam, lParam, result)) return result;
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    SetCapture(window_);
    GroupBox1MouseDown(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return 0;
  case WM_MOUSEMOVE:
    GroupBox1MouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
    GroupBox1MouseUp();
    ReleaseCapture();
    return 0;
  case WM_CAPTURECHANGED:
    DragActive = false;
    return 0;
  case WM_TIMER:
    if (wParam == NewsTimeoutTimer) {
      std::string body;
      if (news_.finish(window_, nullptr, body)) showNews(body);
      return 0;
    }
    if (timers_ && timers_->tick(wParam)) return 0;
    break;
  case NewsRequest::DoneMessage: {
    std::string body;
    if (news_.finish(window_, reinterpret_cast<std::string*>(lParam), body)) showNews(body);
    return 0;
  }
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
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
    if (item.CtlType == ODT_BUTTON) {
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

void MainFrame::act(const Control& control) {
  if (control.onClick) control.onClick(features_);
  switch (control.action) {
  case window::WindowAction::None:
    break;
  case window::WindowAction::ChooseClient:
    chooser_.show();
    break;
  case window::WindowAction::Minimise:
    ShowWindow(window_, SW_MINIMIZE);
    break;
  case window::WindowAction::End:
    BCButton2Click();
    break;
  case window::WindowAction::ShowPage:
    showPage(control.page);
    break;
  case window::WindowAction::StopOrStartAll:
    bot_.StopOrStartAll();
    break;
  case window::WindowAction::OpenScriptLibrary:
    // Handed to the system's default browser; the result is not waited for.
    ShellExecuteA(nullptr, "open", ScriptLibraryAddress().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    break;
  case window::WindowAction::SaveDebugLog:
    log_.saveToFile();
    break;
  }
}

void MainFrame::showPage(std::string_view name) {
  // Show the new page before hiding the old, so the panel never flashes empty.
  const auto shown = pages_.find(name);
  if (shown == pages_.end()) return;
  ShowWindow(shown->second, SW_SHOW);
  for (const auto& [pageName, sheet] : pages_)
    if (sheet != shown->second) ShowWindow(sheet, SW_HIDE);
}

void MainFrame::BCButton2Click() {
  // At once, exit code 0: no question, nothing saved.
  std::fflush(nullptr);
  ExitProcess(0);
}

void MainFrame::GroupBox1MouseDown(int x, int y) {
  DragActive = true;
  DragStartX = x;
  DragStartY = y;
}

void MainFrame::GroupBox1MouseMove(int x, int y) {
  if (!DragActive) return;
  // The frame moves with the window, so the pointer keeps its place on the frame.
  RECT place;
  GetWindowRect(window_, &place);
  SetWindowPos(window_, nullptr, place.left - DragStartX + x, place.top - DragStartY + y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainFrame::GroupBox1MouseUp() {
  DragActive = false;
}

void MainFrame::newsletterTimer() {
  // Once per run, whatever the answer: no retry, no refresh.
  bot_.timers.newsletter.setEnabled(false);
  news_.start(window_, NewsAddress(), NewsTimeoutMs, NewsTimeoutTimer);
}

void MainFrame::showNews(const std::string& body) {
  SetWindowTextW(news_memo_, NewsText(body).c_str());
}

void MainFrame::whitelTimer() {
  errors_.guard([this] { features_.protector.whitelScan(); });
  const std::string word = RandomWindowTitle();
  // The application's title first, then the caption; both end equal to the word.
  title_ = word;
  SetWindowTextA(window_, word.c_str());
}

std::string MainFrame::RandomWindowTitle() {
  platform_.random.reseedFromClock();
  std::string word;
  for (int i = 0; i < 11; ++i)
    word += static_cast<char>('z' - platform_.random.uniform(24));
  return word;
}

} // namespace vandrel::win32ui
