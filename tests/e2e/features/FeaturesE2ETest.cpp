// The real window over the Linux backend, against a practice client: the protector, the
// game-master alarm, the restacker and the Scripter page as a user meets them.
#include "HeldKey.h"
#include "PracticeClient.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/ClientChooser.h"
#include "ui/MainWindow.h"
#include "ui/ScripterPage.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vandrel {
namespace {

using nlohmann::json;
using test::PracticeClient;
using namespace std::chrono_literals;

// A closed cave room; the player stands in its middle with two open backpacks.
const char* const Scenario = R"(name Features
seed 3
floor 7 32000 32000
####################
#..................#
#..................#
#..................#
#..................#
#..................#
#..................#
#..................#
#..................#
#..................#
#..................#
####################
end
player "Knight Alpha" x=32005 y=32005 z=7 hp=185 maxhp=185 mp=35 maxmp=90 cap=400 index=3
container 0 Backpack id=1988 volume=20 items=2666:3,2006:7,2543:40
container 1 Backpack id=1988 volume=20 items=2006:7
slot ammo 2543:30
)";

// The alarm is recorded and not played: Xvfb has no sound card.
class RecordingSound : public Sound {
public:
  // File names are kept in call order, so a test can check both how often the alarm sounded and
  // which sound came first.
  void playAsync(const std::string& fileName) override { played.push_back(fileName); }
  std::vector<std::string> played;
};

// Answers every modal box of the window with OK, keeping its text.
class BoxCloser : public QObject {
public:
  // A message box run with exec() holds its caller in a nested event loop, so the test could not
  // close it from its next line. Timer events are still delivered inside that loop, which is why
  // the closing is done from a timer.
  BoxCloser() {
    timer_.setInterval(30);
    connect(&timer_, &QTimer::timeout, this, [this] {
      // The cast gives null when no modal widget is active or when it is another kind of dialog,
      // so those are left alone. One box is closed per tick, and its text is read before accept()
      // ends it.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start();
  }
  std::vector<std::string> texts;

private:
  QTimer timer_;
};

// Gives each test its own practice client, platform and window, with the client already chosen.
// The members are declared in the order they depend on each other, so they are also destroyed in a
// workable order.
class FeaturesE2E : public ::testing::Test {
protected:
  void SetUp() override {
    test::PracticeClientOptions options;
    options.scenarioText = Scenario;
    client_ = std::make_unique<PracticeClient>(options);
    native_ = std::make_unique<LinuxPlatform>();
    // A fatal failure in SetUp() skips the test body but still runs TearDown(), which therefore
    // has to cope with a client or window that was never made.
    ASSERT_TRUE(native_->displayConnected()) << "no X display in $DISPLAY";
    ASSERT_EQ(native_->packetLibraryProblem(), "");
    Platform& p = native_->platform();
    // The same platform with only the sound replaced. The initializer goes by position, so sound_
    // must stand where Platform declares its sound.
    platform_ = std::make_unique<Platform>(Platform{p.memory, p.windows, p.input, p.keys, p.packets,
                                                    sound_, p.clock, p.random, p.privilege});
    window_ = std::make_unique<MainWindow>(*platform_);
    window_->show();
    chooseThePracticeClient();
  }
  void TearDown() override {
    // The window goes first, so its timers no longer run when the client stops.
    window_.reset();
    if (client_) client_->stop();
  }

  // Fills and clicks the chooser's list directly, without opening it through the main window's
  // button. The window must exist already, because the chooser belongs to it.
  void chooseThePracticeClient() {
    ClientChooser* chooser = window_->chooser();
    chooser->FillList();
    char handle[16];
    // The list line begins with a dollar sign and eight hex digits: window 0x1400007 is looked up
    // as "$01400007". That is nine characters and the ending zero, within the 16 bytes.
    std::snprintf(handle, sizeof handle, "$%08X", client_->windowId());
    QListWidget* list = chooser->listClients();
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith(QString::fromLatin1(handle))) list->setCurrentRow(row);
    // currentRow() is -1 while no row is current.
    ASSERT_GE(list->currentRow(), 0) << "the practice client is not in the chooser";
    chooser->listClientsClick();
    ASSERT_EQ(bot().link.ClientWindowHandle, client_->windowId());
  }

  Bot& bot() { return window_->bot(); }
  QCheckBox* box(const char* name) {
    auto* found = window_->findChild<QCheckBox*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  void tick(const char* name, bool on) {
    // click() flips the box, so it is used only when the state differs. Unlike setChecked() it
    // also emits clicked, so handlers run as they do for a user.
    QCheckBox* b = box(name);
    if (b->isChecked() != on) b->click();
  }
  // Runs the window's event loop until the condition holds.
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      QTest::qWait(20);
    }
    // Checked once more after the deadline, so a condition that came true during the last 20 ms
    // wait still counts.
    return condition();
  }
  void pumpFor(std::chrono::milliseconds time) {
    // A condition that is never true makes the wait last its whole time while the window keeps
    // working.
    pumpUntil([] { return false; }, time);
  }
  // Reads the event log again on each call, so a later call also sees packets sent meanwhile.
  // Tests compare sizes between calls.
  std::vector<json> packets(const std::string& name) {
    std::vector<json> out;
    for (const auto& event : client_->events(0))
      if (event.value("kind", "") == "packet" && event.value("name", "") == name)
        out.push_back(event);
    return out;
  }
  bool loggedIn() { return client_->state()["player"]["logged_in"].get<bool>(); }

