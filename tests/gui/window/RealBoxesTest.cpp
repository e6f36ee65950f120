// The window with its real boxes, which wait for the user: what goes on while one is open.
#include "WindowFixture.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vandrel::test {
namespace {

using fakes::FakeClient;
using namespace std::chrono_literals;

constexpr std::uint8_t F1 = 0x70;
constexpr std::uint32_t LifeFluid = 2006;
constexpr std::uint32_t GameMasterType = 75;

// Calls `step` every 20 ms from inside whatever event loop runs, a modal box's included, until
// it returns true or the time is up; then closes any modal box left, so a test never hangs.
bool Watch(const std::function<bool()>& step, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  bool done = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!done && step()) done = true;
    if (done || clock.elapsed() > limit.count()) {
      watch.stop();
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    }
  });
  watch.start();
  while (watch.isActive())
    QTest::qWait(20);
  // A box opened by the last tick is closed too.
  QTest::qWait(50);
  while (QWidget* box = QApplication::activeModalWidget()) {
    box->close();
    QTest::qWait(20);
  }
  return done;
}

class RealBoxesTest : public QObject {
  Q_OBJECT

private slots:
  // A bad line among the hotkeys is reported by a box that does not stop the polling: the
  // healing key keeps working while the box is on screen, and a huge line shows its start.
  void aBadHotkeyLineIsReportedWhileTheKeysGoOn() {
    WindowFixture f({}, {}, true);
    f.bot().link.ClientWindowHandle = FakeClient::Window;
    f.client.setPlayer(1000, 2000, 7);
    f.client.setContainer(0, "Backpack", 20, {{LifeFluid, 1}});
    f.fake.keys.held = {F1};
    const std::string huge = "070|07D6|" + std::string(64 * 1024, 'x');
    f.bot().hoty.setLines({huge, "070|07D6|0 -Life Fluid"});

    bool modalSeen = false;
    QWidget* box = nullptr;
    std::size_t sentAtBox = 0;
    const bool polledOn = Watch(
        [&] {
          if (QApplication::activeModalWidget()) modalSeen = true;
          if (!box) {
            const auto boxes = f.window->findChildren<QMessageBox*>(QStringLiteral("ErrorBox"));
            if (boxes.isEmpty() || !boxes.first()->isVisible()) return false;
            box = boxes.first();
            sentAtBox = f.framesSent();
          }
          // Three more polls while the box stays open.
          return box->isVisible() && f.framesSent() >= sentAtBox + 3;
        },
        4s);
    QVERIFY2(!modalSeen, "the report waited in a modal box");
    QVERIFY2(box, "no error box");
    QVERIFY2(polledOn, "the hotkeys stopped while the box was open");
    const QString text = static_cast<QMessageBox*>(box)->text();
    QVERIFY2(text.size() < 300, qPrintable(QString::number(text.size())));
    QVERIFY(text.startsWith(QStringLiteral("Hotkey line \"070|07D6|xxxx")));
    // Reported once, however many polls read it.
    QCOMPARE(f.window->findChildren<QMessageBox*>(QStringLiteral("ErrorBox")).size(), 1);
  }

  // While the run-time error box of a script waits, a game master comes: the alarm sounds
  // on the runner's ticks all the same, and the script is not run again meanwhile.
  void aGameMasterSoundsTheAlarmWhileARunTimeErrorBoxWaits() {
    WindowFixture f({}, {}, true);
    f.bot().link.ClientWindowHandle = FakeClient::Window;
    f.client.setPlayer(1000, 2000, 7);
    f.bot().controls.Edit6 = "100";
    f.bot().timers.GMalarm.setInterval(100); // its 9 s would make a slow test
    f.bot().memo1 = "begin\n  raise Exception.Create('stop');\nend.";
    f.bot().controls.CheckBox5 = true;

    QMessageBox* box = nullptr;
    bool soundedWhileOpen = false;
    int boxesOpened = 0;
    const bool done = Watch(
        [&] {
          auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (modal && modal != box) {
            ++boxesOpened;
            box = modal;
            f.client.setCreature(5, {.id = 0x50000005,
                                     .name = "GM Hope",
                                     .x = 1002,
                                     .y = 2001,
                                     .z = 7,
                                     .type = GameMasterType});
            f.fake.sound.played.clear();
          }
          if (box && QApplication::activeModalWidget() == box && !f.fake.sound.played.empty())
            soundedWhileOpen = true;
          return soundedWhileOpen;
        },
        5s);
    f.bot().controls.CheckBox5 = false;
    QVERIFY2(box, "no run-time error box");
    QCOMPARE(boxesOpened, 1);
    QVERIFY2(done && soundedWhileOpen, "no alarm while the box waited");
    QVERIFY(f.bot().controls.CheckBox9);
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::RealBoxesTest>(argc, argv);
}

#include "RealBoxesTest.moc"
