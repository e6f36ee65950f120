#include "ui/DebugLog.h"

#include "ui/QtText.h"
#include "ui/TextFile.h"

#include <QPlainTextEdit>

namespace vandrel {

void DebugLog::attach(QPlainTextEdit* memo) {
  memo_ = memo;
  memo_->setPlainText(QStringLiteral("Debug log"));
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
  return SplitLines(FromQt(memo_->toPlainText()));
}

void DebugLog::saveToFile(const std::string& path) const {
  ReplaceFile(path, JoinLinesCrLf(lines()));
}

} // namespace vandrel
