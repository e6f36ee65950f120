// The Linux backend against a running practice client: what the bot does through the backend
// must arrive in the client and be seen in its state and event log.
#include <gtest/gtest.h>

#include "PracticeClient.h"
#include "X11TestSupport.h"

#include "client/ClientMemoryMap.h"
#include "platform/linux/LinuxPlatform.h"

#include <algorithm>

namespace vandrel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::PracticeClient;
using namespace ClientMemoryMap;

// Each test has its own client and backend, so one that closes the window or ends the client does
// not disturb the next. Actions go through the platform, and the client's own state and events
// show what arrived.
class PracticeConformance : public ::testing::Test {
protected:
  void SetUp() override {
    VANDREL_REQUIRE_DISPLAY();
    client = std::make_unique<PracticeClient>();
    backend = std::make_unique<LinuxPlatform>();
    ASSERT_TRUE(backend->displayConnected());
  }
  Platform& platform() { return backend->platform(); }
  WindowHandle window() const { return client->windowId(); }

  // The memory primitive as the client link does it: the process looked up at each access.
  std::uint32_t readInt32(std::uint32_t address) {
    // The result of the read is dropped and value starts at 0, so 0 means either a stored zero or
    // a failed access. Tests that expect a failure first make sure the address holds something
    // else.
    std::uint32_t value = 0;
    platform().memory.read(platform().windows.processOf(window()), address, &value, 4);
    return value;
  }
  bool writeInt32(std::uint32_t address, std::uint32_t value) {
    return platform().memory.write(platform().windows.processOf(window()), address, &value, 4);
  }

  std::optional<json> eventOf(const std::string& kind, std::uint64_t since,
                              const std::function<bool(const json&)>& match) {
    // Events arrive some time after the action, hence the wait of up to 5 seconds. since keeps an
    // older event of the same kind from matching.
    return test::WaitForEvent(
        *client, [&](const json& e) { return e.value("kind", "") == kind && match(e); }, 5s, since);
  }
  // Call this before the action under test: the number it returns marks where the new events
  // begin. An empty log gives 0.
  std::uint64_t lastEvent() {
    const auto all = client->events();
    return all.empty() ? 0 : all.back().value("n", std::uint64_t{0});
  }

  std::unique_ptr<PracticeClient> client;
  // Members are destroyed in reverse order, so the backend goes before the client it works on.
  std::unique_ptr<LinuxPlatform> backend;
};

TEST_F(PracticeConformance, TheWindowIsListedAndItsTitleCanBeSet) {
  // No value means that the window is not listed, which an empty title could not tell apart.
  auto listedAs = [&]() -> std::optional<std::string> {
    for (const TopLevelWindow& w : platform().windows.topLevelWindows())
      if (w.handle == window()) return w.title;
    return std::nullopt;
  };
  ASSERT_TRUE(test::eventually([&] { return listedAs().has_value(); }));
  EXPECT_NE(listedAs()->find("Tibianic"), std::string::npos) << *listedAs();
  platform().windows.setTitle(window(), "Tibianic -Knight Alpha");
  // There is no wait here, so the new title must show in the first listing after setTitle.
  EXPECT_EQ(listedAs(), "Tibianic -Knight Alpha");
  const WindowRect rect = platform().windows.outerRect(window());
  EXPECT_GT(rect.right - rect.left, 0);
  EXPECT_GT(rect.bottom - rect.top, 0);
}

TEST_F(PracticeConformance, MemoryRoundTripsAtTheClientsAddresses) {
  EXPECT_EQ(platform().windows.processOf(window()), static_cast<ProcessId>(client->pid()));
  client->checked({{"cmd", "set_see_id"}, {"value", 3031}});
  // The client answers a command before it has copied the change into its memory image.
  EXPECT_TRUE(test::eventually([&] { return readInt32(SeeIdAddress) == 3031u; }))
      << readInt32(SeeIdAddress);

  // The other direction: the bot writes and the client takes the value up. Our own read must see
  // it at once, while the client's state is polled because it follows in its own time.
  ASSERT_TRUE(writeInt32(GoToXAddress, 32123));
  EXPECT_EQ(readInt32(GoToXAddress), 32123u);
  test::WaitForState(
      *client, [](const json& s) { return s["goto"]["x"].get<std::uint32_t>() == 32123; }, 5s);
}

