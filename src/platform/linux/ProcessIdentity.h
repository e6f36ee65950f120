#pragma once
// Tells one process from a later one that got the same pid.
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

// Start time of a living process (field 22 of /proc/PID/stat, in clock ticks since boot);
// nothing for a process that is gone or a zombie.
std::optional<std::uint64_t> processStartTime(std::uint32_t pid);

// The same from the text of a stat file; nothing when it is malformed or names a dead process.
std::optional<std::uint64_t> startTimeFromStat(const std::string& statText);

} // namespace vandrel
