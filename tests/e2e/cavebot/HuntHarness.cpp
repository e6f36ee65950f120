/*
 * Drives the real main window through its widgets: finds them by object name, clicks them, answers
 * question boxes and picks a client in the chooser. The constructor returns only once the window
 * is exposed, so a test can click straight away. A helper throws when a widget or the effect it
 * waits for is missing, which stops the test at the step that failed.
 */
#include "HuntHarness.h"

#include "ui/ClientChooser.h"
#include "ui/ErrorBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace vandrel::e2e {

// Takes the full time whatever happens, which suits checks that something does not occur.
void RunFor(std::chrono::milliseconds time) {
  QTest::qWait(static_cast<int>(time.count()));
}

HuntHarness::HuntHarness() {
  MainWindowOptions options;
  // The news fetch must not leave this machine: a closed loopback port.
  options.newsAddress = QStringLiteral("http://127.0.0.1:9/news.txt");
  options.scriptLibraryAddress = QStringLiteral("http://127.0.0.1:9/");
  window_ = std::make_unique<MainWindow>(native_.platform(), options);
  // Replaced before the window is shown, so a handler that ends the process cannot take the test
  // program with it.
  window_->endProcess = [](int) {};
  // Connected before show(), so boxes raised during startup are collected too. The lambda holds
  // this, so the harness must stay at one address.
  QObject::connect(&window_->errors(), &ErrorBoxes::shown,
                   [this](const QString& message) { errorsShown_ << message; });
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_.get()))
    throw std::runtime_error("the main window did not appear");
}

HuntHarness::~HuntHarness() = default;

void HuntHarness::showPage(const char* frameButton) {
  clickButton(frameButton);
}

void HuntHarness::clickButton(const char* name) {
  auto* button = window_->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (!button) throw std::runtime_error(std::string("no button ") + name);
  QTest::mouseClick(button, Qt::LeftButton);
}

void HuntHarness::clickAndAnswer(const char* name, const QString& answer) {
  // The box runs its own event loop inside the click; answer it from there.
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    // Only the first box is answered. A second one opened by the same click would stay open and
    // keep clickButton from returning.
    if (!box || answered) return;
    answered = true;
    box->setTextValue(answer);
    box->accept();
  });
  // Must start before the click, which does not return while the box is open.
  poll.start(50);
  clickButton(name);
  poll.stop();
  if (!answered) throw std::runtime_error(std::string("no question box from ") + name);
}

void HuntHarness::tick(const char* checkBox) {
  auto* box = window_->findChild<QCheckBox*>(QString::fromLatin1(checkBox));
  if (!box) throw std::runtime_error(std::string("no check box ") + checkBox);
  // A box already ticked is left alone, so a repeated call cannot untick it. click() is used
  // because setChecked() would not emit clicked.
  if (!box->isChecked()) box->click();
}

void HuntHarness::chooseClient(std::uint32_t windowId) {
  clickButton("BCButton1");
  ClientChooser* chooser = window_->chooser();
  char handle[16];
  // Window id 0x01A00007 gives "$01A00007 "; the closing space makes the match cover the whole id.
  std::snprintf(handle, sizeof handle, "$%08X ", windowId);
  QListWidgetItem* line = nullptr;
  // The client's window may take a moment to be listed by the window system.
  RunUntil(
      [&] {
        // Each poll refreshes the list and looks the line up afresh, so no item pointer from
        // before a refresh is used.
        chooser->Button1Click();
        const auto found =
            chooser->listClients()->findItems(QString::fromLatin1(handle), Qt::MatchStartsWith);
        line = found.isEmpty() ? nullptr : found.first();
        return line != nullptr;
      },
      10s);
  if (!line) throw std::runtime_error(std::string("the chooser does not list ") + handle);
  QListWidget* list = chooser->listClients();
  if (!QTest::qWaitForWindowExposed(chooser))
    throw std::runtime_error("the chooser did not appear");
  // Scrolling comes before visualItemRect, whose result is in viewport coordinates and would lie
  // outside the visible area for a line scrolled out of view.
  list->scrollToItem(line);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(line).center());
  if (bot().link.ClientWindowHandle != windowId)
    throw std::runtime_error("clicking the chooser line did not choose the client");
}

void HuntHarness::placePlayer(test::PracticeClient& practice, Square at) {
  practice.checked({{"cmd", "move_player"}, {"x", at.x}, {"y", at.y}, {"z", at.z}});
  GameState& game = bot().game;
  // The position is read through the bot, so a client must be chosen first. Returning before the
  // bot sees the move could let the next click work with the old square.
  const bool seen = RunUntil(
      [&] {
        return game.ReadPlayerX() == static_cast<std::uint32_t>(at.x) &&
               game.ReadPlayerY() == static_cast<std::uint32_t>(at.y) &&
               game.ReadPlayerZ() == static_cast<std::uint32_t>(at.z);
      },
      5s);
  if (!seen) throw std::runtime_error("the bot does not read the player where the client put it");
}

} // namespace vandrel::e2e
