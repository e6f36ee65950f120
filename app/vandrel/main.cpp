// vandrel: the platform services, the main window over them, and the event loop.
#include "ui/MainWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include "platform/win32/Win32Platform.h"
#else
#include "platform/linux/LinuxPlatform.h"
#endif
#ifdef VANDREL_QT_SOUND
#include "platform/linux/sound/QtAlertSound.h"
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
#ifdef _WIN32
  vandrel::Win32Platform native;
#elif defined(VANDREL_QT_SOUND)
  vandrel::LinuxPlatform native(std::make_unique<vandrel::QtAlertSound>());
#else
  vandrel::LinuxPlatform native;
#endif
  vandrel::MainWindow window(native.platform());
  window.show();
  const int code = application.exec();
  // Nothing is saved at exit; end at once rather than wait on an audio thread's teardown.
  std::fflush(nullptr);
  std::_Exit(code);
}
