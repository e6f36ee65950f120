#pragma once
// Drives the real main window the way a user does (buttons, check boxes, question boxes, the
// client chooser) over the Linux backend, against a running practice client.
#include "../RunUntil.h"
#include "DemoCave.h"
#include "HuntRecord.h"
#include "PracticeClient.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/MainWindow.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vandrel::e2e {

using namespace std::chrono_literals;
using Json = nlohmann::json;

using test::Square;

void RunFor(std::chrono::milliseconds time);

class HuntHarness {
public:
  HuntHarness();
  ~HuntHarness();

  MainWindow& window() { return *window_; }
  Bot& bot() { return window_->bot(); }

  // "SELECT CLIENT", then a click on the chooser's line for that client window.
  void chooseClient(std::uint32_t windowId);
  void clickButton(const char* name);
  // Clicks a button that opens a question box and types the answer into it.
  void clickAndAnswer(const char* name, const QString& answer);
  void tick(const char* checkBox);
  void showPage(const char* frameButton);
  QStringList errorBoxesShown() const { return errorsShown_; }

  // Puts the player there and waits until the bot reads it.
  void placePlayer(test::PracticeClient& practice, Square at);

private:
  LinuxPlatform native_;
  std::unique_ptr<MainWindow> window_;
  QStringList errorsShown_;
};

using test::CountWorn;
using test::HuntRecord;
using test::IdsNamed;

} // namespace vandrel::e2e
