#include "ui/OwnWindowNames.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vandrel {

std::string RandomWord(Random& random) {
  random.reseedFromClock();
  std::string word;
  for (int i = 0; i < 11; ++i)
    word += static_cast<char>('z' - random.uniform(24));
  return word;
}

std::vector<char*> ArgumentsNamedAs(std::string& word, int argc, char** argv) {
  // The class comes from the application's name, the instance from "-name" (last one wins).
  QCoreApplication::setApplicationName(QString::fromStdString(word));
  std::vector<char*> arguments(argv, argv + argc);
#ifdef VANDREL_X11_WINDOW_NAMES
  static char nameOption[] = "-name";
  arguments.push_back(nameOption);
  arguments.push_back(word.data());
#endif
  arguments.push_back(nullptr);
  return arguments;
}

void CarryOwnName(QWidget& window, const QString& word) {
  // The task-bar text first, so the caption is never shown with the old name appended.
  QGuiApplication::setApplicationDisplayName(word);
  window.setWindowTitle(word);
  NameOwnWindows(word);
}

} // namespace vandrel

#ifdef VANDREL_X11_WINDOW_NAMES
#include "platform/OwnWindowNames.h"

#include <QWindow>
#include <cstdint>
#include <set>

namespace vandrel {

void NameOwnWindows(const QString& word) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  std::set<std::uint32_t> shown; // windows of the toolkit's own windows, titled by it
  for (QWindow* window : QGuiApplication::allWindows())
    if (window->handle()) shown.insert(static_cast<std::uint32_t>(window->winId()));
  platform::NameOwnWindows(x11->connection(), shown, word.toStdString());
}

} // namespace vandrel

#else

namespace vandrel {
void NameOwnWindows(const QString&) {}
} // namespace vandrel

#endif
