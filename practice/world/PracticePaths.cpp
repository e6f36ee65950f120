/*
 * Makes or checks the per-user folder, whose path then serves as the prefix for the two socket
 * path functions; those only join strings and do not touch the disk.
 */
#include "PracticePaths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::practice {

namespace {
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link under this name fails the S_ISDIR test below whatever
  // it points to.
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}
} // namespace

std::optional<std::string> PrivateSocketFolder(bool create) {
  const std::string folder = "/tmp/vandrel-practice-" + std::to_string(getuid());
  // EEXIST is no failure: an existing folder still has to pass the same owner and mode check.
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::string ControlSocketPath(const std::string& folder, std::uint32_t pid) {
  return folder + "/control-" + std::to_string(pid) + ".sock";
}

std::string PacketSocketPath(const std::string& folder, std::uint32_t pid) {
  return folder + "/packet-" + std::to_string(pid) + ".sock";
}

} // namespace vandrel::practice
