#pragma once
// The sound of a program built without Qt Multimedia: the X keyboard bell, the display's own
// default sound. The wave file is not played.
#include "platform/Platform.h"
#include "platform/linux/XConnection.h"

namespace vandrel {

class XBellSound : public Sound {
public:
  explicit XBellSound(XConnection& connection) : x_(connection) {}
  void playAsync(const std::string& fileName) override;

private:
  XConnection& x_;
};

} // namespace vandrel
