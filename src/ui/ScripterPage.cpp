#include "ui/ScripterPage.h"

#include "bot/Bot.h"
#include "scripter/ScriptRunner.h"
#include "ui/PageKit.h"
#include "ui/QtText.h"
#include "window/WebAddresses.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QDesktopServices>
#include <QMetaMethod>
#include <QUrl>

#include <algorithm>

namespace vandrel {
namespace {

// The editor keeps "\n" line ends; pasted or loaded text may bring others.
std::string WithLineFeeds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

constexpr int EditorFontPixels = 13;

// The editor takes its font by point size only (a pixel size reads as -1 points and draws the
// text a few pixels high), so the 13 pixels are given as the points they are on its screen.
QFont EditorFont(const QWidget& editor) {
  // Liberation Mono has the metrics of Courier New, the font scripts were written in.
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSizeF(EditorFontPixels * 72.0 / editor.logicalDpiY());
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void SetEditorFont(QsciScintilla* editor) {
  const QFont font = EditorFont(*editor);
  editor->setFont(font);
  editor->setMarginsFont(font);
  editor->SendScintilla(QsciScintillaBase::SCI_SETFONTQUALITY,
                        QsciScintillaBase::SC_EFF_QUALITY_NON_ANTIALIASED);
}

QsciScintilla* MakeEditor(QWidget* parent) {
  auto* editor = new QsciScintilla(parent);
  editor->setObjectName(QStringLiteral("memo1"));
  editor->setUtf8(false); // single-byte text, as the script engine reads it
  editor->setEolMode(QsciScintilla::EolUnix);
  SetEditorFont(editor);
  editor->setMarginType(0, QsciScintilla::NumberMargin);
  editor->setMarginLineNumbers(0, true);
  editor->setMarginWidth(0, QStringLiteral("00000"));
  editor->setMarginWidth(1, 0);
  editor->setWrapMode(QsciScintilla::WrapNone);
  editor->setTabWidth(2);
  return editor;
}

} // namespace

struct ScripterPage::Impl : ScriptCaret {
  Bot& bot;
  PageContext context{bot, nullptr, nullptr, {}, {}};
  ScriptRunner runner{bot, *this};
  QsciScintilla* memo1 = nullptr;
  QsciLexerPascal* highlighter = nullptr;
  bool highlighterOn = false;
  // Set while the editor takes a text from the bot, so the change is not written back.
  bool loading = false;

  explicit Impl(Bot& b) : bot(b) {}

  // Positions count single-byte characters of bot.memo1, the text the editor holds.
  void moveCaretTo(std::uint32_t characterPosition) override {
    const long length = memo1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long at = std::min<long>(static_cast<long>(characterPosition), length);
    memo1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at));
  }

  void showBotText() {
    const QString text = ToQt(bot.memo1.get());
    if (memo1->text() == text) return;
    loading = true;
    memo1->setText(text);
    loading = false;
  }
  void takeEditorText() {
    if (loading) return;
    bot.memo1 = WithLineFeeds(FromQt(memo1->text()));
  }
  void applyHighlighter() {
    // The highlighter colours the text but keeps the editor's font in every style.
    highlighter->setFont(EditorFont(*memo1));
    memo1->setLexer(highlighterOn ? highlighter : nullptr);
    // Leaving the lexer resets the styles; keep the editor's own font.
    SetEditorFont(memo1);
  }
};

const window::Page& ScripterPage::Description() {
  return *window::FindPage("TabSheet3");
}

ScripterPage::ScripterPage(Bot& bot, QWidget* parent) : QWidget(parent), impl_(new Impl(bot)) {
  const window::Page& page = Description();
  setObjectName(QString::fromLatin1(page.name));
  const window::Rect& area = window::Frame().pageArea;
  resize(area.width, area.height);

  PageContext& context = impl_->context;
  context.make = [this](const window::Control& control, QWidget* on) -> QWidget* {
    if (control.botText != &Bot::memo1) return nullptr;
    impl_->memo1 = MakeEditor(on);
    return impl_->memo1;
  };
  context.act = [this](const window::Control& control) {
    if (control.action != window::WindowAction::OpenScriptLibrary) return;
    if (isSignalConnected(QMetaMethod::fromSignal(&ScripterPage::Button23Clicked)))
      emit Button23Clicked();
    else
      QDesktopServices::openUrl(QUrl(ToQt(ScriptLibraryAddress())));
  };
  BuildControls(context, page.controls, this);

  impl_->highlighter = new QsciLexerPascal(impl_->memo1);
  impl_->applyHighlighter();
  impl_->showBotText();
  connect(impl_->memo1, &QsciScintilla::textChanged, this, [this] { impl_->takeEditorText(); });
  bot.memo1.changed = [this](const std::string&) { impl_->showBotText(); };
}

ScripterPage::~ScripterPage() {
  impl_->bot.memo1.changed = nullptr;
  delete impl_;
}

QsciScintilla* ScripterPage::editor() const {
  return impl_->memo1;
}

bool ScripterPage::highlighterEnabled() const {
  return impl_->highlighterOn;
}

void ScripterPage::setHighlighterEnabled(bool on) {
  impl_->highlighterOn = on;
  impl_->applyHighlighter();
}

// A tick that comes while one of the runner's boxes is open runs all but the script, so the
// engine is never entered from inside its own run or report.
void ScripterPage::ScripterTimer() {
  impl_->runner.ScripterTimer();
}

} // namespace vandrel
