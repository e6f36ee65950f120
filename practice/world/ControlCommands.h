#pragma once
// The control interface: one JSON request per line, one JSON answer per line.
#include "World.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vandrel::practice {

// What the commands need from the program around the world.
struct ControlHooks {
  std::function<nlohmann::json()> describe; // pid, window, socket paths, addresses
  std::function<std::optional<std::uint32_t>(std::optional<std::uint32_t>)> moveBlock;
  std::function<bool(const std::string&)> unmap;
  std::function<void()> closeWindow;
  std::function<void()> quit;
  std::function<void(int)> exitNow;
  std::function<void(double)> setSpeed;
};

class ControlCommands {
public:
  ControlCommands(World& world, ControlHooks hooks) : world_(world), hooks_(std::move(hooks)) {}

  // Never throws: bad input gets {"ok": false, "error": ...}.
  std::string handleLine(const std::string& line);
  nlohmann::json handle(const nlohmann::json& request);
  // Whether the last request was one that only reads (state, events, tile) or was refused: then
  // the client's memory and window need no update for it.
  bool lastOnlyRead() const { return lastOnlyRead_; }

private:
  nlohmann::json dispatch(const std::string& command, const nlohmann::json& request);

  World& world_;
  ControlHooks hooks_;
  bool lastOnlyRead_ = true;
};

// Serialises an answer; bytes that are not UTF-8 become replacement characters.
std::string DumpLine(const nlohmann::json& value);

} // namespace vandrel::practice
