// The Info page's activity panel in the real window over the fake platform: the list in plain
// words with warnings drawn in red, following new lines; the state lines; the counters; its
// place on the page. Also the debug log's following and the route list's place tooltips.
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "bot/FeatureStates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>

namespace vandrel::test {
namespace {

using fakes::FakeClient;

// Pixels of a clearly red colour inside the rectangle of a grab.
int RedPixels(const QImage& image, const QRect& area) {
  // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.red() > 140 && c.green() < 90 && c.blue() < 90;
    }
  return n;
}

// Puts the real window on screen at the given page before a test starts, since row rectangles and
// grabs need a laid-out window. If the window does not appear there is just a warning, and the
// test goes on to its own checks.
struct Shown : WindowFixture {
  QListView* list = nullptr;
  explicit Shown(int page) {
    window->show();
    window->pages()->setCurrentIndex(page);
    if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window did not appear");
    list = find<QListView>("activityList");
  }
  // The status informer's tick, which brings the state lines and the counters up to date.
  void informerTick() {
    window->features().informer.informatorTimer();
    QCoreApplication::processEvents();
  }
  QString line(int row) const { return list->model()->index(row, 0).data().toString(); }
  // In viewport coordinates, so it fits a grab of the list's viewport but not one of the list
  // itself.
  QRect rowRect(int row) const { return list->visualRect(list->model()->index(row, 0)); }
};

class ActivityPanelTest : public QObject {
  Q_OBJECT
private slots:
  void thePanelFillsTheSpaceBetweenTheStatusTextAndTheBottomRow() {
    Shown f(0);
    QVERIFY(f.list);
    auto* status = f.find<QLabel>("Label2");
    auto* slot = f.find<QComboBox>("ComboBox1");
    auto* page = f.find<QWidget>("TabSheet1");
    // Maps each widget into the page's coordinates, so that positions can be compared even if the
    // widgets have different parents.
    const auto on = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    QVERIFY(on(f.list).top() >= on(status).bottom());
    QVERIFY(on(f.list).bottom() < on(slot).top());
    QVERIFY2(f.list->height() >= 100, "room for several lines");
    auto* alarm = f.find<QCheckBox>("AlarmOnWarnings");
    QVERIFY(alarm);
    QCOMPARE(alarm->text(), QStringLiteral("Alarm on warnings"));
    QVERIFY(!alarm->isChecked());
    // The click goes through the widget and the check reads the bot's control, so this proves that
    // the two are connected.
    alarm->click();
    QVERIFY(f.bot().controls.AlarmOnWarnings.get());
  }

  void theListShowsWhatTheFeaturesDidWithWarningsInRed() {
    Shown f(0);
    Bot& bot = f.bot();
    bot.link.ClientWindowHandle = FakeClient::Window;
    f.client.setPlayer(32000, 32000, 7);
    // One square east of the player on the same floor, and its name is in monlist below, so the
    // attacker's tick picks it.
    f.client.setCreature(4, {.id = 0x40000004, .name = "Rotworm", .x = 32001, .y = 32000, .z = 7});
    bot.controls.CheckBox3 = true;
    bot.monlist.setLines({"Rotworm"});
    f.window->features().attacker.AtackerTimer();
    bot.controls.CheckBox4 = true;
    bot.lootids.setLines({"3976"});
    // A volume of 1 with one item inside leaves no room, so the 3 x 3976 in the body cannot be
    // moved and the looter warns.
    f.client.setContainer(0, "Backpack", 1, {{2148, 1}});
    f.client.setContainer(1, "Dead Rotworm", 8, {{3976, 3}});
    f.window->features().looter.TLooterTimer();
    // Lets the list and labels take up the reports before their text and pixels are read.
    QCoreApplication::processEvents();

    QCOMPARE(f.list->model()->rowCount(), 2);
    QCOMPARE(f.line(0), QStringLiteral("12:34:56  Attacking Rotworm"));
    QCOMPARE(f.line(1),
             QStringLiteral("12:34:56  Warning: Backpack full: 3 x 3976 cannot be looted"));
    const QImage grab = f.list->viewport()->grab().toImage();
    QCOMPARE(RedPixels(grab, f.rowRect(0)), 0);
    // A loose lower bound, because the exact number of red pixels depends on the font.
    QVERIFY(RedPixels(grab, f.rowRect(1)) > 20);

    // No informer tick has been run by the test yet, so the reports themselves must have brought
    // these labels up to date.
    auto* looter = f.find<QLabel>("StateLooter");
    QCOMPARE(looter->text(),
             QStringLiteral("Looter: stuck, Backpack full: 3 x 3976 cannot be looted"));
    QVERIFY(RedPixels(looter->grab().toImage(), looter->rect()) > 20);
    auto* attacker = f.find<QLabel>("StateAttacker");
    QCOMPARE(attacker->text(), QStringLiteral("Attacker: acting, Attacking Rotworm"));
    QCOMPARE(RedPixels(attacker->grab().toImage(), attacker->rect()), 0);
    bot.ClearTarget();
    // Clearing the target is followed by a tick here, which works out the waiting state afresh.
    f.informerTick();
    QCOMPARE(attacker->text(), QStringLiteral("Attacker: waiting, no listed monster in range"));
  }

