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

// Whether the process runs as the given user and group through and through: its real,
// effective and saved user ids are uid and its real, effective and saved group ids are gid (the
// kernel's own rule for a reader without CAP_SYS_PTRACE). A program started by the user that
// became another one (a set-user-id program, sudo) does not count.
bool runsAs(std::uint32_t pid, std::uint32_t uid, std::uint32_t gid);
// The same from the text of a status file; false when it is malformed.
bool statusRunsAs(const std::string& statusText, std::uint32_t uid, std::uint32_t gid);

} // namespace vandrel
