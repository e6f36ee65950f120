// The main window end to end over the fake platform: frame, pages, timers, STOP ALL, the
// chooser, the status informer, the debug log, the news, the caption and the profile slots.
#include "NewsServer.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "bot/Errors.h"
#include "client/ClientMemoryMap.h"
#include "ui/ClientChooser.h"
#include "ui/ErrorBoxes.h"
#include "ui/NewsFetcher.h"
#include "ui/TaskTimerDriver.h"
#include "window/WindowDescription.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

namespace vandrel::test {
namespace {

namespace M = ClientMemoryMap;
using fakes::FakeClient;

// Drives the real main window with clicks, key presses and timer ticks, and reads the outcome from
// the widgets, the bot's own state and the fakes behind them. The tests that need a window build
// their own fixture, so sent frames, error boxes and timers start afresh. Options and prepared
// fakes go into the fixture's constructor, to be in place when the window is built, and tests that
// write files first step into a temporary folder. Data-driven tests take their rows from the slot
// of the same name ending in _data. Effects of running timers are awaited with a time limit, while
// direct ticks and clicks are checked at once.
const QStringList CavebotAndScriptTimers{"Atacker", "walker", "Scripter"};
// With the three above this makes twelve of the thirteen timers. The newsletter timer is in
// neither list, because it switches itself off after its run, whether or not STOP ALL is clicked.
const QStringList TimersStopAllLeaves{"informator", "TLooter", "follower", "Timer3", "whitel",
                                      "restacker",  "GMalarm", "Timer1",   "Timer2"};

// A file that cannot be opened yields "<missing>" rather than an empty array, so a comparison can
// tell a file that was not written from one that was written empty.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from this helper alone: a null button marks the test as failed, but the caller
// carries on with its next line. With no position given, the click lands in the middle of the
// button, so the button's laid-out size and place matter.
void Click(QAbstractButton* button) {
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton);
}

// Catches what the window hands to the desktop, so no browser starts.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  // Found by its name, since setUrlHandler is given the string "open"; it has to remain a slot
  // that takes one QUrl.
  void open(const QUrl& url) { opened << url; }
};

class MainWindowTest : public QObject {
  Q_OBJECT

  static void verifyTimers(WindowFixture& f, const QStringList& names, bool active) {
    // The first timer in the wrong state ends the helper and is named in the failure message; the
    // names after it are then not looked at.
    for (const auto& name : names) {
      QTimer* timer = f.window->timer(name);
      QVERIFY2(timer, qPrintable(name));
      QVERIFY2(timer->isActive() == active, qPrintable(name));
    }
  }

private slots:
  void frameHasItsSizeFontAndColumnOrder() {
    WindowFixture f;
    QCOMPARE(f.window->size(), QSize(824, 488));
    QVERIFY(f.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // QFontInfo describes the font really in use, not the one asked for. Where Arial is not
    // installed, Liberation Sans, which has the same metrics, commonly takes its place, so both
    // families are accepted.
    const QFontInfo font(f.window->font());
    QVERIFY2(font.family() == "Arial" || font.family() == "Liberation Sans",
             qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), 11);
    QVERIFY(font.bold());
    QCOMPARE(f.find<QLabel>("BCLabel1")->text(), QStringLiteral("Vandrel 2 for Tibianic"));
    QCOMPARE(f.find<QPushButton>("BCButton7")->text(), QStringLiteral("_"));
    QCOMPARE(f.find<QPushButton>("BCButton2")->text(), QStringLiteral("X"));

    // Listed from top to bottom. The captions below are matched by index, so the two lists must
    // keep the same order, and the loop's limit of 8 belongs to both.
    const char* column[] = {"BCButton1", "BCButton3", "BCButton4",  "BCButton5",
                            "BCButton9", "BCButton6", "BCButton10", "BCButton11"};
    const QStringList captions{"SELECT CLIENT", "INFO",  "CAVEBOT",  "SCRIPTER",
                               "PROTECTOR",     "OTHER", "STOP ALL", "NEWS"};
    // Starting at -1 lets the first button stand at y 0 and still pass the strict comparison.
    int previousTop = -1;
    for (int i = 0; i < 8; ++i) {
      auto* button = f.find<QPushButton>(column[i]);
      QVERIFY2(button, column[i]);
      QCOMPARE(button->text(), captions[i]);
      QVERIFY(button->isEnabled());
      QVERIFY(button->y() > previousTop);
      previousTop = button->y();
    }
  }

  void navigationButtonsChooseTheirPage() {
    WindowFixture f;
    QStackedWidget* pages = f.window->pages();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet6"));
    // BCButton1 and BCButton10 are absent because they open the chooser and stop the bot instead
    // of turning a page. The last route leads back to TabSheet6, the page the window opens on, so
    // by then the loop has left it and has to return.
    const std::pair<const char*, const char*> routes[] = {
        {"BCButton3", "TabSheet1"}, {"BCButton4", "TabSheet2"}, {"BCButton5", "TabSheet3"},
        {"BCButton9", "TabSheet5"}, {"BCButton6", "TabSheet4"}, {"BCButton11", "TabSheet6"}};
    for (const auto& [button, page] : routes) {
      Click(f.find<QPushButton>(button));
      QCOMPARE(pages->currentWidget()->objectName(), QString::fromLatin1(page));
    }
  }

