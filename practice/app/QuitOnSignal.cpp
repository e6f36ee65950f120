/*
 * The signal handler only writes a byte to a pipe, since Qt must not be called from a handler. A
 * notifier on the other end then quits from within the event loop.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vandrel::practice {

namespace {
int wakeUp[2] = {-1, -1}; // the handler writes, the event loop reads

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeUp[1], &byte, 1);
}
} // namespace

bool QuitOnTerminationSignals(QCoreApplication& app) {
  // Non-blocking, so a full pipe cannot stall the handler and the reading loop ends once the pipe
  // is empty.
  if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char bytes[16];
    while (read(wakeUp[0], bytes, sizeof(bytes)) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace vandrel::practice
