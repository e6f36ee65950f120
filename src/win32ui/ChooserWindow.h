#pragma once
// TForm2 "Clients": the running client windows; a click on a line chooses that client.
#include <windows.h>

namespace vandrel {
class Bot;
}

namespace vandrel::win32ui {

class Win32ErrorBoxes;

class ChooserWindow {
public:
  ChooserWindow(Bot& bot, Win32ErrorBoxes& errors) : bot_(bot), errors_(errors) {}
  // Made hidden, owned by the main window so it stays above it.
  void create(HWND owner);
  void show();
  // Fills listClients again from the windows open now.
  void FillList();
  void listClientsClick();

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  Bot& bot_;
  Win32ErrorBoxes& errors_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  HWND accessProblem_ = nullptr;
};

} // namespace vandrel::win32ui