  // The Qt window follows the shared description: each control is of its kind's class, stands
  // at its place and its caption fits there in the window's font.
  void controlsStandWhereTheDescriptionPlacesThem() {
    WindowFixture f;
    QWidget* frame = f.find<QWidget>("GroupBox1");
    const window::Rect& area = window::Frame().pageArea;
    // The description gives places relative to a container: the frame for the page area and the
    // frame's controls, the page for a page's controls. mapTo turns a widget's corner into those
    // coordinates even when other widgets lie in between.
    QCOMPARE(QRect(f.window->pages()->mapTo(frame, QPoint(0, 0)), f.window->pages()->size()),
             QRect(area.x, area.y, area.width, area.height));
    // The checks return from the lambda, not from the test, so one misplaced control is reported
    // and the remaining ones are still examined.
    auto check = [](QWidget* on, const window::Control& control) {
      auto* widget = on->findChild<QWidget*>(QString::fromLatin1(control.name));
      QVERIFY2(widget, control.name);
      const window::Rect& place = control.place;
      QCOMPARE(QRect(widget->mapTo(on, QPoint(0, 0)), widget->size()),
               QRect(place.x, place.y, place.width, place.height));
      // Indexed by the numeric value of the control's kind, so the entries must keep the order of
      // that enum, and a new kind needs its entry here. inherits also accepts derived classes,
      // which is why QAbstractScrollArea is enough for a text memo.
      const char* classes[] = {"QLabel",    "QPushButton", "QCheckBox",           "QLineEdit",
                               "QListView", "QComboBox",   "QAbstractScrollArea", "QSlider",
                               "QGroupBox", "QWidget"};
      QVERIFY2(widget->inherits(classes[static_cast<int>(control.kind)]), control.name);
      const QString text = QString::fromLatin1(control.text);
      // The width is measured as a single line in the widget's font. Captions that wrap, use the
      // header font or contain a line break are therefore left out of the fit test, after their
      // class and place have been checked.
      const bool oneLine = !(control.flags & (window::WordWrap | window::HeaderFont)) &&
                           !text.contains(QLatin1Char('\n'));
      if (text.isEmpty() || !oneLine) return;
      const int needed = widget->fontMetrics().horizontalAdvance(text);
      // Room for the tick box beside its caption: text 100 px wide needs a control of at least 120
      // px.
      const int indicator = control.kind == window::Kind::CheckBox ? 20 : 0;
      QVERIFY2(needed + indicator <= place.width,
               qPrintable(QStringLiteral("%1 needs %2 px").arg(control.name).arg(needed)));
      QVERIFY2(widget->fontMetrics().height() <= place.height, control.name);
    };
    for (const window::Control& control : window::FrameControls())
      check(frame, control);
    for (const window::Page& page : window::Pages()) {
      auto* pageWidget = f.window->pages()->findChild<QWidget*>(QString::fromLatin1(page.name));
      QVERIFY2(pageWidget, page.name);
      // Holds for the pages not on show as well, since their controls are placed within the same
      // area.
      QCOMPARE(pageWidget->size(), QSize(area.width, area.height));
      for (const window::Control& control : page.controls)
        check(pageWidget, control);
    }
  }

  void controlsStartWithTheirDesignValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked"); // -1: not a check box
    // The last value is 1 for ticked and 0 for unticked; CheckBox8, CheckBox11, CheckBox12 and
    // CheckBox13 are the ones that start ticked. The control's name also names the data row, so a
    // failure points straight at the control, and each row runs against a window of its own.
    const std::tuple<const char*, const char*, int> rows[] = {
        {"Label1", "Character Name:", -1},
        {"Label2", "Select Client!", -1},
        {"CheckBox1", "Light hack", 0},
        {"CheckBox6", "Eat food", 0},
        {"CheckBox7", "Auto change gold", 0},
        {"CheckBox8", "Alarm if GM Detected", 1},
        {"CheckBox9", "Play Alarm (uncheck to stop playing)", 0},
        {"CheckBox10", "Logout on GM", 0},
        {"CheckBox20", "Stop bot on GM", 0},
        {"CheckBox11", "Anti Afk", 1},
        {"Label6", "Load/Save", -1},
        {"Button15", "Load", -1},
        {"Button16", "Save", -1},
        {"Label3", "Waypoints", -1},
        {"Button3", "+", -1},
        {"Button5", "-", -1},
        {"Button27", "Clear", -1},
        {"Button8", "Rope", -1},
        {"Button9", "Ladder", -1},
        {"Button10", "Use on up", -1},
        {"Button11", "Use on down", -1},
        {"Button12", "Use on left", -1},
        {"Button13", "Use on right", -1},
        {"Button14", "Label", -1},
        {"Button17", "Up", -1},
        {"Button18", "Down", -1},
        {"Button19", "Left", -1},
        {"Button20", "Right", -1},
        {"CheckBox2", "Enable walker", 0},
        {"Label4", "Monsters", -1},
        {"Button4", "+", -1},
        {"Button6", "-", -1},
        {"CheckBox3", "Enable Attacker", 0},
        {"Label7", "If bot freeze and dont attack or move", -1},
        {"Button2", "Unstuck", -1},
        {"Label16", "SQM range: 5", -1},
        {"Label17", "Attack range. In cave use 3", -1},
        {"Label5", "Looter", -1},
        {"Button7", "+", -1},
        {"Button21", "-", -1},
        {"CheckBox4", "Enable Looter", 0},
        {"CheckBox18", "Never follow victim", 0},
        {"Label21", "Cavebot in testphase. Please send feedback on forums", -1},
        {"CheckBox5", "Enabled", 0},
        {"Label20", "Execution delay (ms)", -1},
        {"Edit6", "1000", -1},
        {"CheckBox21", "Randomize Execution", 0},
        {"Button23", "Script Library", -1},
        {"Label9", "Key:", -1},
        {"hotkey1", "A", -1},
        {"Label10", "Item ID:", -1},
        {"idof", "2006", -1},
        {"Label11", "Type:", -1},
        {"Label12", "Comment:", -1},
        {"Edit1", "Life Fluid", -1},
        {"Button25", "+", -1},
        {"Button26", "-", -1},
        {"Button24", "Save to file", -1},
        {"Label8", "White list", -1},
        {"Button1", "+", -1},
        {"Button22", "-", -1},
        {"Label13", "If player on screen:", -1},
        {"CheckBox12", "Alarm", 1},
        {"CheckBox13", "Logout", 1},
        {"CheckBox14", "Set Label (need to script)", 0},
        {"Edit2", "backtohouse", -1},
        {"CheckBox16", "Enabled", 0},
        {"CheckBox15", "Refill arrow slot:", 0},
        {"Label14", "ID:", -1},
        {"Edit3", "2543", -1},
        {"CheckBox17", "Refill ring slot:", 0},
        {"Label15", "ID:", -1},
        {"Edit4", "2124", -1},
        {"CheckBox19", "Refill left hand", 0},
        {"Label19", "ID:", -1},
        {"Edit5", "1294", -1},
    };
    for (const auto& [name, text, checked] : rows)
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text) << checked;
  }

  void controlsStartWithTheirDesignValues() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, checked);
    WindowFixture f;
    QWidget* widget = f.window->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // Stays empty for a widget that is none of the three classes below, and the comparison then
    // fails, because each row expects some text. QAbstractButton covers push buttons and check
    // boxes alike.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget))
      shown = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      shown = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      shown = edit->text();
    QCOMPARE(shown, text);
    if (checked >= 0) {
      auto* box = qobject_cast<QCheckBox*>(widget);
      QVERIFY(box);
      QCOMPARE(box->isChecked(), checked == 1);
    }
  }

  void listsComboBoxesAndTrackBarStartAsDesigned() {
    WindowFixture f;
    for (const char* list : {"way", "monlist", "lootids", "hoty", "whitelist"}) {
      auto* view = f.find<QListView>(list);
      QVERIFY2(view, list);
      QCOMPARE(view->model()->rowCount(), 0);
    }
    auto* slotBox = f.find<QComboBox>("ComboBox1");
    QCOMPARE(slotBox->count(), 6);
    QCOMPARE(slotBox->itemText(5), QStringLiteral("Slot 5"));
    // No slot is chosen at the start, and "Select" is just the text shown meanwhile. The same -1
    // turns up as a folder name when a profile is saved without choosing a slot.
    QCOMPARE(slotBox->currentIndex(), -1);
    QCOMPARE(slotBox->currentText(), QStringLiteral("Select"));
    auto* type = f.find<QComboBox>("ComboBox2");
    QCOMPARE(type->currentText(), QStringLiteral("Use on yourself"));
    QCOMPARE(type->itemText(1), QStringLiteral("Use on target"));
    auto* range = f.find<QSlider>("sqmrange");
    QCOMPARE(range->minimum(), 2);
    QCOMPARE(range->maximum(), 8);
    QCOMPARE(range->value(), 5);
    // One move of the slider has to reach both the label and the value the bot holds.
    range->setValue(3);
    QCOMPARE(f.find<QLabel>("Label16")->text(), QStringLiteral("SQM range: 3"));
    QCOMPARE(f.bot().controls.sqmrange.get(), 3);
    QCOMPARE(f.find<QPlainTextEdit>("dbg")->toPlainText(), QStringLiteral("Debug log"));
    auto* news = f.find<QPlainTextEdit>("news");
    QVERIFY(news->isReadOnly());
    QVERIFY(news->toPlainText().isEmpty());
  }

  void timersStartEnabledWithTheirIntervals() {
    WindowFixture f;
    const std::pair<const char*, int> table[] = {
        {"informator", 1000}, {"walker", 1000},   {"Atacker", 1000},  {"TLooter", 1000},
        {"follower", 400},    {"Scripter", 1000}, {"Timer3", 200},    {"whitel", 1000},
        {"restacker", 1000},  {"GMalarm", 9000},  {"Timer1", 300000}, {"Timer2", 100000},
        {"newsletter", 1000}};
    for (const auto& [name, interval] : table) {
      QTimer* timer = f.window->timer(QString::fromLatin1(name));
      QVERIFY2(timer && timer->isActive(), name);
      QCOMPARE(timer->interval(), interval);
    }
    // A feature setting its interval restarts its timer with the new period.
    f.bot().timers.walker.setInterval(60000);
    QCOMPARE(f.window->timer("walker")->interval(), 60000);
    // Tells a restart from a mere change of the stored number: the old 1000 ms period could not
    // leave more than 1000 ms to run.
    QVERIFY(f.window->timer("walker")->remainingTime() > 59000);
  }

  void stopAllTwice() {
    WindowFixture f;
    f.bot().link.ClientWindowHandle = FakeClient::Window;
    // The target is set in the client's memory and in the bot's state, so the stop has something
    // to clear in both.
    f.client.setU32(M::TargetIdAddress, 0x40000001);
    f.bot().target.TargetActive = true;
    auto* button = f.find<QPushButton>("BCButton10");

    Click(button);
    QCOMPARE(button->text(), QStringLiteral("START ALL"));
    verifyTimers(f, CavebotAndScriptTimers, false);
    verifyTimers(f, TimersStopAllLeaves, true);
    QCOMPARE(f.framesSent(), 1u); // the stop message
    QCOMPARE(f.fake.packets.frames[0].frame[2], std::uint8_t{0xBE});
    QCOMPARE(f.client.u32(M::TargetIdAddress), 0u);
    QVERIFY(!f.bot().target.TargetActive);

    Click(button);
    QCOMPARE(button->text(), QStringLiteral("STOP ALL"));
    verifyTimers(f, CavebotAndScriptTimers, true);
    verifyTimers(f, TimersStopAllLeaves, true);
    // Starting again sends nothing, so the count still stands at the one frame from the first
    // click.
    QCOMPARE(f.framesSent(), 1u);
  }

  // StopAll called from code stops the timers and sends the stop message but leaves the button's
  // caption as it was. The next click therefore still acts as a stop: it sends a second message
  // and changes the caption to START ALL. It takes one more click to get the timers running again.
  void gameMasterStopThenTwoClicks() {
    WindowFixture f;
    f.bot().link.ClientWindowHandle = FakeClient::Window;
    auto* button = f.find<QPushButton>("BCButton10");

    f.bot().StopAll(); // what "Stop bot on GM" does
    QCOMPARE(button->text(), QStringLiteral("STOP ALL"));
    verifyTimers(f, CavebotAndScriptTimers, false);
    QCOMPARE(f.framesSent(), 1u);

    Click(button);
    verifyTimers(f, CavebotAndScriptTimers, false);
    QCOMPARE(f.framesSent(), 2u);
    QCOMPARE(button->text(), QStringLiteral("START ALL"));

    Click(button);
    verifyTimers(f, CavebotAndScriptTimers, true);
    QCOMPARE(button->text(), QStringLiteral("STOP ALL"));
  }

  void scripterEnabledAfterStopAllWaitsForStartAll() {
    WindowFixture f;
    Click(f.find<QPushButton>("BCButton10"));
    auto* enabled = f.find<QCheckBox>("CheckBox5");
    QVERIFY(enabled);
    // The tick must reach the bot's own value without starting the Scripter timer, which stays off
    // until the button is clicked again.
    enabled->setChecked(true);
    QVERIFY(f.bot().controls.CheckBox5.get());
    // "Play Alarm" sounds at every Scripter tick, so it shows whether the tick runs.
    f.find<QCheckBox>("CheckBox9")->setChecked(true);
    QTest::qWait(1300); // longer than the Scripter period
    QVERIFY(!f.window->timer("Scripter")->isActive());
    QVERIFY(f.fake.sound.played.empty());

    Click(f.find<QPushButton>("BCButton10"));
    QVERIFY(f.window->timer("Scripter")->isActive());
    // Allows for the full 1000 ms period that begins with the second click, with a margin for a
    // slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!f.fake.sound.played.empty(), 2500);
    QVERIFY(enabled->isChecked());
  }

  void captionIsARandomWordAfterASecond() {
    WindowFixture f;
    f.window->show();
    QTRY_VERIFY_WITH_TIMEOUT(f.window->windowTitle() != QStringLiteral("Vandrel 2"), 2500);
    QVERIFY(QRegularExpression("^[c-z]{11}$").match(f.window->windowTitle()).hasMatch());
    // On some platforms Qt adds the application's display name to the title bar, so the name has
    // to change together with the caption.
    QCOMPARE(QGuiApplication::applicationDisplayName(), f.window->windowTitle());
    QVERIFY(f.fake.random.reseeds >= 1);
  }

  void captionLettersComeFromTheRandomGenerator() {
    WindowFixture f;
    // Each number counts back from z: 23 gives c, 0 gives z, 1 gives y, and the final 22 gives d.
    // A word takes eleven numbers, and draws from 0 to 23 reach from z down to c, the range
    // matched by the pattern in the test above.
    f.fake.random.next = {23, 0, 1, 2, 3, 4, 5, 6, 7, 8, 22};
    // Remembered because the count need not be zero at this point. The tick then adds exactly one:
    // the generator is reseeded once for the word, not once for each letter.
    const int reseeds = f.fake.random.reseeds;
    f.window->timerDriver("whitel")->tick();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("czyxwvutsrd"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("czyxwvutsrd"));
    QCOMPARE(f.fake.random.reseeds, reseeds + 1);
  }

  void draggingTheFrameMovesTheWindow() {
    WindowFixture f;
    f.window->move(200, 150);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget* frame = f.find<QWidget>("GroupBox1");
    const QPoint start = f.window->pos();

    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(100, 10));
    // Built by hand to state that the left button is held while no button changes. From the press
    // at (100, 10) to (130, 25) the pointer travels (30, 15), and the window must travel the same
    // distance. The global position is worked out here, before the window moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 25), frame->mapToGlobal(QPointF(130, 25)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(frame, &move);
    QCOMPARE(f.window->pos(), start + QPoint(30, 15));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(130, 25));

    // After the button is up, moving does nothing; a press on the page area does not drag.
    QMouseEvent after(QEvent::MouseMove, QPointF(160, 40), frame->mapToGlobal(QPointF(160, 40)),
                      Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(frame, &after);
    QWidget* panel = f.find<QWidget>("Panel1");
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent onPanel(QEvent::MouseMove, QPointF(90, 90), panel->mapToGlobal(QPointF(90, 90)),
                        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(panel, &onPanel);
    QCOMPARE(f.window->pos(), start + QPoint(30, 15));
  }

  void closeEndsWithCodeZeroAndMinimiseMinimises() {
    WindowFixture f;
    f.window->show();
    // The fixture records the exit code instead of ending the process, so the same window can go
    // on to be minimised.
    Click(f.find<QPushButton>("BCButton2"));
    QCOMPARE(f.exitCodes, std::vector<int>{0});
    Click(f.find<QPushButton>("BCButton7"));
    QVERIFY(f.window->windowState().testFlag(Qt::WindowMinimized));
  }

  void newsIsFetchedOnceWhateverTheAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    // CR LF, a lone LF and a lone CR each count as one line break, so the four words end up on
    // four lines.
    QTest::newRow("ok") << NewsServer::Reply("200 OK", "First\r\nSecond\nThird\rFourth")
                        << QStringLiteral("First\nSecond\nThird\nFourth");
    // An error status does not keep the body from being shown, and the line break that closes it
    // adds no empty line.
    QTest::newRow("not found") << NewsServer::Reply("404 Not Found", "gone\r\n")
                               << QStringLiteral("gone");
    QTest::newRow("no answer") << QByteArray() << QString();
  }

  void newsIsFetchedOnceWhateverTheAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    NewsServer server(answer);
    MainWindowOptions options;
    options.newsAddress = server.address();
    WindowFixture f(options);
    auto* news = f.find<QPlainTextEdit>("news");

    QTest::qWait(700);
    QCOMPARE(server.requests, 0); // not before a second has passed
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, 3000);
    QVERIFY(server.request.startsWith("GET /tibianic-info.txt HTTP/1.1\r\n"));
    QVERIFY(server.request.contains("\r\nHost: 127.0.0.1:"));
    // With an empty answer there is no text to wait for; the comparison at the end still checks
    // that the page stayed empty.
    if (!shown.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(news->toPlainText(), shown, 3000);
    QVERIFY(!f.window->timer("newsletter")->isActive());
    // Longer than the timer's 1000 ms period, so a timer still running would have opened a second
    // connection by now.
    QTest::qWait(1500);
    QCOMPARE(server.connections, 1);
    QCOMPARE(news->toPlainText(), shown);
  }

  void refusedNewsLeavesThePageEmpty() {
    quint16 closedPort = 0;
    {
      // Port 0 lets the system pick a free port. The probe stops listening at the end of the
      // block, which leaves a known port number where a connection should be refused.
      QTcpServer probe;
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      closedPort = probe.serverPort();
    }
    MainWindowOptions options;
    options.newsAddress = QStringLiteral("http://127.0.0.1:%1/tibianic-info.txt").arg(closedPort);
    WindowFixture f(options);
    // The timer has to switch itself off even when no connection comes about.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->timer("newsletter")->isActive(), 3000);
    // Gives a late failure the time to reach the page, which must show no error text.
    QTest::qWait(300);
    QVERIFY(f.find<QPlainTextEdit>("news")->toPlainText().isEmpty());
  }

  void responseBodyIsTakenWhateverTheStatus_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                           << QByteArray("hello");
    // The announced length decides, not the number of bytes received: two of the five are taken.
    QTest::newRow("length cuts") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhello")
                                 << QByteArray("he");
    // With no length given, everything up to the end of the response is the body, including its
    // final line break.
    QTest::newRow("until close") << QByteArray("HTTP/1.0 500 Oops\r\n\r\nsorry\r\n")
                                 << QByteArray("sorry\r\n");
    // The sizes are hexadecimal byte counts: 4 covers "news" and 6 covers the line break plus
    // "line", so a line break inside a chunk is data. Size 0 ends the body.
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "4\r\nnews\r\n6\r\n\r\nline\r\n0\r\n\r\n")
                             << QByteArray("news\r\nline");
    // The blank line that ends the headers has not arrived, so no body has begun and the result is
    // empty.
    QTest::newRow("headers cut off") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << QByteArray();
    // There is a blank line here, but the text before it is not an HTTP status line, so the x
    // after it is not taken for a body.
    QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\nx") << QByteArray();
  }

  void responseBodyIsTakenWhateverTheStatus() {
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, body);
    QCOMPARE(NewsFetcher::ResponseBody(response), body);
  }

  void scriptLibraryOpensItsAddress() {
    UrlCatcher catcher;
    // Registered before the click, so that the address goes to the catcher. Qt keeps such a
    // handler for the whole process while the catcher is a local object, so it is removed again
    // right after the click.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    MainWindowOptions options;
    options.scriptLibraryAddress = "https://forum.invalid/showthread.php?tid=6";
    WindowFixture f(options);
    Click(f.find<QPushButton>("Button23"));
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://forum.invalid/showthread.php?tid=6")});
  }

  void saveToFileTwiceReplacesTheFile() {
    InTemporaryFolder folder;
    WindowFixture f;
    f.bot().channel.LogDebug("Body on: 32000 31000 7");
    Click(f.find<QPushButton>("Button24"));
    // The log begins with its design text, "Debug log", and each line in the file ends in CR LF,
    // the last one included.
    QCOMPARE(FileBytes("debuglog.txt"), QByteArray("Debug log\r\nBody on: 32000 31000 7\r\n"));

    // Text typed into the memo takes the place of the logged lines when saving. The new file has
    // 16 bytes against the 35 of the first, so a remainder of the old content would show up in the
    // comparison.
    f.find<QPlainTextEdit>("dbg")->setPlainText("typed\nby hand");
    Click(f.find<QPushButton>("Button24"));
    QCOMPARE(FileBytes("debuglog.txt"), QByteArray("typed\r\nby hand\r\n"));
    // Hidden files are listed as well, so a helper file left behind by the saving would be
    // noticed.
    QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"debuglog.txt"});
    QVERIFY(f.window->errors().openMessages().isEmpty());
  }

  void saveToFileKeepsEveryByteAbove0x7F() {
    InTemporaryFolder folder;
    WindowFixture f;
    // 0xA0 is the no-break space, which the memo's plain text would turn into a blank.
    f.bot().channel.LogDebug("Body on: \xA0"
                             "caf\xE9 \xFF");
    Click(f.find<QPushButton>("Button24"));
    QCOMPARE(FileBytes("debuglog.txt"), QByteArray("Debug log\r\nBody on: \xA0"
                                                   "caf\xE9 \xFF\r\n"));
  }

  void saveToFileErrorNamesTheFileOnce() {
    InTemporaryFolder folder;
    QDir(".").mkdir("debuglog.txt"); // a folder in the way
    WindowFixture f;
    Click(f.find<QPushButton>("Button24"));
    Click(f.find<QPushButton>("Button24"));
    // Both clicks fail with the same text, and while the box for that text is open no second one
    // appears.
    QCOMPARE(f.window->errors().openMessages(),
             QStringList{"Unable to create file \"debuglog.txt\""});
    // The failure is reported in a box and leaves no line in the log itself.
    QCOMPARE(f.find<QPlainTextEdit>("dbg")->toPlainText(), QStringLiteral("Debug log"));
  }

  void repeatedErrorsShowOneBoxAndTimersGoOn() {
    WindowFixture f;
    ErrorBoxes& errors = f.window->errors();
    const auto failing = [] { throw ConversionError("\"abc\" is an invalid integer"); };
    errors.guard(failing);
    errors.guard(failing);
    errors.guard([] { throw ListIndexError("List index (7) out of bounds"); });
    errors.guard([] { throw std::runtime_error("disk full"); });
    // Four failures with three different texts: the repeated conversion error shares one box.
    QCOMPARE(errors.openMessages().size(), 3);
    auto boxes = f.window->findChildren<QWidget*>("ErrorBox");
    QCOMPARE(boxes.size(), 3);
    for (QWidget* box : boxes)
      QVERIFY(!box->isModal());

    // The status informer keeps ticking while the boxes are up.
    f.bot().link.ClientWindowHandle = FakeClient::Window;
    f.client.setPlayer(32000, 31000, 7, 0x10000001);
    f.client.setCreature(0, {.id = 0x10000001, .name = "Knight Alpha"});
    QTRY_COMPARE_WITH_TIMEOUT(f.find<QPushButton>("BCButton1")->text(),
                              QStringLiteral("Knight Alpha"), 2500);

    // Once its box is closed, the same message is shown again.
    for (QWidget* box : boxes)
      box->close();
    // Waits with the event loop running, so a box may finish its closing a little after close()
    // returns.
    QTRY_VERIFY(errors.openMessages().isEmpty());
    errors.guard(failing);
    QCOMPARE(errors.openMessages(), QStringList{"\"abc\" is an invalid integer"});
  }

  void chooserListsTibianicWindowsAndChoosesByClick() {
    WindowFixture f({}, [](WindowFixture& s) {
      // Of these three only the first is listed, beside the fixture's own client window:
      // "Terminal" is another program, and "tibianic" fails because case matters. An entry shows
      // the handle as eight hex digits after a dollar sign, then the title.
      s.fake.windows.add({0x00400001, "Tibianic -Knight Alpha", 77});
      s.fake.windows.add({0x00400002, "tibianic", 78});
      s.fake.windows.add({0x00400003, "Terminal", 79});
    });
    f.window->show();
    ClientChooser* chooser = f.window->chooser();
    QVERIFY(!chooser->isVisible()); // created hidden, filled once
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Clients"));
    QListWidget* list = chooser->listClients();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("$000A03F2 Tibianic"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("$00400001 Tibianic -Knight Alpha"));
    QCOMPARE(chooser->findChild<QLabel*>("Label1")->text(),
             QStringLiteral("Can't find your client?\nMake sure are you using good version or\n"
                            "anti-virus software don't block Vandrel"));
    QVERIFY(chooser->accessProblem()->isHidden());

    Click(f.find<QPushButton>("BCButton1"));
    QVERIFY(chooser->isVisible());
    QVERIFY(!chooser->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    chooser->listClientsClick(); // nothing selected yet
    QCOMPARE(f.bot().link.ClientWindowHandle, NoClient);
    QVERIFY(chooser->isVisible());

    // The new window enters the list when Button1 refreshes it, taking the count from two to
    // three.
    f.fake.windows.add({0x00400004, "Tibianic", 80});
    Click(chooser->findChild<QPushButton*>("Button1"));
    QCOMPARE(list->count(), 3);
    // Item rectangles are in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list widget.
    const QRect line = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QCOMPARE(f.bot().link.ClientWindowHandle, WindowHandle{0x00400001});
    QVERIFY(!chooser->isVisible());
  }

  void chooserSaysWhenMemoryCannotBeRead() {
    WindowFixture f({}, [](WindowFixture& s) {
      s.fake.privilege.problem = "kernel.yama.ptrace_scope is 1; run as the client's parent";
    });
    QLabel* problem = f.window->chooser()->accessProblem();
    QVERIFY(!problem->isHidden());
    QVERIFY(problem->text().contains("kernel.yama.ptrace_scope is 1"));
    QVERIFY(!problem->text().contains('\n'));
    f.fake.privilege.problem.clear();
    // Looks at the access again, so a problem solved in the meantime disappears without a new
    // window.
    f.window->chooser()->Button1Click();
    QVERIFY(problem->isHidden());
  }

  void informerShowsTheCharacter() {
    WindowFixture f;
    f.client.setPlayer(32000, 31000, 7, 0x10000042);
    // Placed in record 2, not 0, so the SelfIndex check at the end shows that the record was found
    // by its id and not taken to be the first.
    f.client.setCreature(
        2, {.id = 0x10000042, .name = "Knight Alpha", .x = 32000, .y = 31000, .z = 7});
    ClientChooser* chooser = f.window->chooser();
    chooser->listClients()->setCurrentRow(0);
    chooser->listClientsClick();

    QTRY_COMPARE_WITH_TIMEOUT(f.find<QPushButton>("BCButton1")->text(),
                              QStringLiteral("Knight Alpha"), 2500);
    // The client's own window, listed as plain "Tibianic" in the chooser test, now carries the
    // character's name in its title.
    QCOMPARE(f.fake.windows.find(FakeClient::Window)->title, "Tibianic -Knight Alpha");
    QCOMPARE(f.find<QLabel>("Label2")->text(),
             QStringLiteral("Knight Alpha\nPX: 32000\nPY: 31000\nPZ: 7\nSee ID:0\nGOTOX:0\n"
                            "GOTOY:0\nGOTOZ:0"));
    QCOMPARE(f.bot().link.SelfIndex, 2);
  }

  void listViewsShowTheListsAndTheirSelection() {
    WindowFixture f;
    auto* way = f.find<QListView>("way");
    f.bot().way.setLines({"007D00007D00000007", "uu", ":hunt"});
    QCOMPARE(way->model()->rowCount(), 3);
    QCOMPARE(way->model()->index(2, 0).data().toString(), QStringLiteral(":hunt"));

    f.bot().way.select(1);
    QCOMPARE(way->currentIndex().row(), 1);
    f.bot().way.append("dd"); // appending keeps the walker's entry
    QCOMPARE(f.bot().way.selected(), 1);
    QCOMPARE(way->selectionModel()->selectedRows().value(0).row(), 1);

    // The opposite direction from the selection above: a row chosen in the view has to become the
    // list's chosen row.
    way->selectionModel()->select(way->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.bot().way.selected(), 2);
  }

  void hotkeyFieldShowsTheKeyCode() {
    WindowFixture f;
    auto* hotkey1 = f.find<QLineEdit>("hotkey1");
    hotkey1->setFocus();
    // The field shows the Windows virtual-key code in decimal, not the key's name: F1 is 0x70, so
    // 112, and Q is 0x51, so 81. The second key replaces the first instead of being added to it.
    QTest::keyClick(hotkey1, Qt::Key_F1);
    QCOMPARE(hotkey1->text(), QStringLiteral("112"));
    QTest::keyClick(hotkey1, Qt::Key_Q);
    QCOMPARE(hotkey1->text(), QStringLiteral("81"));
    QCOMPARE(f.bot().controls.hotkey1.get(), "81");
  }

  void profileButtonsSaveAndLoad() {
    InTemporaryFolder folder;
    QDir(".").mkdir("2");
    WindowFixture f;
    f.window->show(); // the page laid out, so the buttons are where a click lands
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    Click(f.find<QPushButton>("BCButton3"));
    f.bot().way.setLines({"007D00007D00000007", "ladder"});
    auto* slotBox = f.find<QComboBox>("ComboBox1");
    // The chosen index names the folder, here "2", which has to exist already, as the missing
    // folder in the failure rows shows.
    slotBox->setCurrentIndex(2);
    Click(f.find<QPushButton>("Button16"));
    QCOMPARE(FileBytes("2/wpt.txt"), QByteArray("007D00007D00000007\r\nladder\r\n"));
    QVERIFY(f.window->errors().openMessages().isEmpty());

    f.bot().way.clear();
    f.bot().monlist.setLines({"Rotworm"});
    // With mon.txt gone, loading finds nothing for monlist and must leave it alone, so "Rotworm",
    // set after the save, survives, while the cleared route comes back from its file.
    QFile::remove("2/mon.txt");
    Click(f.find<QPushButton>("Button15"));
    QCOMPARE(f.bot().way.lines(), (std::vector<std::string>{"007D00007D00000007", "ladder"}));
    QCOMPARE(f.bot().monlist.lines(), std::vector<std::string>{"Rotworm"});
    QCOMPARE(f.find<QListView>("way")->model()->rowCount(), 2);
  }

  void profileFailuresAreShownAndKeepOldFiles_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("message");
    // The index goes into the path unchanged, so having no slot chosen shows up as a folder named
    // -1.
    QTest::newRow("no slot chosen") << -1 << "Unable to create file \"./-1/wpt.txt\"";
    QTest::newRow("missing folder") << 3 << "Unable to create file \"./3/wpt.txt\"";
    QTest::newRow("read-only file") << 4 << "Unable to create file \"./4/loot.txt\"";
  }

  void profileFailuresAreShownAndKeepOldFiles() {
    QFETCH(int, slot);
    QFETCH(QString, message);
    InTemporaryFolder folder;
    QDir(".").mkdir("4");
    {
      QFile old("4/loot.txt");
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("3031\r\n");
    }
    ::chmod("4/loot.txt", 0444);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    Click(f.find<QPushButton>("BCButton3"));
    f.bot().lootids.setLines({"2148"});
    f.find<QComboBox>("ComboBox1")->setCurrentIndex(slot);

    Click(f.find<QPushButton>("Button16"));
    QCOMPARE(f.window->errors().openMessages(), QStringList{message});
    QCOMPARE(FileBytes("4/loot.txt"), QByteArray("3031\r\n"));
    // In the read-only case this shows that the first failure ends the saving: loot.txt could not
    // be written, and script.txt was not created after it.
    QCOMPARE(QFile::exists("4/script.txt"), false);

    // Loading from the same place changes nothing and says nothing.
    f.bot().way.setLines({"uu"});
    // Slot 4 is left out because its folder holds a readable loot.txt, so a load there would find
    // something. The other two slots have no folder at all.
    if (slot != 4) {
      Click(f.find<QPushButton>("Button15"));
      QCOMPARE(f.bot().way.lines(), std::vector<std::string>{"uu"});
      // The one message is still the one from saving; the load has added none.
      QCOMPARE(f.window->errors().openMessages().size(), 1);
    }
  }
};

} // namespace
} // namespace vandrel::test

int main(int argc, char** argv) {
  return vandrel::test::RunWindowTests<vandrel::test::MainWindowTest>(argc, argv);
}

#include "MainWindowTest.moc"
