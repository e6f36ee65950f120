#pragma once
// The debug log memo dbg as a multi-line edit: where LogDebug entries go, and "Save to file".
#include "actions/LogSink.h"
#include "window/WindowTexts.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vandrel::win32ui {

class DebugLogEdit : public LogSink {
public:
  static constexpr const char* FileName = texts::DebugLogFile;

  // The memo starts with its design line; entries logged before it exists follow it.
  void attach(HWND memo, const std::string& firstLine);
  void append(const std::string& entry) override;
  std::vector<std::string> lines() const;
  // Replaces the file as a whole, lines ending in CR LF; throws FileError naming the file.
  void saveToFile() const;

private:
  HWND memo_ = nullptr;
  std::vector<std::string> early_;
};

} // namespace vandrel::win32ui
