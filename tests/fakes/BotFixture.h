#pragma once
// A Bot over the fakes, with a fake client already chosen.
#include "FakeClient.h"
#include "FakePlatform.h"
#include "FakeUi.h"
#include "bot/Bot.h"

namespace vandrel::fakes {

struct BotFixture {
  FakePlatform fake;
  ScriptedDialogs dialogs;
  RecordingUiHooks ui;
  RecordingLog log;
  FakeClient client{fake};
  Bot bot{fake.platform, dialogs, ui, log};

  BotFixture() { bot.link.ClientWindowHandle = FakeClient::Window; }
  std::vector<std::vector<std::uint8_t>> frames() const { return FrameBytes(fake.packets); }
};

} // namespace vandrel::fakes
