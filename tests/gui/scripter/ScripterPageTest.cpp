// The Scripter page over a bot on the fakes: the editor shows and edits bot.memo1, and the
// page's switches are the bot's.
#include "ui/ScripterPage.h"
#include "BotFixture.h"
#include "bot/Errors.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace vandrel {
namespace {

class ScripterPageTest : public QObject {
  Q_OBJECT

  struct Setup {
    fakes::BotFixture fixture;
    ScripterPage page{fixture.bot};
    Bot& bot = fixture.bot;
    QsciScintilla* memo1 = page.findChild<QsciScintilla*>(QStringLiteral("memo1"));
  };

private slots:
  void editorHoldsTheExampleScriptLineForLine() {
    Setup s;
    QVERIFY(s.memo1);
    QCOMPARE(s.memo1->lines(), 12);
    QCOMPARE(s.memo1->text(0), QStringLiteral("const\n"));
    QCOMPARE(s.memo1->text(7),
             QStringLiteral("        usewith(LifeFluid,playerx,playery,playerz);\n"));
    QCOMPARE(s.memo1->text(11), QStringLiteral("end."));
    QCOMPARE(s.memo1->text().toStdString(), std::string(ExampleScript));
  }

  void editorLooksLikeTheScriptEditor() {
    Setup s;
    QCOMPARE(s.memo1->marginType(0), QsciScintilla::NumberMargin);
    QVERIFY(s.memo1->marginWidth(0) > 0);
    // Attached but switched off: no colours until switched on.
    QVERIFY(!s.page.highlighterEnabled());
    QVERIFY(s.memo1->lexer() == nullptr);
    s.page.setHighlighterEnabled(true);
    QVERIFY(s.memo1->lexer() != nullptr);
    QCOMPARE(QString::fromLatin1(s.memo1->lexer()->language()), QStringLiteral("Pascal"));
    s.page.setHighlighterEnabled(false);
    QVERIFY(s.memo1->lexer() == nullptr);
  }

  // The script is drawn in a 13-pixel fixed-pitch font without smoothing, as measured on the
  // screen: the editor's line height, and the ink of a line of capitals in a grab.
  void editorDrawsItsTextThirteenPixelsHigh() {
    for (bool highlighter : {false, true}) {
      Setup s;
      s.page.setHighlighterEnabled(highlighter);
      s.page.resize(500, 300);
      s.page.show();
      QVERIFY(QTest::qWaitForWindowExposed(&s.page));
      s.bot.memo1 = "HHHHHHHHHH\niiiiiiiiii\nWWWWWWWWWW";
      s.memo1->setCaretWidth(0);

      // A 13-pixel font: a line is 13 pixels plus a little room, never a few pixels.
      const long lineHeight = s.memo1->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0);
      QVERIFY2(lineHeight >= 13 && lineHeight <= 18, qPrintable(QString::number(lineHeight)));

      // Fixed pitch: ten narrow letters take the room of ten wide ones.
      const auto width = [&](const char* text) {
        return s.memo1->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0ul, text);
      };
      QCOMPARE(width("iiiiiiiiii"), width("WWWWWWWWWW"));

      const QImage grab = s.memo1->viewport()->grab().toImage();
      const int textLeft = s.memo1->marginWidth(0) + s.memo1->marginWidth(1) + 2;
      const QColor paper = grab.pixelColor(grab.width() - 2, grab.height() - 2);
      // Ink rows and columns of the first line (the top lineHeight rows of the text area).
      int top = -1, bottom = -1, left = grab.width(), right = -1;
      bool grey = false;
      for (int y = 0; y < lineHeight; ++y)
        for (int x = textLeft; x < grab.width() / 2; ++x) {
          const QColor c = grab.pixelColor(x, y);
          if (c == paper) continue;
          if (c.lightness() > 40 && c.lightness() < 215) grey = true;
          if (top < 0) top = y;
          bottom = y;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      QVERIFY(top >= 0);
      // Capitals of a 13-pixel font stand 9 or 10 pixels high (Courier's and Liberation
      // Mono's cap height is 0.66 to 0.75 em); ten of them are 10 times 7.8 pixels wide.
      const int capHeight = bottom - top + 1;
      QVERIFY2(capHeight >= 8 && capHeight <= 11, qPrintable(QString::number(capHeight)));
      const int tenWide = right - left + 1;
      QVERIFY2(tenWide >= 70 && tenWide <= 80, qPrintable(QString::number(tenWide)));
      QVERIFY2(!grey, "the text is smoothed");
    }
  }

