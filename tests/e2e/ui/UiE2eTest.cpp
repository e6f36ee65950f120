// The window on a real X display against the practice client.
#include "../RunUntil.h"
#include "PracticeClient.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/ClientChooser.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vandrel {
namespace {

using namespace std::chrono_literals;
using e2e::RunUntil;
using test::PracticeClient;
using test::WaitUntil;

std::string TitleOf(LinuxPlatform& native, WindowHandle window) {
  for (const auto& w : native.platform().windows.topLevelWindows())
    if (w.handle == window) return w.title;
  return "<no such window>";
}

TEST(UiE2e, ChoosingThePracticeClientShowsTheCharacter) {
  PracticeClient practice;
  LinuxPlatform native;
  ASSERT_TRUE(native.displayConnected());
  if (const auto problem = native.platform().privilege.memoryAccessProblem(); !problem.empty())
    GTEST_SKIP() << problem;

  MainWindowOptions options;
  options.newsAddress = QStringLiteral("http://127.0.0.1:9/news.txt");
  options.scriptLibraryAddress = QStringLiteral("http://127.0.0.1:9/");
  MainWindow window(native.platform(), options);
  window.endProcess = [](int) {};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  auto* selectClient = window.findChild<QPushButton*>(QStringLiteral("BCButton1"));
  QTest::mouseClick(selectClient, Qt::LeftButton);
  ClientChooser* chooser = window.chooser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
  auto* refresh = chooser->findChild<QPushButton*>(QStringLiteral("Button1"));
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "$%08X ", practice.windowId());
  QListWidgetItem* line = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        QTest::mouseClick(refresh, Qt::LeftButton);
        const auto found =
            chooser->listClients()->findItems(QString::fromLatin1(prefix), Qt::MatchStartsWith);
        line = found.isEmpty() ? nullptr : found.first();
        return line != nullptr;
      },
      10s))
      << "the chooser does not list the practice client " << prefix;
  EXPECT_TRUE(line->text().contains("Tibianic")) << line->text().toStdString();

  QListWidget* list = chooser->listClients();
  list->scrollToItem(line);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(line).center());
  EXPECT_EQ(window.bot().link.ClientWindowHandle, practice.windowId());
  EXPECT_TRUE(RunUntil([&] { return !chooser->isVisible(); }, 2s));

  const auto player = practice.state()["player"];
  const QString name = QString::fromStdString(player["name"].get<std::string>());
  ASSERT_FALSE(name.isEmpty());
  ASSERT_TRUE(RunUntil([&] { return selectClient->text() == name; }, 5s))
      << "the client button shows \"" << selectClient->text().toStdString() << "\"";

  const QString status = window.findChild<QLabel*>(QStringLiteral("Label2"))->text();
  const QString expectedStart = QStringLiteral("%1\nPX: %2\nPY: %3\nPZ: %4\nSee ID:")
                                    .arg(name)
                                    .arg(player["x"].get<int>())
                                    .arg(player["y"].get<int>())
                                    .arg(player["z"].get<int>());
  EXPECT_TRUE(status.startsWith(expectedStart)) << status.toStdString();
  EXPECT_EQ(status.count('\n'), 7) << status.toStdString();
  EXPECT_TRUE(RunUntil(
      [&] { return TitleOf(native, practice.windowId()) == "Tibianic -" + name.toStdString(); },
      3s))
      << TitleOf(native, practice.windowId());
}

TEST(UiE2e, TheProgramStartsAndRenamesItsWindow) {
  LinuxPlatform native;
  ASSERT_TRUE(native.displayConnected());
  QTemporaryDir workFolder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(workFolder.path().toLocal8Bit().constData()) != 0) ::_exit(126);
    ::setenv("VANDREL_NEWS_ADDRESS", "http://127.0.0.1:9/news.txt", 1);
    ::setenv("VANDREL_SCRIPT_LIBRARY_ADDRESS", "http://127.0.0.1:9/", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(VANDREL_PROGRAM, "vandrel", static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // Its window carries a fresh 11-letter word of c to z within a second or two.
  const QRegularExpression word(QStringLiteral("^[c-z]{11}$"));
  std::string title;
  const bool renamed = WaitUntil(
      [&] {
        for (const auto& w : native.platform().windows.topLevelWindows()) {
          if (native.platform().windows.processOf(w.handle) != static_cast<ProcessId>(child))
            continue;
          title = w.title;
          if (word.match(QString::fromStdString(title)).hasMatch()) return true;
        }
        return false;
      },
      8s, 100ms);
  int status = 0;
  const bool stillRunning = ::waitpid(child, &status, WNOHANG) == 0;
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(renamed) << "last title seen: \"" << title << "\"";
}

} // namespace
} // namespace vandrel

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr,
                 "These tests need an X display in $DISPLAY (the test script starts Xvfb).\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
