#pragma once
// The debug log memo dbg: where LogDebug entries go, and "Save to file". It follows new
// entries unless the user has scrolled up.
#include "actions/LogSink.h"
#include "window/WindowTexts.h"

#include <QPointer>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace vandrel {

class DebugLog : public LogSink {
public:
  static constexpr const char* FileName = texts::DebugLogFile;

  // The memo keeps its design text; entries logged before it exists follow it.
  void attach(QPlainTextEdit* memo);
  void append(const std::string& entry) override;
  std::vector<std::string> lines() const;
  // Replaces the file as a whole, lines ending in CR LF; throws FileError naming the file.
  void saveToFile(const std::string& path = FileName) const;

private:
  QPointer<QPlainTextEdit> memo_;
  std::vector<std::string> early_;
};

} // namespace vandrel
