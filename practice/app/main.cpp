// practice-client [--scenario FILE] [--speed N] [--seed N]: a stand-in for the game client.
#include "ControlServer.h"
#include "PacketReceiver.h"
#include "PracticeWindow.h"
#include "QuitOnSignal.h"
#include "world/ClientImage.h"
#include "world/ControlCommands.h"
#include "world/PracticePaths.h"
#include "world/Scenario.h"
#include "world/World.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

using namespace vandrel::practice;

namespace {

// Takes the first candidate that exists. When neither does, it still returns a path, so that the
// loading error in main can name the file it looked for.
QString DemoScenarioPath() {
  const QDir here(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {here.filePath("practice-scenarios/demo.txt"),
                                   here.filePath("../share/vandrel/practice/demo.txt")})
    if (QFileInfo::exists(candidate)) return candidate;
  return here.filePath("practice-scenarios/demo.txt");
}

int Fail(const std::string& text, int code) {
  std::fprintf(stderr, "practice-client: %s\n", text.c_str());
  return code;
}

} // namespace

int main(int argc, char** argv) {
  // Writing to a socket or pipe whose reader has gone then fails with an error and does not end
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  // A practice world exists to be read by the bot, which is no parent of ours: let any process
  // of this user read it even where Yama restricts reading to parents.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  QApplication app(argc, argv);
  QApplication::setApplicationName("practice-client");
  if (!QuitOnTerminationSignals(app)) return Fail("cannot take SIGTERM and SIGINT", 1);

  QCommandLineParser options;
  options.setApplicationDescription("Practice client: a small simulated world for Vandrel.");
  options.addHelpOption();
  options.addOption({"scenario", "Scenario file to load (default: the demo).", "file"});
  options.addOption({"speed", "Multiplies the world's pace (default 1).", "factor", "1"});
  options.addOption({"seed", "Seed for the world's chance, overriding the scenario's.", "number"});
  options.process(app);

  bool speedOk = false;
  double speed = options.value("speed").toDouble(&speedOk);
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!speedOk || !(speed > 0 && speed <= 100))
    return Fail("--speed takes a number above 0 and at most 100", 2);

  const QString scenarioPath =
      options.isSet("scenario") ? options.value("scenario") : DemoScenarioPath();
  Scenario scenario;
  try {
    scenario = LoadScenarioFile(scenarioPath.toStdString());
  } catch (const std::exception& error) {
    return Fail(scenarioPath.toStdString() + ": " + error.what(), 2);
  }
  if (options.isSet("seed")) scenario.seed = options.value("seed").toULongLong();

  World world(scenario);
  ClientImage image;
  std::string error;
  if (!image.map(error)) return Fail(error, 1);

  const auto folder = PrivateSocketFolder(true);
  if (!folder)
    return Fail("cannot use the private socket folder /tmp/vandrel-practice-" +
                    std::to_string(getuid()),
                1);
  const auto pid = static_cast<std::uint32_t>(getpid());
  // Both paths are built from the folder and the pid, so SendPacket can work out the packet
  // socket's path from the pid alone.
  const std::string controlPath = ControlSocketPath(*folder, pid);
  const std::string packetPath = PacketSocketPath(*folder, pid);

  // The window deletes itself when closed, and the QPointer then turns null. Code that runs after
  // start-up must test it before use, as the lambdas below do.
  QPointer<PracticeWindow> window = new PracticeWindow(world);
  window->setAttribute(Qt::WA_DeleteOnClose);

  auto repaint = [&] {
    if (window) window->update();
  };
  // Pull comes before push, as in the ticker, so the image ends up with the world's latest state.
  auto sync = [&] {
    image.pull(world);
    image.push(world);
  };

  ControlHooks hooks;
  hooks.describe = [&] {
    return nlohmann::json{{"pid", pid},
                          {"window", window ? static_cast<std::uint32_t>(window->winId()) : 0u},
                          {"window_open", !window.isNull()},
                          {"control", controlPath},
                          {"packet", packetPath},
                          {"speed", speed},
                          {"centre", window ? nlohmann::json{{"x", window->layout().centreX},
                                                             {"y", window->layout().centreY}}
                                            : nlohmann::json()},
                          {"memory", image.describe()}};
  };
  hooks.moveBlock = [&](std::optional<std::uint32_t> offset) { return image.moveBlock(offset); };
  hooks.unmap = [&](const std::string& region) { return image.unmap(region); };
  // Quitting on the last closed window is switched off first, or closing the window here would end
  // the program too. deleteLater puts the deletion off until control is back in the event loop.
  hooks.closeWindow = [&] {
    QApplication::setQuitOnLastWindowClosed(false);
    if (window) window->deleteLater();
  };
  // The delay leaves time for the answer to go out before the event loop ends.
  hooks.quit = [&] { QTimer::singleShot(50, &app, &QApplication::quit); };
  // Exits without any clean-up, right after the answer has gone out.
  hooks.exitNow = [&app](int code) {
    // _exit skips destructors and the flushing of stdio, so the open streams are flushed by hand
    // first.
    QTimer::singleShot(0, &app, [code] {
      std::fflush(nullptr);
      _exit(code);
    });
  };
  // Changes the variable that the ticker and describe share, so the new pace counts from the next
  // tick.
  hooks.setSpeed = [&](double value) { speed = value; };
  ControlCommands commands(world, hooks);

  PacketReceiver packets(world);
  if (!packets.bind(packetPath, error))
    return Fail("packet socket " + packetPath + ": " + error, 1);
  ControlServer control(commands);
  QString listenError;
  if (!control.listen(QString::fromStdString(controlPath), listenError))
    return Fail("control socket " + controlPath + ": " + listenError.toStdString(), 1);
  // A packet may change the world between two ticks, so the image and the picture are brought up
  // to date at once.
  QObject::connect(&packets, &PacketReceiver::received, [&] {
    sync();
    repaint();
  });
  QObject::connect(&control, &ControlServer::handled, [&] {
    sync();
    repaint();
  });

  sync();
  window->show();
  // Printed only after both sockets are set up and the image has been filled, so whoever reads
  // this line can use them straight away.
  const nlohmann::json hello{{"pid", pid},
                             {"control", controlPath},
                             {"packet", packetPath},
                             {"window", static_cast<std::uint32_t>(window->winId())}};
  std::fputs(DumpLine(hello).c_str(), stdout);
  // Output to a pipe is buffered in blocks, and without the flush a waiting reader might not see
  // the line.
  std::fflush(stdout);

  QElapsedTimer clock;
  clock.start();
  // Holds the part of a millisecond not yet passed on. At speed 0.3 a tick of 21 ms owes 6.3: the
  // world advances by 6 and 0.3 is carried over, so slow speeds lose no time.
  double owed = 0;
  QTimer ticker;
  int frame = 0;
  // Uses the time really elapsed and not the nominal 20 ms, so a late tick is made up for. The
  // image is pulled before the world advances and pushed afterwards.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    owed += static_cast<double>(clock.restart()) * speed;
    const auto whole = static_cast<std::int64_t>(owed);
    owed -= static_cast<double>(whole);
    image.pull(world);
    world.advance(whole);
    image.push(world);
    // Repaints on every third tick, about every 60 ms, while the world itself moves at the full
    // rate.
    if (++frame % 3 == 0) repaint();
  });
  ticker.start(20);
  return app.exec();
}
