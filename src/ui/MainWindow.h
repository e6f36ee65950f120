#pragma once
// TForm1: the borderless main window. It owns the Bot, every feature handler, the pages, the
// client chooser and the thirteen task timers.
#include "bot/Bot.h"
#include "ui/DebugLog.h"
#include "ui/QtDialogs.h"
#include "window/Features.h"
#include "window/WindowDescription.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace vandrel {

class ClientChooser;
class ErrorBoxes;
class ScripterPage;
class TaskTimerDriver;
struct PageContext;

struct MainWindowOptions {
  QString newsAddress;            // empty: the built-in setting
  QString scriptLibraryAddress;   // empty: the built-in setting
  UserDialogs* dialogs = nullptr; // null: real question and message boxes
};

class MainWindow : public QWidget, private UiHooks {
  Q_OBJECT
public:
  explicit MainWindow(Platform& platform, MainWindowOptions options = {});
  ~MainWindow() override;

  Bot& bot() { return bot_; }
  Features& features() { return features_; }
  ClientChooser* chooser() const { return chooser_; }
  ErrorBoxes& errors() { return *errors_; }
  DebugLog& debugLog() { return log_; }
  QStackedWidget* pages() const { return PageControl1_; }
  QTimer* timer(const QString& name) const;
  TaskTimerDriver* timerDriver(const QString& name) const;

  // How "X" ends the process; tests replace it.
  std::function<void(int)> endProcess;

  // Handlers of the frame.
  void BCButton1Click();
  void BCButton2Click();
  void BCButton7Click();
  void BCButton10Click();
  void Button23Click();
  void GroupBox1MouseDown(int x, int y);
  void GroupBox1MouseMove(int x, int y);
  void GroupBox1MouseUp();
  void newsletterTimer();
  void whitelTimer();
  // The caption randomiser's word: 11 letters from "c" to "z".
  std::string RandomWindowTitle();

private:
  void processPendingEvents() override;
  void bringOwnWindowToFront() override;

  void buildFrame();
  void buildPages();
  void showPage(const char* name);
  void act(const window::Control& control);
  void windowTick(window::WindowTick tick);
  void startTimers();
  void showNews(const QByteArray& body);

  Platform& platform_;
  MainWindowOptions options_;
  QtDialogs qtDialogs_;
  DebugLog log_;
  Bot bot_;
  Features features_;
  ErrorBoxes* errors_;
  std::unique_ptr<PageContext> pageContext_;
  ScripterPage* scripterPage_ = nullptr;
  ClientChooser* chooser_ = nullptr;
  QStackedWidget* PageControl1_ = nullptr;
  QPlainTextEdit* news_ = nullptr;
  std::map<QString, TaskTimerDriver*> timers_;

  bool DragActive = false;
  int DragStartX = 0;
  int DragStartY = 0;
};

} // namespace vandrel
