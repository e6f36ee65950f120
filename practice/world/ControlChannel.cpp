/*
 * Cuts each connection's byte stream into lines and hands them to a handler in arrival order.
 * ControlService maps connection numbers to channels; receive() gathers bytes in partial_ until a
 * line break, and finishLine() turns them into a queue entry. Refusals go through the same queue
 * as accepted lines, so answers keep the order of the requests. serveRound() takes at most one
 * entry per connection and passes the answer to the send function.
 */
#include "ControlChannel.h"

#include "ControlCommands.h"

#include <algorithm>
#include <vector>

namespace vandrel::practice {

// Counts brackets without parsing, so malformed text gets a number too: [{"a":"]"}] gives 2,
// because the bracket inside the string is skipped.
int JsonNesting(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Stray closing brackets stop at 0, so they cannot hide the depth of what follows: ]][[
      // still gives 2.
      depth = std::max(depth - 1, 0);
    }
  }
  return deepest;
}

void ControlChannel::receive(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!discarding_) {
      // A line of exactly maxLineBytes passes. The refusal is queued as soon as the limit is
      // exceeded, without waiting for the line break, and no more of that line is stored.
      if (partial_.size() + piece.size() > limits_.maxLineBytes) {
        partial_.clear();
        partial_.shrink_to_fit();
        discarding_ = true;
        queue_.push_back(
            {{}, "line too long (more than " + std::to_string(limits_.maxLineBytes) + " bytes)"});
      } else {
        partial_.append(piece);
      }
    }
    if (end == std::string_view::npos) return;
    finishLine();
    bytes.remove_prefix(end + 1);
  }
}

void ControlChannel::finishLine() {
  if (discarding_) {
    discarding_ = false; // already answered; the next line starts fresh
    return;
  }
  Entry entry;
  if (JsonNesting(partial_) > limits_.maxNesting)
    entry.refusal = "nested too deeply (more than " + std::to_string(limits_.maxNesting) +
                    " lists and objects inside each other)";
  else
    entry.line = std::move(partial_);
  // Needed on both paths: a refusal leaves the text in place, and a move leaves it unspecified.
  partial_.clear();
  queue_.push_back(std::move(entry));
}

std::string ControlChannel::serveOne(const std::function<std::string(const std::string&)>& handle) {
  Entry entry = std::move(queue_.front());
  queue_.pop_front();
  if (!entry.refusal.empty()) return DumpLine({{"ok", false}, {"error", entry.refusal}});
  return handle(entry.line);
}

int ControlService::open() {
  // Numbers only grow, so an id collected by serveRound() cannot come to mean a newer connection
  // after a close.
  const int id = nextId_++;
  channels_.emplace(id, ControlChannel(limits_));
  return id;
}

void ControlService::close(int connection) {
  channels_.erase(connection);
}

void ControlService::receive(int connection, std::string_view bytes) {
  const auto found = channels_.find(connection);
  if (found != channels_.end()) found->second.receive(bytes);
}

bool ControlService::wantsInput(int connection) const {
  const auto found = channels_.find(connection);
  return found != channels_.end() && found->second.wantsInput();
}

bool ControlService::hasWork(int connection) const {
  const auto found = channels_.find(connection);
  return found != channels_.end() && found->second.hasWork();
}

void ControlService::serveRound(const UnsentBytes& unsent, const Send& send) {
  // Ids first: a send may close a connection.
  std::vector<int> ready;
  for (const auto& [id, channel] : channels_)
    if (channel.hasWork() && unsent(id) < limits_.maxUnsentBytes) ready.push_back(id);
  for (const int id : ready) {
    const auto found = channels_.find(id);
    if (found == channels_.end()) continue;
    send(id, found->second.serveOne(handler_));
  }
}

bool ControlService::ready(const UnsentBytes& unsent) const {
  for (const auto& [id, channel] : channels_)
    if (channel.hasWork() && unsent(id) < limits_.maxUnsentBytes) return true;
  return false;
}

} // namespace vandrel::practice