  void editingTheScriptChangesTheBotsText() {
    Setup s;
    s.memo1->setFocus();
    s.memo1->setCursorPosition(11, 0);
    QTest::keyClicks(s.memo1, "say('hi');");
    QTest::keyClick(s.memo1, Qt::Key_Return);
    QCOMPARE(s.bot.memo1.get().substr(s.bot.memo1.get().size() - 15),
             std::string("say('hi');\nend."));
    QVERIFY(s.bot.memo1.get().find('\r') == std::string::npos);
  }

  void aLoadedScriptReplacesTheEditorText() {
    Setup s;
    s.bot.memo1 = "begin\n  say('\xE9t\xE9');\nend.";
    QCOMPARE(s.memo1->lines(), 3);
    QCOMPARE(s.memo1->text(1), QString::fromLatin1("  say('\xE9t\xE9');\n"));
    // Single-byte text survives the round trip through the editor unchanged.
    s.memo1->append(QStringLiteral("\n"));
    QCOMPARE(s.bot.memo1.get(), std::string("begin\n  say('\xE9t\xE9');\nend.\n"));
  }

  void pastedWindowsLineEndsBecomeLineFeeds() {
    Setup s;
    s.memo1->setText(QStringLiteral("begin\r\nsay('a');\rend."));
    QCOMPARE(s.bot.memo1.get(), std::string("begin\nsay('a');\nend."));
  }

  void switchesAreTheBotsControls() {
    Setup s;
    auto* enabled = s.page.findChild<QCheckBox*>(QStringLiteral("CheckBox5"));
    auto* delay = s.page.findChild<QLineEdit*>(QStringLiteral("Edit6"));
    auto* randomize = s.page.findChild<QCheckBox*>(QStringLiteral("CheckBox21"));
    auto* library = s.page.findChild<QPushButton*>(QStringLiteral("Button23"));
    QVERIFY(enabled && delay && randomize && library);
    QCOMPARE(enabled->text(), QStringLiteral("Enabled"));
    QCOMPARE(randomize->text(), QStringLiteral("Randomize Execution"));
    QCOMPARE(library->text(), QStringLiteral("Script Library"));
    QCOMPARE(delay->text(), QStringLiteral("1000"));
    QVERIFY(!enabled->isChecked());

    enabled->click();
    QVERIFY(s.bot.controls.CheckBox5);
    s.bot.controls.CheckBox5 = false; // the runner unticks it
    QVERIFY(!enabled->isChecked());
    delay->clear();
    QTest::keyClicks(delay, "250");
    QCOMPARE(s.bot.controls.Edit6.get(), std::string("250"));
  }

  void eachTickTakesTheDelayFieldOrARandomDelay() {
    Setup s;
    struct Case {
      const char* field;
      bool randomize;
      int random;
      int interval;
    };
    const Case cases[] = {
        {"250", false, 0, 250},
        {"1000", true, 0, 1200},
        {"1000", true, 3999, 5199},
    };
    for (const auto& c : cases) {
      s.bot.controls.Edit6 = c.field;
      s.bot.controls.CheckBox21 = c.randomize;
      s.fixture.fake.random.next = {c.random};
      s.page.ScripterTimer();
      QCOMPARE(s.bot.timers.Scripter.interval(), c.interval);
    }
  }

  void aBadDelayEndsTheTickBeforeTheInfoPageTasks() {
    Setup s;
    s.bot.controls.Edit6 = "250";
    s.page.ScripterTimer();
    s.bot.controls.Edit6 = "fast";
    s.bot.controls.CheckBox21 = true; // "must still hold a number"
    s.bot.controls.CheckBox9 = true;
    bool threw = false;
    try {
      s.page.ScripterTimer();
    } catch (const ConversionError& error) {
      threw = true;
      QCOMPARE(std::string(error.what()), std::string("\"fast\" is an invalid integer"));
    }
    QVERIFY(threw);
    QCOMPARE(s.bot.timers.Scripter.interval(), 250);
    QVERIFY(s.fixture.fake.sound.played.empty());
  }

  void goldChangeAndPlayAlarmRunOnEveryTickWhileScriptIsOff() {
    Setup s;
    s.fixture.client.setContainer(0, "Backpack", 20, {{GoldCoinId, 100}});
    s.bot.controls.CheckBox7 = true;
    s.bot.controls.CheckBox9 = true;
    s.page.ScripterTimer();
    s.page.ScripterTimer();
    QCOMPARE(s.fixture.fake.sound.played.size(), std::size_t(2));
    QCOMPARE(s.fixture.frames().size(), std::size_t(2));
    QCOMPARE(int(s.fixture.frames()[0][2]), 0x82); // use
  }

