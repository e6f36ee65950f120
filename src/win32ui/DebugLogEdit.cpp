#include "win32ui/DebugLogEdit.h"

// windows.h names ReplaceFile as a macro; the text file routine keeps its own name.
#undef ReplaceFile
#include "profiles/TextFile.h"
#include "win32ui/FollowBottom.h"
#include "win32ui/WinText.h"

namespace vandrel::win32ui {

void DebugLogEdit::attach(HWND memo, const std::string& firstLine) {
  memo_ = memo;
  // The log grows for the whole run: lift the edit's 32 KiB default limit.
  SendMessageA(memo_, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextA(memo_, firstLine.c_str());
  for (const auto& entry : early_)
    append(entry);
  early_.clear();
}

void DebugLogEdit::append(const std::string& entry) {
  if (!memo_) {
    early_.push_back(entry);
    return;
  }
  const std::string line = "\r\n" + WithCrLf(entry);
  // The new line follows in view unless the user has scrolled up to read older ones.
  const bool following = ShowsLastLine(memo_);
  const auto top = SendMessageA(memo_, EM_GETFIRSTVISIBLELINE, 0, 0);
  const auto end = static_cast<WPARAM>(GetWindowTextLengthA(memo_));
  SendMessageA(memo_, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageA(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  if (following)
    ScrollToLastLine(memo_);
  else
    SendMessageA(memo_, EM_LINESCROLL, 0, top - SendMessageA(memo_, EM_GETFIRSTVISIBLELINE, 0, 0));
}

std::vector<std::string> DebugLogEdit::lines() const {
  return memo_ ? SplitLines(TextOf(memo_)) : early_;
}

void DebugLogEdit::saveToFile() const {
  ReplaceFile(FileName, JoinLinesCrLf(lines()));
}

} // namespace vandrel::win32ui