TEST_F(PracticeConformance, KeysAndRightClicksArrive) {
  const std::uint64_t since = lastEvent();
  Input& input = platform().input;
  input.sendMessage(window(), WindowMessage::KeyDown, 0x11, 0); // control held over "left"
  input.sendMessage(window(), WindowMessage::KeyDown, 0x25, 0);
  input.sendMessage(window(), WindowMessage::KeyUp, 0x25, 0);
  input.sendMessage(window(), WindowMessage::KeyUp, 0x11, 0);
  // The up arrow comes after control is released, so its event must say ctrl false; a modifier
  // left held would show here.
  input.sendMessage(window(), WindowMessage::KeyDown, 0x26, 0);
  input.sendMessage(window(), WindowMessage::KeyUp, 0x26, 0);
  // The position is packed as y * 65536 + x: 212 * 65536 + 283 is 13893915, which the client must
  // take apart into x 283 and y 212. The 2 is the Windows flag for the right button.
  input.sendMessage(window(), WindowMessage::RightButtonDown, 2, 212u * 65536u + 283u);
  input.sendMessage(window(), WindowMessage::RightButtonUp, 2, 212u * 65536u + 283u);

  EXPECT_TRUE(eventOf("key", since, [](const json& e) {
    return e["key"] == "left" && e["down"] == true && e["ctrl"] == true;
  }));
  EXPECT_TRUE(eventOf("key", since, [](const json& e) {
    return e["key"] == "up" && e["down"] == false && e["ctrl"] == false;
  }));
  // Press and release are looked for separately, so a click that loses one half fails, and the
  // message says which.
  for (const bool down : {true, false}) {
    EXPECT_TRUE(eventOf("click", since,
                        [down](const json& e) {
                          return e["button"] == "right" && e["down"] == down && e["x"] == 283 &&
                                 e["y"] == 212;
                        }))
        << "down " << down;
  }
}

TEST_F(PracticeConformance, ThePacketLibraryBesideTheProgramReachesTheClient) {
  PacketLibrary& packets = platform().packets;
  ASSERT_TRUE(packets.available()) << backend->packetLibraryProblem();
  const std::uint64_t since = lastEvent();
  std::uint8_t frame[256] = {0x01, 0x00, 0x14}; // logout
  // The process is looked up from the window as for a memory access. Only the client's event
  // proves that the frame arrived.
  packets.sendPacket(platform().windows.processOf(window()), frame, 1, 0);
  EXPECT_TRUE(eventOf("packet", since, [](const json& e) { return e["name"] == "logout"; }));
}

TEST_F(PracticeConformance, AClosedWindowMakesAccessesFailQuietly) {
  // Shows that the address holds a non-zero value while the window exists, so the 0 read later
  // comes from the failed access. The client's process keeps running; it is the lookup from window
  // to process that ends.
  ASSERT_NE(readInt32(PlayerPointerAddress), 0u);
  client->checked({{"cmd", "close_window"}});
  EXPECT_TRUE(test::eventually([&] { return platform().windows.processOf(window()) == 0; }));
  EXPECT_EQ(readInt32(PlayerPointerAddress), 0u);
  EXPECT_FALSE(writeInt32(GoToXAddress, 1));
  // The window no longer exists, and getting past these two calls is the check: neither may end
  // the test program.
  platform().input.sendMessage(window(), WindowMessage::KeyDown, 0x26, 0);
  platform().windows.setTitle(window(), "Tibianic -gone");
  EXPECT_EQ(platform().windows.outerRect(window()).right, 0);
  EXPECT_TRUE(client->running()) << "the client itself lives on";
}

TEST_F(PracticeConformance, AnExitedClientMakesTheNextAccessFail) {
  ASSERT_NE(readInt32(PlayerPointerAddress), 0u);
  try {
    client->command({{"cmd", "exit"}, {"code", 3}}, 1s);
  } catch (const test::PracticeClientError&) {
    // it may be gone before it answers
  }
  // A loaded machine (sanitizers, parallel tests) can take seconds to reap the process.
  ASSERT_TRUE(test::eventually([&] { return !client->running(); }, std::chrono::seconds(20)));
  // These accesses come before the wait for the lookup, because the window may still lead to the
  // old process id for a moment. They must fail either way.
  EXPECT_EQ(readInt32(PlayerPointerAddress), 0u);
  EXPECT_FALSE(writeInt32(GoToXAddress, 1));
  EXPECT_TRUE(test::eventually([&] { return platform().windows.processOf(window()) == 0; }));
  // Input to the window of an ended client must return without harm, like the calls after a closed
  // window.
  platform().input.sendMessage(window(), WindowMessage::RightButtonDown, 2, 0);
}

} // namespace
} // namespace vandrel