  std::unique_ptr<PracticeClient> client_;
  std::unique_ptr<LinuxPlatform> native_;
  RecordingSound sound_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(FeaturesE2E, AStrangerWalkingUpLogsTheCharacterOutAndSoundsTheAlarm) {
  tick("CheckBox16", true);
  const json stranger = client_->checked({{"cmd", "spawn"},
                                          {"kind", "character"},
                                          {"name", "Sneaky Joe"},
                                          {"x", 32012},
                                          {"y", 32005},
                                          {"z", 7},
                                          {"wander", false}});
  pumpFor(2500ms); // seven squares away: outside the watched square
  EXPECT_TRUE(packets("logout").empty());
  EXPECT_TRUE(sound_.played.empty());

  // Now five columns and one row away (32010 - 32005, 32005 - 32004), inside the watched square.
  // The same stranger that was ignored at seven must now set off the logout.
  client_->checked(
      {{"cmd", "move_creature"}, {"id", stranger["id"]}, {"x", 32010}, {"y", 32004}, {"z", 7}});
  ASSERT_TRUE(pumpUntil([&] { return !packets("logout").empty(); }, 5s));
  EXPECT_TRUE(pumpUntil([&] { return !loggedIn(); }, 2s));
  EXPECT_TRUE(pumpUntil([&] { return !sound_.played.empty(); }, 2s));
  EXPECT_EQ(sound_.played.front(), "alert.wav");
}

TEST_F(FeaturesE2E, AWhiteListedMonsterIsLeftAlone) {
  // The entry is in lower case while the creature is "Rotworm", so the match must ignore case. It
  // is added before the protector is ticked, so no pass runs without it.
  bot().whitelist.append("rotworm");
  tick("CheckBox16", true);
  client_->checked({{"cmd", "spawn"},
                    {"kind", "monster"},
                    {"name", "Rotworm"},
                    {"x", 32006},
                    {"y", 32005},
                    {"z", 7},
                    {"wander", false}});
  // The monster stands right beside the player, and the wait is as long as the quiet one in the
  // stranger test. Without it the checks below would pass before the protector had a chance to
  // act.
  pumpFor(2500ms);
  EXPECT_TRUE(packets("logout").empty());
  EXPECT_TRUE(loggedIn());
}

TEST_F(FeaturesE2E, AGameMasterNearbyRaisesPlayAlarm) {
  QCheckBox* playAlarm = box("CheckBox9");
  // The bot ticks this box itself when it sees a game master, so it must start unticked for the
  // later tick to prove anything.
  ASSERT_FALSE(playAlarm->isChecked());
  client_->checked({{"cmd", "spawn"},
                    {"kind", "gm"},
                    {"name", "GM Hope"},
                    {"x", 32008},
                    {"y", 32003},
                    {"z", 7},
                    {"wander", false}});
  // The game-master pass runs every 9 seconds.
  ASSERT_TRUE(pumpUntil([&] { return playAlarm->isChecked(); }, 12s));
  // From then on every runner tick sounds it; "Logout on GM" is off by design.
  EXPECT_TRUE(pumpUntil([&] { return sound_.played.size() >= 2; }, 4s));
  EXPECT_TRUE(packets("logout").empty());
}

TEST_F(FeaturesE2E, AnEmptyArrowSlotIsRefilledFromTheBackpack) {
  // The scenario puts 30 of item 2543 in this slot; id 0 empties it.
  client_->checked({{"cmd", "set_slot"}, {"slot", "ammo"}, {"id", 0}});
  tick("CheckBox15", true);
  // Asks the client again at each call. An empty slot may come back as null, which the wait below
  // tests before it looks for an id.
  const auto ammo = [&] { return client_->state()["equipment"]["ammo"]; };
  ASSERT_TRUE(pumpUntil([&] { return !ammo().is_null() && ammo().value("id", 0) == 2543; }, 12s))
      << ammo().dump();
  // 40 is the whole stack from the first backpack, so the refill moved all of it in one go.
  EXPECT_EQ(ammo().value("count", 0), 40);
  const auto moves = packets("move");
  ASSERT_FALSE(moves.empty());
  // The move must name the arrow slot, number 10 in the packet, as its target and nothing else.
  EXPECT_EQ(moves.front()["to"], (json{{"equipment", 10}}));
}

TEST_F(FeaturesE2E, ACapturedHotkeyUsesTheFluidWhileItsKeyIsHeld) {
  auto* hotkey1 = window_->findChild<QLineEdit*>(QStringLiteral("hotkey1"));
  ASSERT_TRUE(hotkey1);
  // The edit is on another page, and a hidden widget cannot take the focus.
  window_->findChild<QPushButton*>(QStringLiteral("BCButton6"))->click(); // "OTHER"
  pumpUntil([&] { return hotkey1->isVisible(); }, 1s);
  // The X focus comes first: Qt reports hasFocus() for the edit only once its window is the active
  // one.
  test::GiveInputFocus(static_cast<unsigned long>(window_->winId()));
  window_->activateWindow();
  hotkey1->setFocus();
  ASSERT_TRUE(pumpUntil([&] { return hotkey1->hasFocus(); }, 2s));
  { test::HeldKey f2("F2"); }
  ASSERT_TRUE(pumpUntil([&] { return hotkey1->text() == QStringLiteral("113"); }, 2s))
      << hotkey1->text().toStdString();
  window_->findChild<QPushButton*>(QStringLiteral("Button25"))->click();
  // The line holds the captured key and the item in hex: 0x71 is the 113 shown in the edit, and
  // 0x07D6 is 2006, the fluid that lies in both backpacks.
  ASSERT_EQ(bot().hoty.lines(), std::vector<std::string>{"071|07D6|0 -Life Fluid"});

  // The capture's own key stroke counts once, as a press since the last poll: one use per
  // backpack at most, then nothing while the key is up.
  pumpFor(600ms);
  const std::size_t afterCapture = packets("use_with").size();
  EXPECT_LE(afterCapture, 2u);
  pumpFor(600ms);
  // No growth while the key is up shows that the capture's stroke is not repeated at every poll.
  EXPECT_EQ(packets("use_with").size(), afterCapture);
  {
    test::HeldKey f2("F2");
    pumpFor(1000ms);
  }
  auto uses = packets("use_with");
  // Drops the uses that came from the capture, leaving those sent while the key was held for a
  // second.
  uses.erase(uses.begin(), uses.begin() + static_cast<std::ptrdiff_t>(afterCapture));
  // One use per poll from each of the two backpacks.
  EXPECT_GE(uses.size(), 6u);
  // With two uses per poll, 6 to 14 uses stand for three to seven polls in that second, which
  // leaves room for a slow machine.
  EXPECT_LE(uses.size(), 14u);
  std::set<int> containers;
  for (const auto& use : uses)
    containers.insert(use["from"].value("container", -1));
  // A use without a source container would add -1 to the set and fail here.
  EXPECT_EQ(containers, (std::set<int>{0, 1}));
}

TEST_F(FeaturesE2E, TheExampleScriptUsesTheFluidOnF1AndSaysExuraOnF2) {
  tick("CheckBox5", true);
  // The fluid must be used on the player's own square, so its position is read from the client and
  // not repeated from the scenario.
  const json player = client_->state()["player"];
  pumpFor(1500ms);
  EXPECT_TRUE(packets("use_with").empty()); // no key, nothing sent
  {
    test::HeldKey f1("F1");
    // The key stays down until the packet is seen. If the assertion returns early, the destructor
    // still releases it, and F1 is up before F2 is pressed.
    ASSERT_TRUE(pumpUntil([&] { return !packets("use_with").empty(); }, 5s));
  }
  const json use = packets("use_with").front();
  EXPECT_EQ(use["item"], 2006);
  EXPECT_EQ(use["to"], (json{{"x", player["x"]}, {"y", player["y"]}, {"z", player["z"]}}));
  {
    test::HeldKey f2("F2");
    ASSERT_TRUE(pumpUntil([&] { return !packets("say").empty(); }, 5s));
  }
  EXPECT_EQ(packets("say").front()["text"], "exura");
}

TEST_F(FeaturesE2E, ASyntaxErrorShowsCompilerBoxesAndUnticksEnabled) {
  // Must exist before the script is enabled, or the first box would wait for an answer that nobody
  // gives.
  BoxCloser boxes;
  auto* memo1 = window_->findChild<QsciScintilla*>(QStringLiteral("memo1"));
  ASSERT_TRUE(memo1);
  // The semicolon missing after say('hi') is the syntax error.
  memo1->setText(QStringLiteral("begin\n  say('hi')\n  say('there');\nend."));
  tick("CheckBox5", true);
  ASSERT_TRUE(pumpUntil(
      [&] { return !boxes.texts.empty() && boxes.texts.back() == "Compiling failed"; }, 6s));
  ASSERT_GE(boxes.texts.size(), 2u);
  // The last text is "Compiling failed", so the loop stops one before it; the texts ahead of it
  // must be compiler messages.
  for (std::size_t i = 0; i + 1 < boxes.texts.size(); ++i)
    EXPECT_EQ(boxes.texts[i].rfind("Compiler: ", 0), 0u) << boxes.texts[i];
  EXPECT_FALSE(box("CheckBox5")->isChecked());
  // The window's box and the bot's own copy of the setting must both be off.
  EXPECT_FALSE(bot().controls.CheckBox5);
  // The caret is at 0 after setText(), so a position above 0 shows that the error moved it.
  EXPECT_EQ(memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) > 0, true);
  EXPECT_TRUE(packets("say").empty());
}

} // namespace
} // namespace vandrel
