#pragma once
// TForm1 as a native Win32 window: the borderless frame, the left column and the six pages,
// every control made from the window description and bound to its Bot value or handler. It
// owns the Bot, the feature handlers, the client chooser and the thirteen task timers.
#include "bot/Bot.h"
#include "scripter/ScriptRunner.h"
#include "win32ui/Boxes.h"
#include "win32ui/ChooserWindow.h"
#include "win32ui/DebugLogEdit.h"
#include "win32ui/NewsRequest.h"
#include "win32ui/TaskTimerDriver.h"
#include "window/Features.h"
#include "window/WindowDescription.h"

#include <windows.h>

#include <map>
#include <memory>
#include <span>
#include <string>

namespace vandrel::win32ui {

class MainFrame : private UiHooks, private ScriptCaret {
public:
  explicit MainFrame(Platform& platform);
  ~MainFrame() override;
  MainFrame(const MainFrame&) = delete;
  MainFrame& operator=(const MainFrame&) = delete;

  // Shows the window and runs the message loop until the window is gone.
  int run();

private:
  static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK KeyCaptureProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR data);

  void processPendingEvents() override;
  void bringOwnWindowToFront() override;
  void moveCaretTo(std::uint32_t characterPosition) override;

  void createFrame();
  void createControls(std::span<const window::Control> controls, HWND parent);
  HWND createControl(const window::Control& control, HWND parent, int id);
  void bind(const window::Control& control, HWND handle);
  void bindList(LineList& list, HWND handle, bool followsNewLines);
  void startTimers();
  void windowTick(window::WindowTick tick);

  LRESULT frameMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Messages a page or the frame gets from its controls; true when handled.
  bool controlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void command(int id, int code);
  void trackBarMoved(HWND handle);
  void act(const window::Control& control);
  void showPage(std::string_view name);

  void BCButton2Click();
  void GroupBox1MouseDown(int x, int y);
  void GroupBox1MouseMove(int x, int y);
  void GroupBox1MouseUp();
  void newsletterTimer();
  void showNews(const std::string& body);
  void whitelTimer();
  std::string RandomWindowTitle();

  Platform& platform_;
  HWND window_ = nullptr;
  // The application's title: the caption of the boxes; the randomiser changes it.
  std::string title_ = "Vandrel 2";
  Win32Dialogs dialogs_;
  Win32ErrorBoxes errors_;
  DebugLogEdit log_;
  Bot bot_;
  Features features_;
  ScriptRunner runner_;
  ChooserWindow chooser_;
  NewsRequest news_;
  std::unique_ptr<TaskTimerDriver> timers_;

  std::map<int, HWND> controls_;
  std::map<std::string, HWND, std::less<>> pages_;
  HWND memo1_ = nullptr;
  HWND news_memo_ = nullptr;
  bool loadingScript_ = false;

  bool DragActive = false;
  int DragStartX = 0;
  int DragStartY = 0;
};

} // namespace vandrel::win32ui
