#pragma once
// Recording stand-ins for the window: boxes answered from a queue, log lines kept.
#include "actions/LogSink.h"
#include "bot/UserDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::fakes {

struct QuestionAsked {
  std::string caption, prompt, answer;
};

class ScriptedDialogs : public UserDialogs {
public:
  // Each queued answer is given once; nullopt or an empty queue means Cancel.
  std::deque<std::optional<std::string>> answers;
  std::vector<QuestionAsked> questions;
  std::vector<std::string> messages;

  std::string questionBox(const std::string& caption, const std::string& prompt,
                          const std::string& answer) override {
    questions.push_back({caption, prompt, answer});
    if (answers.empty()) return answer;
    auto given = answers.front();
    answers.pop_front();
    return given ? *given : answer;
  }
  void messageBox(const std::string& text) override { messages.push_back(text); }
};

class RecordingUiHooks : public UiHooks {
public:
  void processPendingEvents() override { ++eventPasses; }
  void bringOwnWindowToFront() override { ++raises; }
  int eventPasses = 0;
  int raises = 0;
};

class RecordingLog : public LogSink {
public:
  void append(const std::string& entry) override { entries.push_back(entry); }
  std::vector<std::string> entries;
};

} // namespace vandrel::fakes
