#pragma once
#include <string>

namespace vandrel {

// Where LogDebug entries go: the window's debug log memo, a test recorder, or standard output.
class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void append(const std::string& entry) = 0;
};

} // namespace vandrel