  void theListFollowsNewLinesUnlessScrolledUpAndKeepsTheLast500() {
    Shown f(1); // the lines come while another page is on show, as in a hunt
    Activity& activity = f.bot().activity;
    // Reports n numbered lines, counting from 0, so the last one reads n - 1 of n.
    auto add = [&](int n) {
      for (int i = 0; i < n; ++i)
        activity.report(
            {.feature = Feature::Walker, .what = Happening::WaitLine, .line = i, .lineCount = n});
      QCoreApplication::processEvents(); // the list lays its new rows out
    };
    QScrollBar* bar = f.list->verticalScrollBar();
    add(60);
    f.window->pages()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Without this, a list too short to scroll would pass the next check with 0 equal to 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(3); // the user scrolls up
    add(5);
    QCOMPARE(bar->value(), 3);
    // Going back to the bottom turns following on again for the next batch.
    bar->setValue(bar->maximum());
    add(600);
    // 60 + 5 + 600 lines make 665, of which the oldest 165 are dropped. The last row is then 499
    // and holds the final report, number 599.
    QCOMPARE(f.list->model()->rowCount(), 500);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(f.line(499), QStringLiteral("12:34:56  Waiting a minute at line 599 of 600"));
  }

  void theStateLinesAndCountersFollowTheSwitchesAndTheHunt() {
    Shown f(0);
    auto* walker = f.find<QLabel>("StateWalker");
    auto* counters = f.find<QLabel>("HuntCounters");
    QCOMPARE(walker->text(), QStringLiteral("Walker: off"));
    QCOMPARE(counters->text(),
             QStringLiteral("Time 0:00:00  Kills 0 (0/h)  Bodies 0  Items 0 (0/h)"));
    f.window->pages()->setCurrentIndex(1);
    f.find<QCheckBox>("CheckBox2")->click();
    f.informerTick();
    QCOMPARE(walker->text(), QStringLiteral("Walker: waiting, the route is empty"));

    // Both deaths count as kills but only the first left a body, giving Kills 2 and Bodies 1. The
    // looted counts add up to 3 + 9 = 12 items.
    Activity& activity = f.bot().activity;
    activity.report({.feature = Feature::Victim, .what = Happening::VictimDied, .name = "Rat"});
    activity.report(
        {.feature = Feature::Victim, .what = Happening::VictimDiedNoBody, .name = "Rat"});
    activity.report(
        {.feature = Feature::Looter, .what = Happening::Looted, .itemId = 3976, .itemCount = 3});
    activity.report(
        {.feature = Feature::Looter, .what = Happening::Looted, .itemId = 2148, .itemCount = 9});
    // A quarter of an hour in milliseconds, so hourly rates are four times the counts: 2 kills
    // give 8/h and 12 items give 48/h.
    f.fake.clock.now += 15 * 60 * 1000;
    f.informerTick();
    QCOMPARE(counters->text(),
             QStringLiteral(
                 "Time 0:15:00  Kills 2 (8/h)  Bodies 1  Items 12 (48/h): 9 x 2148, 3 x 3976"));
  }

  void theDebugLogFollowsNewLinesUnlessScrolledUp() {
    // The entries come while another page is on show, as they do in a hunt.
    Shown f(0);
    auto* dbg = f.find<QPlainTextEdit>("dbg");
    QScrollBar* bar = dbg->verticalScrollBar();
    const auto append = [&f](int n) {
      for (int i = 0; i < n; ++i)
        f.window->debugLog().append("line " + std::to_string(i));
      QCoreApplication::processEvents();
    };
    // The log is on page 3, so these entries arrive while it is hidden, and it must still open at
    // its end.
    append(100);
    f.window->pages()->setCurrentIndex(3);
    QCoreApplication::processEvents();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(2); // the user scrolls up
    // One more entry must not pull the view away from where the user is reading.
    append(1);
    QCOMPARE(bar->value(), 2);
    bar->setValue(bar->maximum());
    f.window->pages()->setCurrentIndex(0);
    // The view was left at the bottom, so it must follow these as well, though its page is hidden
    // again.
    append(50);
    f.window->pages()->setCurrentIndex(3);
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(f.window->debugLog().lines().back(), std::string("line 49"));
  }

  void theRouteShowsEachPositionLinesPlaceAsATooltip() {
    Shown f(1);
    // A position line is three numbers of six hex digits: 007D06 is 32006, 007D04 is 32004 and
    // 000007 is floor 7. The word ladder holds no position.
    f.bot().way.setLines({"ladder", "007D06007D04000007"});
    auto* way = f.find<QListView>("way");
    const auto tipAt = [way](int row) {
      const QRect rect = way->visualRect(way->model()->index(row, 0));
      // Sent straight to the viewport, with the point in both local and global coordinates, so the
      // test needs neither a real mouse nor the hover delay.
      QHelpEvent event(QEvent::ToolTip, rect.center(), way->viewport()->mapToGlobal(rect.center()));
      QCoreApplication::sendEvent(way->viewport(), &event);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The row without a place is asked first, while no tooltip from the other row can still be
    // showing.
    QCOMPARE(tipAt(0), QString());
    QCOMPARE(tipAt(1), QStringLiteral("32006, 32004, 7"));
    // Showing the place leaves the stored line as it was.
    QCOMPARE(f.bot().way.at(1), std::string("007D06007D04000007"));
    // Saves a picture of the Info page to the path in this variable; when it is unset, nothing is
    // written.
    if (qEnvironmentVariableIsSet("VANDREL_ACTIVITY_GRAB")) {
      f.window->pages()->setCurrentIndex(0);
      f.window->grab().save(qEnvironmentVariable("VANDREL_ACTIVITY_GRAB"));
    }
  }
};

} // namespace
} // namespace vandrel::test

// The qualified name reaches the class inside the unnamed namespace because both are in the same
// translation unit. The result of RunWindowTests becomes the exit code.
int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::ActivityPanelTest>(argc, argv);
}

#include "ActivityPanelTest.moc"
