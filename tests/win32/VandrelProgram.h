#pragma once
// One running vandrel.exe, driven from outside through its windows as a user would: its
// controls by name, its question boxes, its combo boxes and its client chooser.
#include "WindowDriver.h"
#include "platform/win32/Win32PacketLibrary.h"
#include "win32ui/Boxes.h"
#include "win32ui/ControlIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vandrel::test {

// A fresh folder under the temporary folder, its name unique to this process and moment.
inline std::string TempFolder(const std::string& tag) {
  char base[MAX_PATH + 1] = {};
  GetTempPathA(sizeof base, base);
  std::string folder = std::string(base) + "vandrel-e2e-" + tag + "-" +
                       std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount64());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

class Vandrel {
public:
  explicit Vandrel(const std::string& workingFolder,
                   const std::string& program = Win32PacketLibrary::programFolder() +
                                                "\\vandrel.exe")
      : process_(program, workingFolder) {
    using namespace std::chrono_literals;
    if (process_.started())
      WaitFor([this] { return (window_ = process_.findWindow(win32ui::MainWindowClass)); }, 30s);
  }

  ProgramProcess& process() { return process_; }
  HWND window() const { return window_; }
  HWND control(const char* name) const { return FindControl(window_, win32ui::ControlId(name)); }
  void click(const char* name) const { Click(control(name)); }
  std::string text(const char* name) const { return Text(control(name)); }
  std::vector<std::string> lines(const char* name) const { return ListLines(control(name)); }
  bool ticked(const char* name) const {
    return SendMessageA(control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  HWND chooser() const { return process_.findWindow(win32ui::ChooserWindowClass); }
  // The one box on screen, once there is one.
  HWND box() {
    HWND found = nullptr;
    WaitFor([&] {
      const auto boxes = process_.windows("#32770");
      if (!boxes.empty()) found = boxes.front();
      return found != nullptr;
    });
    return found;
  }
  // Answers the question box that the click opened.
  void answer(const std::string& text) {
    HWND question = box();
    ASSERT_NE(question, nullptr) << "no question box";
    SetEditText(GetDlgItem(question, win32ui::BoxAnswerId), text);
    PressBoxButton(question, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
  }
  // Picks a combo box item the way the drop-down list does: select it, then notify.
  void choose(const char* name, int item) const {
    HWND combo = control(name);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(win32ui::ControlId(name), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  }
  // SELECT CLIENT, Refresh, and a click on the chooser's line for the client window (its
  // handle in hexadecimal and its title); the chooser closes once the client is chosen.
  void chooseClient(HWND client) {
    click("BCButton1");
    HWND chooserWindow = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (chooserWindow = chooser()) != nullptr; }));
    Click(GetDlgItem(chooserWindow, win32ui::RefreshId));
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "$%08X ",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(client)));
    const std::string expected = prefix + Text(client);
    HWND list = GetDlgItem(chooserWindow, win32ui::ListClientsId);
    int row = -1;
    ASSERT_TRUE(WaitFor([&] {
      const auto shown = ListLines(list);
      for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == expected) row = static_cast<int>(i);
      return row >= 0;
    })) << "the chooser does not list "
        << expected;
    ClickListRow(list, row);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(chooserWindow); }));
  }

private:
  ProgramProcess process_;
  HWND window_ = nullptr;
};

} // namespace vandrel::test
