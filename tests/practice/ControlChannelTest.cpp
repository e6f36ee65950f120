// The control interface's door: line framing, refusals, per-connection bounds and turns.
#include "world/ControlChannel.h"
#include "PracticeTestWorld.h"
#include "world/ControlCommands.h"

#include <gtest/gtest.h>

namespace vandrel::practice {
namespace {

using nlohmann::json;

// Feeds `bytes` in pieces of `chunk` and serves everything, recording what reached the handler.
struct Served {
  std::vector<std::string> handled;
  std::vector<json> answers;
};
Served FeedAndServe(ControlChannel& channel, const std::string& bytes, std::size_t chunk) {
  Served served;
  auto handle = [&](const std::string& line) {
    served.handled.push_back(line);
    return DumpLine({{"ok", true}, {"echo", line.substr(0, 64)}});
  };
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    channel.receive(std::string_view(bytes).substr(at, chunk));
    while (channel.hasWork())
      served.answers.push_back(json::parse(channel.serveOne(handle)));
  }
  return served;
}

TEST(ControlChannelTest, AnOverlongLineIsRefusedWholeAndTheNextLineRuns) {
  // 4 MiB of padding with a command smuggled behind it, then an honest request.
  const std::string smuggled = R"({"cmd":"set_status","text":"smuggled"})";
  const std::string bytes =
      std::string(4 * 1024 * 1024, ' ') + smuggled + "\n" + R"({"cmd":"state"})" + "\n";
  for (const std::size_t chunk : {std::size_t{65536}, std::size_t{7}, bytes.size()}) {
    ControlChannel channel;
    const Served served = FeedAndServe(channel, bytes, chunk);
    ASSERT_EQ(served.answers.size(), 2u) << "chunk " << chunk;
    EXPECT_FALSE(served.answers[0]["ok"].get<bool>());
    EXPECT_NE(served.answers[0]["error"].get<std::string>().find("too long"), std::string::npos);
    ASSERT_EQ(served.handled, std::vector<std::string>{R"({"cmd":"state"})"}) << "chunk " << chunk;
  }
  // Exactly at the limit is still a line.
  ControlChannel channel({.maxLineBytes = 16});
  const Served served =
      FeedAndServe(channel, std::string(16, ' ') + "\n" + std::string(17, ' ') + "\n{}\n", 5);
  EXPECT_EQ(served.handled, (std::vector<std::string>{std::string(16, ' '), "{}"}));
  EXPECT_EQ(served.answers.size(), 3u);
}

TEST(ControlChannelTest, DeepNestingIsRefusedAtTheDoor) {
  EXPECT_EQ(JsonNesting(R"({"a":[1,{"b":"[[[{{{"}],"c":"\"]]"})"), 3);
  EXPECT_EQ(JsonNesting("[[]][[[]]]"), 3);

  World world(testing::TestWorldScenario());
  ControlCommands commands(world, {});
  auto handle = [&](const std::string& line) { return commands.handleLine(line); };
  // 100,000 empty lists inside each other in an open_container's items.
  const std::string deep = R"({"cmd":"open_container","number":9,"items":)" +
                           std::string(100000, '[') + std::string(100000, ']') + "}";
  // Items nested deeper than the item reader allows, but within the door's limit.
  std::string items = R"({"id":1987})";
  for (int level = 0; level < 10; ++level)
    items = R"({"id":1987,"items":[)" + items + "]}";
  const std::string nested = R"({"cmd":"open_container","number":9,"items":[)" + items + "]}";

  ControlChannel channel;
  channel.receive(deep + "\n" + nested + "\n" + R"({"cmd":"close_container","number":9})" + "\n");
  std::vector<json> answers;
  while (channel.hasWork())
    answers.push_back(json::parse(channel.serveOne(handle)));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[0]["ok"].get<bool>());
  EXPECT_NE(answers[0]["error"].get<std::string>().find("nested"), std::string::npos);
  EXPECT_FALSE(answers[1]["ok"].get<bool>()) << answers[1];
  EXPECT_TRUE(answers[2]["ok"].get<bool>());
  // Behind the door the commands hold too: nothing copies the request's lists.
  EXPECT_FALSE(json::parse(commands.handleLine(deep))["ok"].get<bool>());
}

TEST(ControlChannelTest, AConnectionQueuesOnlySoMuchAndConnectionsTakeTurns) {
  const ControlLimits limits{.maxQueuedLines = 4, .maxUnsentBytes = 100};
  std::vector<std::pair<int, std::string>> sent;
  ControlService service([](const std::string& line) { return line; }, limits);
  const int flood = service.open(), quiet = service.open();
  std::map<int, std::size_t> unsent;
  auto unsentOf = [&](int id) { return unsent[id]; };
  auto send = [&](int id, const std::string& answer) {
    sent.emplace_back(id, answer);
    unsent[id] += answer.size();
  };

  std::string many;
  for (int n = 0; n < 3; ++n)
    many += "a" + std::to_string(n) + "\n";
  service.receive(flood, many);
  EXPECT_TRUE(service.wantsInput(flood));
  service.receive(flood, "a3\n");
  EXPECT_FALSE(service.wantsInput(flood)) << "four lines wait: the transport stops reading";
  service.receive(quiet, "b0\nb1\n");
  EXPECT_TRUE(service.wantsInput(quiet));

  service.serveRound(unsentOf, send);
  ASSERT_EQ(sent.size(), 2u) << "one line of each connection per round";
  EXPECT_EQ(sent[0], std::make_pair(flood, std::string("a0")));
  EXPECT_EQ(sent[1], std::make_pair(quiet, std::string("b0")));
  EXPECT_TRUE(service.wantsInput(flood));

  // A peer that does not read its answers is not served until it does; the others are.
  unsent[flood] = 100;
  service.serveRound(unsentOf, send);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], std::make_pair(quiet, std::string("b1")));
  EXPECT_FALSE(service.ready(unsentOf)) << "only the stalled connection has work";
  unsent[flood] = 99;
  EXPECT_TRUE(service.ready(unsentOf));
  service.serveRound(unsentOf, send);
  EXPECT_EQ(sent.back(), std::make_pair(flood, std::string("a1")));

  service.close(flood);
  EXPECT_FALSE(service.hasWork(flood));
  EXPECT_FALSE(service.wantsInput(flood));
}

} // namespace
} // namespace vandrel::practice
