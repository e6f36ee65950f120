#pragma once
// The control interface's rules for any transport: requests are lines; a line that is too long or
// nested too deeply is refused whole with an error answer and reading goes on after its line
// break; each connection may queue only so much, and connections take turns. The transport only
// moves bytes: it feeds what it read to receive(), reads on only while wantsInput(), and sends
// what serveRound() hands it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vandrel::practice {

struct ControlLimits {
  std::size_t maxLineBytes = 4 * 1024 * 1024; // without the line break
  int maxNesting = 32;                  // lists and objects inside each other, ample for scenarios
  std::size_t maxQueuedLines = 32;      // complete requests waiting on one connection
  std::size_t maxUnsentBytes = 1 << 20; // answers the peer has not read yet
};

// Deepest nesting of JSON lists and objects in `text`, brackets inside strings not counted.
int JsonNesting(std::string_view text);

// One connection: bytes in, requests (or refusals) out, in order.
class ControlChannel {
public:
  explicit ControlChannel(ControlLimits limits = {}) : limits_(limits) {}

  void receive(std::string_view bytes);
  // The transport reads more only while this holds, so a peer that floods us waits instead.
  bool wantsInput() const { return queue_.size() < limits_.maxQueuedLines; }
  bool hasWork() const { return !queue_.empty(); }
  // The answer to the oldest waiting line: `handle` runs for a line that passed the door, a
  // refused one gets an error object. Call only when hasWork().
  std::string serveOne(const std::function<std::string(const std::string&)>& handle);

private:
  struct Entry {
    std::string line;
    std::string refusal; // not empty: answered with this error
  };
  void finishLine();

  ControlLimits limits_;
  std::string partial_;
  bool discarding_ = false; // inside a line that was already too long
  std::deque<Entry> queue_;
};

// All connections of one control socket, served in turns.
class ControlService {
public:
  using Handler = std::function<std::string(const std::string& line)>;
  using UnsentBytes = std::function<std::size_t(int connection)>;
  using Send = std::function<void(int connection, const std::string& answer)>;

  explicit ControlService(Handler handler, ControlLimits limits = {})
      : handler_(std::move(handler)), limits_(limits) {}

  int open();
  void close(int connection);
  void receive(int connection, std::string_view bytes);
  bool wantsInput(int connection) const;
  bool hasWork(int connection) const;

  // Serves one waiting request of every connection whose peer has read its earlier answers
  // (less than the limit unsent, as `unsent` reports).
  void serveRound(const UnsentBytes& unsent, const Send& send);
  // Whether a round now would serve anything.
  bool ready(const UnsentBytes& unsent) const;

private:
  Handler handler_;
  ControlLimits limits_;
  std::map<int, ControlChannel> channels_;
  int nextId_ = 1;
};

} // namespace vandrel::practice
