#pragma once
// The real main window over the fake platform, with a fake client window present but not
// chosen, and a working folder of its own for files the window writes.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace vandrel::test {

struct WindowFixture {
  fakes::FakePlatform fake;
  fakes::FakeClient client{fake};
  fakes::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindow> window;
  std::vector<int> exitCodes;

  // With realBoxes the window shows its own question and message boxes, which wait.
  explicit WindowFixture(MainWindowOptions options = {},
                         const std::function<void(WindowFixture&)>& beforeWindow = {},
                         bool realBoxes = false) {
    if (beforeWindow) beforeWindow(*this);
    options.dialogs = realBoxes ? nullptr : &dialogs;
    window = std::make_unique<MainWindow>(fake.platform, options);
    window->endProcess = [this](int code) { exitCodes.push_back(code); };
  }
  Bot& bot() { return window->bot(); }
  template <class T> T* find(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  std::size_t framesSent() const { return fake.packets.frames.size(); }
};

// Runs a test inside an empty temporary folder and goes back afterwards.
struct InTemporaryFolder {
  QTemporaryDir folder;
  QString previous = QDir::currentPath();
  InTemporaryFolder() { QDir::setCurrent(folder.path()); }
  ~InTemporaryFolder() { QDir::setCurrent(previous); }
  QString path(const QString& name) const { return folder.filePath(name); }
};

} // namespace vandrel::test
