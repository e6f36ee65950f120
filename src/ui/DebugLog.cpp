#include "ui/DebugLog.h"

#include "profiles/TextFile.h"
#include "ui/FollowBottom.h"
#include "ui/QtText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace vandrel {

void DebugLog::attach(QPlainTextEdit* memo) {
  memo_ = memo; // it comes with its design text
  new FollowBottom(memo_);
  for (const auto& entry : early_)
    memo_->appendPlainText(ToQt(entry));
  early_.clear();
}

void DebugLog::append(const std::string& entry) {
  if (memo_)
    memo_->appendPlainText(ToQt(entry));
  else
    early_.push_back(entry);
}

std::vector<std::string> DebugLog::lines() const {
  if (!memo_) return early_;
  // toPlainText() turns the no-break space 0xA0 into a blank; the raw text keeps every byte
  // and only marks the line breaks differently.
  QString text = memo_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return SplitLines(FromQt(text));
}

void DebugLog::saveToFile(const std::string& path) const {
  ReplaceFile(path, JoinLinesCrLf(lines()));
}

} // namespace vandrel
