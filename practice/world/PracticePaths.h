#pragma once
// Where a practice client keeps its sockets: one private folder per user, one socket per pid.
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel::practice {

// The folder /tmp/vandrel-practice-<uid>, mode 0700. With create set it is made when missing.
// Returns nothing when the folder is missing, is a link, belongs to another user or is open to
// others: nobody else may place or read the sockets.
std::optional<std::string> PrivateSocketFolder(bool create);

std::string ControlSocketPath(const std::string& folder, std::uint32_t pid);
std::string PacketSocketPath(const std::string& folder, std::uint32_t pid);

} // namespace vandrel::practice
