#pragma once
// A Bot over the fakes, with a fake client already chosen.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "core/Bot.h"

namespace vandrel::fakes {

struct BotFixture {
  FakePlatform fake;
  ScriptedDialogs dialogs;
  RecordingUiHooks ui;
  RecordingLog log;
  FakeClient client{fake};
  Bot bot{fake.platform, dialogs, ui, log};

  BotFixture() { bot.link.ClientWindowHandle = FakeClient::Window; }
  // The frames handed to the packet library, each as bytes 0 .. length + 1.
  std::vector<std::vector<std::uint8_t>> frames() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& sent : fake.packets.frames)
      out.push_back(sent.frame);
    return out;
  }
};

} // namespace vandrel::fakes
