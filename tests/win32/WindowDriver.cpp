/*
 * Drives another program's windows from outside: it starts the process, finds its windows and
 * controls, reads their texts and gives them input. Questions are sent with a time limit and
 * answered at once, while clicks and keys are only posted, so a caller has to wait with WaitFor
 * until their effect shows. Windows are found by process and class through EnumWindows, controls
 * by their id below a parent. The process object owns its program and ends it when destroyed.
 */
#include "WindowDriver.h"

#include <thread>

namespace vandrel::test {
namespace {

constexpr UINT SendTimeoutMs = 5000;

// If the window hangs, is gone or does not answer in time, result keeps its 0, which callers then
// see as an empty text or an empty list instead of blocking the test.
LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

struct Search {
  DWORD pid;
  const char* windowClass;
  std::vector<HWND> found;
};

// Called once for each top-level window, with the Search passed through LPARAM. Hidden windows are
// left out, so a window counts as found only once it is on screen. TRUE keeps the enumeration
// going to the end.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner == search->pid && IsWindowVisible(window) && std::string(name) == search->windowClass)
    search->found.push_back(window);
  return TRUE;
}

} // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition comes before the deadline, so it is tried at least once even with a limit of
    // 0. A slow condition can run past the limit, since it is not interrupted.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

ProgramProcess::ProgramProcess(const std::string& program, const std::string& workingFolder) {
  // Quoted because the path may contain spaces, and kept in a string because CreateProcessA wants
  // a writable command line.
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.c_str(), &startup, &process_))
    process_ = {};
}

ProgramProcess::~ProgramProcess() {
  if (!process_.hProcess) return;
  // A wait of 0 only asks whether the program has already ended. If not, it is terminated and
  // given up to 5 seconds to be gone before the handles are closed.
  if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

std::vector<HWND> ProgramProcess::windows(const char* windowClass) const {
  Search search{process_.dwProcessId, windowClass, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ProgramProcess::findWindow(const char* windowClass) const {
  const auto found = windows(windowClass);
  return found.empty() ? nullptr : found.front();
}

bool ProgramProcess::waitForExit(DWORD timeoutMs, DWORD& exitCode) {
  // On a program that never started or has not ended in time, exitCode is left untouched.
  if (!process_.hProcess || WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
    return false;
  GetExitCodeProcess(process_.hProcess, &exitCode);
  return true;
}

std::string Text(HWND window) {
  const auto length = SendTo(window, WM_GETTEXTLENGTH, 0, 0);
  // One more character than the length, as WM_GETTEXT also writes a terminating zero. The text is
  // then cut to what was really copied, because it can change between the two messages.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied = SendTo(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                             reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

void SetEditText(HWND edit, const std::string& text) {
  // Select everything and replace it, as typing over a selection does: the edit notifies its
  // owner of the change.
  SendTo(edit, EM_SETSEL, 0, -1);
  SendTo(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void ClickAt(HWND window, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  // Posted, so the caller goes on even if the click opens a modal box. On release wParam is 0, as
  // the button is no longer held.
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(window, WM_LBUTTONUP, 0, at);
}

void Click(HWND window) {
  RECT area;
  GetClientRect(window, &area);
  // A client area starts at 0, 0, so right and bottom are its size: 80 by 24 is clicked at 40, 12.
  ClickAt(window, area.right / 2, area.bottom / 2);
}

void Type(HWND window, const std::string& text) {
  // The cast to unsigned char keeps characters above 127 from being sign-extended into a wrong
  // wParam.
  for (char c : text)
    PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

std::vector<std::string> ListLines(HWND list) {
  // The wide form: Wine carries LB_GETTEXT between processes only as wide text.
  std::vector<std::string> lines;
  const auto count = SendTo(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0, SMTO_ABORTIFHUNG,
                        SendTimeoutMs, &length);
    std::wstring line(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(line.data()), SMTO_ABORTIFHUNG, SendTimeoutMs,
                        &copied);
    line.resize(copied);
    // The first call only measures the bytes needed in the ANSI code page, which can differ from
    // the number of wide characters; the second one converts.
    const int size = WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), narrow.data(), size,
                        nullptr, nullptr);
    lines.push_back(narrow);
  }
  return lines;
}

void ClickListRow(HWND list, int row) {
  // Scrolled to the top, row 0 starts at y = 0, so row 3 at a height of 16 is clicked at 3 * 16 +
  // 8 = 56. The row must be within the visible part of the list.
  SendTo(list, LB_SETTOPINDEX, 0, 0);
  const auto height = static_cast<int>(SendTo(list, LB_GETITEMHEIGHT, 0, 0));
  ClickAt(list, 8, row * height + height / 2);
}

namespace {
struct ChildSearch {
  int id;
  HWND found = nullptr;
};
// FALSE stops the enumeration at the first match, so with a repeated id the first one found wins.
BOOL CALLBACK FindChild(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  if (GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}
} // namespace

HWND FindControl(HWND parent, int id) {
  ChildSearch search{id};
  // EnumChildWindows also visits children of children, so controls inside panels are found;
  // DirectChildren below stays on one level.
  EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> DirectChildren(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

std::string BoxText(HWND box) {
  std::string text;
  for (HWND child : DirectChildren(box)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) != "Static") continue;
    const std::string part = Text(child);
    // Static controls without text add nothing, not even an empty line.
    if (part.empty()) continue;
    if (!text.empty()) text += "\n";
    text += part;
  }
  return text;
}

void PressBoxButton(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  // Sends the box the notice a pressed button would give its parent, posted so that closing the
  // box cannot block the caller.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

std::vector<std::uint8_t> ScreenPixels(HWND window, int& width, int& height) {
  RECT place;
  GetWindowRect(window, &place);
  width = place.right - place.left;
  height = place.bottom - place.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Copies from the screen, so anything covering the window ends up in the picture.
  BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
  // GDI may hold drawing calls back; the flush makes sure the copy is finished before bits is read
  // directly.
  GdiFlush();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  const auto* bgra = static_cast<const std::uint8_t*>(bits);
  // Rows of 32-bit pixels have no padding, so one index runs through the whole picture. Blue comes
  // first in the source: pixel 2 starts at byte 8, and its red at byte 10 goes to rgb[6].
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[3 * i] = bgra[4 * i + 2];
    rgb[3 * i + 1] = bgra[4 * i + 1];
    rgb[3 * i + 2] = bgra[4 * i];
  }
  // The bitmap has to be out of the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return rgb;
}

} // namespace vandrel::test
