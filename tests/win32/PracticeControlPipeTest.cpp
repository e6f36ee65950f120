// The Windows practice client's control pipe against peers that misbehave: the same line rules
// as on every other transport, and one greedy peer does not shut out another.
#include "PracticeClientProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using nlohmann::json;
using vandrel::test::PracticeClientProcess;
using namespace std::chrono_literals;

// A connection of our own, overlapped, so a write the client does not take cannot hang us.
class RawPipe {
public:
  explicit RawPipe(const std::string& name) {
    // Each instance waits for its peer; the next one comes as soon as the client has seen it.
    for (int tries = 0; tries < 50 && pipe_ == INVALID_HANDLE_VALUE; ++tries) {
      pipe_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                          nullptr);
      if (pipe_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY)
        WaitNamedPipeA(name.c_str(), 100);
    }
    readIo_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeIo_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~RawPipe() {
    CancelIo(pipe_);
    DWORD size = 0;
    if (writePending_) GetOverlappedResult(pipe_, &writeIo_, &size, TRUE);
    if (readPending_) GetOverlappedResult(pipe_, &readIo_, &size, TRUE);
    CloseHandle(pipe_);
    CloseHandle(readIo_.hEvent);
    CloseHandle(writeIo_.hEvent);
  }
  bool open() const { return pipe_ != INVALID_HANDLE_VALUE; }

  // Hands `bytes` to the pipe and does not wait for the client to take them.
  void beginWrite(std::string bytes) {
    outgoing_ = std::move(bytes);
    writePending_ = true;
    if (!WriteFile(pipe_, outgoing_.data(), static_cast<DWORD>(outgoing_.size()), nullptr,
                   &writeIo_) &&
        GetLastError() != ERROR_IO_PENDING)
      writePending_ = false;
  }
  // Whether the client took all of it within `timeout`.
  bool finishWrite(std::chrono::milliseconds timeout) {
    if (!writePending_) return false;
    if (WaitForSingleObject(writeIo_.hEvent, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
      return false;
    writePending_ = false;
    DWORD size = 0;
    return GetOverlappedResult(pipe_, &writeIo_, &size, FALSE) && size == outgoing_.size();
  }
  bool write(std::string bytes, std::chrono::milliseconds timeout = 30s) {
    beginWrite(std::move(bytes));
    return finishWrite(timeout);
  }

  // The next answer line, or nothing when none came in time or the pipe closed.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = 30s) {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      if (!readPending_) {
        readPending_ = true;
        if (!ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, &readIo_) &&
            GetLastError() != ERROR_IO_PENDING) {
          readPending_ = false;
          return std::nullopt;
        }
      }
      if (WaitForSingleObject(readIo_.hEvent, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
      readPending_ = false;
      DWORD got = 0;
      if (!GetOverlappedResult(pipe_, &readIo_, &got, FALSE) || got == 0) return std::nullopt;
      pending_.append(buffer_, got);
    }
  }

private:
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  OVERLAPPED readIo_{}, writeIo_{};
  bool readPending_ = false, writePending_ = false;
  std::string outgoing_, pending_;
  char buffer_[65536];
};

json Parse(const std::optional<std::string>& line) {
  return line ? json::parse(*line, nullptr, false) : json();
}

std::string ControlPipe(PracticeClientProcess& client) {
  return client.startLine().value("control", "");
}

TEST(PracticeControlPipeTest, BadLinesAreRefusedWholeAndTheConnectionReadsOn) {
  PracticeClientProcess client;
  RawPipe pipe(ControlPipe(client));
  ASSERT_TRUE(pipe.open());

  // 4 MiB is the longest line; past it the whole line goes, including a command at its end.
  const std::string overLong =
      std::string(4 * 1024 * 1024 + 1, ' ') + R"({"cmd":"set_status","text":"smuggled"})" + "\n";
  const std::string tooDeep = std::string(33, '[') + std::string(33, ']') + "\n";
  const std::string deepEnough =
      R"({"cmd":"state","x":)" + std::string(31, '[') + std::string(31, ']') + "}\n";
  ASSERT_TRUE(pipe.write(overLong + tooDeep + deepEnough + R"({"cmd":"state"})" + "\n"));

  const json refusedLong = Parse(pipe.readLine());
  EXPECT_EQ(refusedLong.value("ok", true), false) << refusedLong;
  EXPECT_NE(refusedLong.value("error", "").find("too long"), std::string::npos) << refusedLong;
  const json refusedDeep = Parse(pipe.readLine());
  EXPECT_EQ(refusedDeep.value("ok", true), false) << refusedDeep;
  EXPECT_NE(refusedDeep.value("error", "").find("nested"), std::string::npos) << refusedDeep;
  const json nested = Parse(pipe.readLine());
  EXPECT_EQ(nested.value("ok", false), true) << nested;
  const json state = Parse(pipe.readLine());
  ASSERT_EQ(state.value("ok", false), true) << state;
  EXPECT_NE(state["status_text"], "smuggled");
}

TEST(PracticeControlPipeTest, APeerThatDoesNotReadIsHeldBackAndOthersAreServed) {
  PracticeClientProcess client;
  const json answer = client.state();
  const std::size_t stateSize = answer.dump().size() + 1;

  // Every other request asks for a whole state, every other one leaves its number behind.
  constexpr int Requests = 1000;
  std::string flood;
  for (int k = 1; k <= Requests; ++k)
    flood += R"({"cmd":"state"})"
             "\n"
             R"({"cmd":"set_status","text":"flood )" +
             std::to_string(k) + "\"}\n";
  RawPipe greedy(ControlPipe(client));
  ASSERT_TRUE(greedy.open());
  greedy.beginWrite(flood);

  // The other connection is answered all along; the greedy one stops being served once about
  // 1 MiB of its answers lies unread.
  auto served = [&] {
    const std::string text = client.state()["status_text"];
    return text.rfind("flood ", 0) == 0 ? std::stoi(text.substr(6)) : 0;
  };
  int last = -1, now = 0;
  ASSERT_TRUE(vandrel::test::WaitUntil(
      [&] {
        Sleep(300);
        const int before = last;
        last = now;
        now = served();
        return now > 0 && now == last && last == before;
      },
      60s));
  const std::size_t limit = 1024 * 1024 + 128 * 1024; // the pipe's own buffers besides
  EXPECT_LT(static_cast<std::size_t>(now) * stateSize, limit + 2 * stateSize)
      << now << " states of " << stateSize << " bytes went out unread";

  // Once it reads, the rest is served, in order, nothing lost.
  int states = 0, statuses = 0;
  json lastAnswer;
  while (states + statuses < 2 * Requests) {
    const json reply = Parse(greedy.readLine());
    ASSERT_EQ(reply.value("ok", false), true) << "after " << states + statuses << ": " << reply;
    (reply.contains("player") ? states : statuses)++;
    lastAnswer = reply;
  }
  EXPECT_EQ(states, Requests);
  EXPECT_TRUE(greedy.finishWrite(10s));
  EXPECT_EQ(client.state()["status_text"], "flood " + std::to_string(Requests));
}

} // namespace
