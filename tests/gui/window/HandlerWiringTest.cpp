// Each control and timer of the window reaches its own handler: every one of the thirteen
// timers is ticked alone and must show its own feature's effect, and the "Logout on GM" click
// must carry its state over to "Alarm if GM Detected".
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "ui/TaskTimerDriver.h"

#include <QCheckBox>
#include <QTest>

#include <functional>

namespace vandrel::test {
namespace {

using fakes::FakeClient;

// Each table row names a timer, may prepare some state, and holds a check that becomes true once
// that timer's handler has run. One loop takes the rows in turn: it builds a window over fresh
// fakes, selects the fake client, applies the row's set-up, ticks the timer's driver and evaluates
// the check. The set-up has to precede the tick, because the effect is read from the fakes and the
// bot's state straight afterwards. A second test clicks one check box repeatedly and follows its
// state into another.
struct Wiring {
  const char* timer;
  std::function<void(WindowFixture&)> setUp;
  std::function<bool(WindowFixture&)> happened;
  const char* effect;
};

// Looks through all recorded frames, so it tells that the opcode went out, not when or how often.
// Frames of two bytes or fewer are skipped before byte 2 is read.
bool Sent(const WindowFixture& f, std::uint8_t opcode) {
  for (const auto& frame : f.fake.packets.frames)
    if (frame.frame.size() > 2 && frame.frame[2] == opcode) return true;
  return false;
}

// The player at (1000, 2000, 7) as creature record 0.
void ChooseClient(WindowFixture& f) {
  f.bot().link.ClientWindowHandle = FakeClient::Window;
  f.client.setPlayer(1000, 2000, 7, 0x10000000);
  f.client.setCreature(0, {.id = 0x10000000, .name = "Knight", .x = 1000, .y = 2000, .z = 7});
}

// Built on the first call and shared afterwards; the lambdas capture nothing and get the fixture
// as an argument, so one table serves a new window per row. The pacing rows feed one random number
// and read it back from the interval: 777 gives 1777 (base 1000), while restacker's 333 gives 2333
// (base 2000).
const std::vector<Wiring>& Table() {
  static const std::vector<Wiring> table{
      {"informator", nullptr,
       [](WindowFixture& f) { return f.bot().controls.BCButton1.get() == "Knight"; },
       "the client button shows the character"},
      {"walker",
       [](WindowFixture& f) {
         f.bot().controls.CheckBox2 = true;
         // Three groups of six hex digits: 0003E9 is 1001, 0007D0 is 2000, 000007 is 7. The check
         // expects X 1001, so the first line has to be the one used, not the second with 0003EA,
         // 1002.
         f.bot().way.setLines({"0003E90007D0000007", "0003EA0007D0000007"});
       },
       [](WindowFixture& f) { return f.client.u32(0x5C6890) == 1001; },
       "the walk destination X is written"},
      {"Atacker", [](WindowFixture& f) { f.fake.random.next = {777}; },
       [](WindowFixture& f) { return f.bot().timers.Atacker.interval() == 1777; },
       "the attacker paces its own timer"},
      {"TLooter", [](WindowFixture& f) { f.fake.random.next = {555}; },
       [](WindowFixture& f) { return f.bot().timers.TLooter.interval() == 1555; },
       "the looter paces its own timer"},
      {"follower",
       [](WindowFixture& f) {
         f.client.setCreature(3, {.id = 0x40000003, .name = "Rat", .x = 1001, .y = 2000, .z = 7});
         f.bot().target.TargetActive = true;
         f.bot().target.TargetIndex = 3;
         f.bot().target.TargetId = 0x40000003;
       },
       [](WindowFixture& f) { return f.client.u32(0x5C681C) == 0x40000003 && Sent(f, 0xA1); },
       "the victim tracker renews the attack"},
      {"Scripter", [](WindowFixture& f) { f.bot().controls.Edit6 = "250"; },
       [](WindowFixture& f) { return f.bot().timers.Scripter.interval() == 250; },
       "the script runner takes its delay"},
      {"Timer3",
       [](WindowFixture& f) {
         f.client.setContainer(0, "Backpack", 20, {{2006, 1}});
         // The fields are hexadecimal: 070 is the key held below as 0x70, and 07D6 is 2006, the
         // item placed in the backpack above.
         f.bot().hoty.setLines({"070|07D6|0 -Life Fluid"});
         f.fake.keys.held.insert(0x70);
       },
       [](WindowFixture& f) { return Sent(f, 0x83); }, "the hotkey uses its item"},
      {"whitel", [](WindowFixture& f) { f.fake.random.next = std::deque<int>(11, 0); },
       [](WindowFixture& f) { return f.window->windowTitle() == QStringLiteral("zzzzzzzzzzz"); },
       "the caption is randomised"},
      {"restacker", [](WindowFixture& f) { f.fake.random.next = {333}; },
       [](WindowFixture& f) { return f.bot().timers.restacker.interval() == 2333; },
       "the restacker paces its own timer"},
      {"GMalarm",
       [](WindowFixture& f) {
         // The check reads CheckBox9, which starts unticked, so finding it ticked shows that the
         // handler ran.
         f.client.setCreature(
             4, {.id = 0x40000004, .name = "GM", .x = 1002, .y = 2000, .z = 7, .type = 75});
       },
       [](WindowFixture& f) { return f.bot().controls.CheckBox9.get(); },
       "the game-master alarm ticks Play Alarm"},
      {"Timer1", nullptr, [](WindowFixture& f) { return f.fake.input.messages.size() == 6; },
       "the idle guard sends its six key messages"},
      {"Timer2",
       [](WindowFixture& f) {
         f.bot().controls.CheckBox6 = true;
         f.client.setContainer(0, "Backpack", 20, {{2695, 3}});
       },
       [](WindowFixture& f) { return Sent(f, 0x82); }, "the food is eaten"},
      {"newsletter", nullptr, [](WindowFixture& f) { return !f.bot().timers.newsletter.enabled(); },
       "the news timer switches itself off"},
  };
  return table;
}

class HandlerWiringTest : public QObject {
  Q_OBJECT

private slots:
  void eachTimerCallsItsOwnHandler() {
    QCOMPARE(Table().size(), 13u);
    for (const Wiring& row : Table()) {
      // Rebuilt for each row, so that frames, messages or random numbers left by one timer cannot
      // satisfy the check of the next; the Timer1 row counts exactly six messages.
      WindowFixture f;
      ChooseClient(f);
      if (row.setUp) row.setUp(f);
      TaskTimerDriver* driver = f.window->timerDriver(QString::fromLatin1(row.timer));
      QVERIFY2(driver, row.timer);
      // Runs the handler at once instead of waiting for its period, which for Timer1 is 300000 ms.
      driver->tick();
      QVERIFY2(row.happened(f), qPrintable(QStringLiteral("%1: %2").arg(row.timer, row.effect)));
    }
  }

  void logoutOnGmClicksCarryOverToAlarmIfGmDetected() {
    WindowFixture f;
    auto* logout = f.find<QCheckBox>("CheckBox10");
    auto* alarm = f.find<QCheckBox>("CheckBox8");
    QVERIFY(logout && alarm);
    // This box starts ticked by design; cleared first, it can only pass the first round if the
    // click on the other box ticks it.
    alarm->setChecked(false);
    for (const bool ticked : {true, false, true}) {
      // A real click emits clicked as well as toggled, whereas setChecked would emit toggled
      // alone.
      QTest::mouseClick(logout, Qt::LeftButton);
      QCOMPARE(logout->isChecked(), ticked);
      QCOMPARE(alarm->isChecked(), ticked);
      QCOMPARE(f.bot().controls.CheckBox8.get(), ticked);
    }
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::HandlerWiringTest>(argc, argv);
}

#include "HandlerWiringTest.moc"
