#include "win32ui/MainFrame.h"

#include "profiles/TextFile.h"
#include "win32ui/ControlIds.h"
#include "win32ui/Style.h"
#include "win32ui/WinText.h"
#include "window/WebAddresses.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace vandrel::win32ui {
namespace {

using window::Control;
using window::Kind;

constexpr int NewsTimeoutMs = 30000;
constexpr UINT_PTR NewsTimeoutTimer = 50;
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

void MainFrame::startTimers() {
  timers_ = std::make_unique<TaskTimerDriver>(window_, errors_);
  for (const window::Timer& entry : window::Timers()) {
    timers_->add(
        bot_.timers.*entry.state,
        window::TickOf(entry, features_, [this](window::WindowTick work) { windowTick(work); }),
        entry.guardsReentry);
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