  void aSyntaxErrorShowsCompilerBoxesPutsTheCaretOnItAndUnticksEnabled() {
    Setup s;
    s.bot.memo1 = "begin\n  say('a')\n  say('b');\nend.";
    s.bot.controls.CheckBox5 = true;
    s.page.ScripterTimer();
    const auto& boxes = s.fixture.dialogs.messages;
    QVERIFY(boxes.size() >= 2);
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
      QVERIFY2(boxes[i].rfind("Compiler: ", 0) == 0, boxes[i].c_str());
    QCOMPARE(boxes.back(), std::string("Compiling failed"));
    QVERIFY(!s.bot.controls.CheckBox5);
    // The first message is in line 2 or 3, not at the start of the text.
    int line = 0, index = 0;
    s.memo1->getCursorPosition(&line, &index);
    QVERIFY2(line == 1 || line == 2, std::to_string(line).c_str());
    QVERIFY(s.fixture.frames().empty());
  }

  void aRunTimeErrorPutsTheCaretOnTheStatementAndKeepsTheRunnerOn() {
    Setup s;
    s.bot.memo1 = "var a, b: integer;\nbegin\n  b := 0;\n  a := 10 div b;\nend.";
    s.bot.controls.CheckBox5 = true;
    s.page.ScripterTimer();
    const auto& boxes = s.fixture.dialogs.messages;
    QCOMPARE(boxes.size(), std::size_t(1));
    QVERIFY2(boxes[0].find(" at 0.") != std::string::npos, boxes[0].c_str());
    int line = 0, index = 0;
    s.memo1->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QVERIFY(s.bot.controls.CheckBox5);
    s.page.ScripterTimer(); // and again at the next tick
    QCOMPARE(boxes.size(), std::size_t(2));
  }

  void aTickDuringAnOpenBoxRunsAllButTheEngine() {
    // A box whose own event loop lets the Scripter timer tick again.
    struct TickingDialogs : fakes::ScriptedDialogs {
      ScripterPage* page = nullptr;
      int nested = 0;
      void messageBox(const std::string& text) override {
        ScriptedDialogs::messageBox(text);
        if (page && nested++ < 3) page->ScripterTimer();
      }
    };
    fakes::FakePlatform fake;
    fakes::FakeClient client{fake};
    TickingDialogs dialogs;
    fakes::RecordingUiHooks ui;
    fakes::RecordingLog log;
    Bot bot{fake.platform, dialogs, ui, log};
    bot.link.ClientWindowHandle = fakes::FakeClient::Window;
    ScripterPage page{bot};
    dialogs.page = &page;
    bot.memo1 = "begin\n  say('a')\n  say('b');\nend.";
    bot.controls.CheckBox5 = true;
    bot.controls.CheckBox9 = true;
    page.ScripterTimer();
    QCOMPARE(dialogs.messages.back(), std::string("Compiling failed"));
    // One report only: the ticks that came while its boxes were open did nothing.
    QCOMPARE(std::count(dialogs.messages.begin(), dialogs.messages.end(),
                        std::string("Compiling failed")),
             1);
    // Each tick sounded "Play Alarm", those during the boxes too.
    QCOMPARE(dialogs.nested, 2); // one tick in each of the two boxes
    QCOMPARE(fake.sound.played.size(), std::size_t(1 + 2));
  }

  void theExampleScriptUsesTheFluidWhileF1IsDown() {
    Setup s;
    s.fixture.client.setPlayer(32005, 32006, 7);
    s.fixture.client.setContainer(0, "Backpack", 20, {{2006, 1}});
    s.fixture.client.setContainer(1, "Bag", 8, {{2006, 1}});
    s.bot.controls.CheckBox5 = true;
    s.page.ScripterTimer();
    QVERIFY(s.fixture.frames().empty());
    s.fixture.fake.keys.held = {0x70};
    s.page.ScripterTimer();
    const auto frames = s.fixture.frames();
    QCOMPARE(frames.size(), std::size_t(2));
    QCOMPARE(int(frames[0][2]), 0x83);
    QVERIFY(s.fixture.dialogs.messages.empty());
    QVERIFY(s.bot.controls.CheckBox5);
  }

  void scriptLibraryIsHandedToTheWindow() {
    Setup s;
    QSignalSpy clicked(&s.page, &ScripterPage::Button23Clicked);
    s.page.findChild<QPushButton*>(QStringLiteral("Button23"))->click();
    QCOMPARE(clicked.count(), 1);
  }
};

} // namespace
} // namespace vandrel

QTEST_MAIN(vandrel::ScripterPageTest)
#include "ScripterPageTest.moc"
