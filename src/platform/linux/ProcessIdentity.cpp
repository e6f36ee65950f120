#include "platform/linux/ProcessIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

std::optional<std::uint64_t> processStartTime(std::uint32_t pid) {
  if (pid == 0) return std::nullopt;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[1024];
  const ssize_t got = ::read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (got <= 0) return std::nullopt;
  return startTimeFromStat(std::string(buffer, static_cast<std::size_t>(got)));
}

} // namespace vandrel
