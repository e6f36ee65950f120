#include "platform/linux/ProcessIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vandrel {

std::optional<std::uint64_t> startTimeFromStat(const std::string& statText) {
  // The command name in parentheses may itself hold blanks and parentheses: fields are counted
  // from the last ')'.
  const std::size_t close = statText.rfind(')');
  if (close == std::string::npos || close + 2 >= statText.size()) return std::nullopt;
  std::size_t position = close + 2; // field 3, the state
  const char state = statText[position];
  if (state == 'Z' || state == 'X' || state == 'x') return std::nullopt;
  for (int field = 3; field < 22; ++field) {
    position = statText.find(' ', position);
    if (position == std::string::npos) return std::nullopt;
    ++position;
  }
  const char* begin = statText.c_str() + position;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(begin, &end, 10);
  if (end == begin || errno != 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

namespace {

// The start of a file under /proc/PID, at most `limit` bytes; nothing when it cannot be read.
std::optional<std::string> procFile(std::uint32_t pid, const char* name, std::size_t limit) {
  if (pid == 0) return std::nullopt;
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t got = ::read(fd, text.data() + done, limit - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  if (done == 0) return std::nullopt;
  text.resize(done);
  return text;
}

// The first three numbers of the status line that starts with `key` ("Uid:"), all equal to id.
bool idLineIs(const std::string& statusText, const std::string& key, std::uint32_t id) {
  std::size_t at = 0;
  if (statusText.compare(0, key.size(), key) != 0) {
    at = statusText.find("\n" + key);
    if (at == std::string::npos) return false;
    ++at;
  }
  const char* cursor = statusText.c_str() + at + key.size();
  for (int field = 0; field < 3; ++field) {
    while (*cursor == ' ' || *cursor == '\t')
      ++cursor;
    if (*cursor < '0' || *cursor > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(cursor, &end, 10);
    if (errno != 0 || value != id) return false;
    cursor = end;
  }
  return true;
}

} // namespace

std::optional<std::uint64_t> processStartTime(std::uint32_t pid) {
  const auto stat = procFile(pid, "stat", 1023);
  if (!stat) return std::nullopt;
  return startTimeFromStat(*stat);
}

bool statusRunsAs(const std::string& statusText, std::uint32_t uid, std::uint32_t gid) {
  return idLineIs(statusText, "Uid:", uid) && idLineIs(statusText, "Gid:", gid);
}

bool runsAs(std::uint32_t pid, std::uint32_t uid, std::uint32_t gid) {
  // The id lines come early; a status file is a few kilobytes at most.
  const auto status = procFile(pid, "status", 8192);
  return status && statusRunsAs(*status, uid, gid);
}

} // namespace vandrel
