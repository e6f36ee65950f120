// vandrel: the platform services, the main window over them, and the event loop.
#include "ui/MainWindow.h"
#include "ui/OwnWindowNames.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Platform.h"
using StartRandom = vandrel::Win32Random;
#else
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SystemRandom.h"
#include "platform/linux/sound/QtAlertSound.h"
using StartRandom = vandrel::SystemRandom;
#endif

int main(int argc, char** argv) {
  // The first random word is chosen before the toolkit makes any window, so that no window
  // ever carries the program's name; the caption ticks replace it every second.
  StartRandom random;
  std::string word = vandrel::RandomWord(random);
  std::vector<char*> arguments = vandrel::ArgumentsNamedAs(word, argc, argv);
  int count = static_cast<int>(arguments.size()) - 1;
  QApplication application(count, arguments.data());
  vandrel::NameOwnWindows(QString::fromStdString(word)); // the clipboard owner is named already
#ifdef _WIN32
  vandrel::Win32Platform native;
#else
  vandrel::LinuxPlatform native(std::make_unique<vandrel::QtAlertSound>());
#endif
  vandrel::MainWindow window(native.platform());
  vandrel::CarryOwnName(window, QString::fromStdString(word));
  window.show();
  const int code = application.exec();
  // Nothing is saved at exit; end at once rather than wait on an audio thread's teardown.
  std::fflush(nullptr);
  std::_Exit(code);
}
