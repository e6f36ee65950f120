/*
 * Declares the Win32 sound player, which starts a file without waiting for its end.
 */
#pragma once
#include "platform/Platform.h"

namespace vandrel {

class Win32Sound final : public Sound {
public:
  void playAsync(const std::string& fileName) override;
};

} // namespace vandrel
